#pragma once
// Helpers shared by the tests: a sandbox of folders that every KSRAPO_ variable
// points into, and small file utilities.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace ksrapo::test {

// Points KSRAPO_PROGRAM_FOLDER, KSRAPO_APPDATA, KSRAPO_DRIVE_ROOT and KSRAPO_DESKTOP into
// a fresh temporary folder for the lifetime of the object and restores them afterwards.
class Sandbox {
public:
    explicit Sandbox(const QString& programFolderName = QStringLiteral("ksrapo28"));
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString root() const { return m_dir.path(); }
    QString programFolder() const { return m_program; }
    QString appData() const { return m_appData; }
    QString driveRoot() const { return m_drive; }
    QString desktop() const { return m_desktop; }
    // The data folder the program derives: appData/<last component of the program folder>.
    QString dataFolder() const;

private:
    QTemporaryDir m_dir;
    QString m_program, m_appData, m_drive, m_desktop;
    QByteArray m_saved[4];
    bool m_had[4] = {};
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);
QString testData(const QString& name);

} // namespace ksrapo::test
