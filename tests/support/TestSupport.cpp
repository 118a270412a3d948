#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ksrapo::test {

static const char* const kVars[4] = {"KSRAPO_PROGRAM_FOLDER", "KSRAPO_APPDATA", "KSRAPO_DRIVE_ROOT",
                                     "KSRAPO_DESKTOP"};

Sandbox::Sandbox(const QString& programFolderName)
{
    const QString base = m_dir.path();
    m_program = base + QStringLiteral("/prog/") + programFolderName;
    m_appData = base + QStringLiteral("/appdata");
    m_drive = base + QStringLiteral("/drive/");
    m_desktop = base + QStringLiteral("/desktop");
    for (const QString& p : {m_program, m_appData, m_drive, m_desktop})
        QDir().mkpath(p);
    const QString values[4] = {m_program, m_appData, m_drive, m_desktop};
    for (int i = 0; i < 4; ++i) {
        m_had[i] = qEnvironmentVariableIsSet(kVars[i]);
        m_saved[i] = qgetenv(kVars[i]);
        qputenv(kVars[i], values[i].toUtf8());
    }
}

Sandbox::~Sandbox()
{
    for (int i = 0; i < 4; ++i) {
        if (m_had[i])
            qputenv(kVars[i], m_saved[i]);
        else
            qunsetenv(kVars[i]);
    }
}

QString Sandbox::dataFolder() const
{
    return m_appData + QLatin1Char('/') + QFileInfo(m_program).fileName();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString testData(const QString& name)
{
    return QStringLiteral(KSRAPO_TEST_DATA "/") + name;
}

} // namespace ksrapo::test
