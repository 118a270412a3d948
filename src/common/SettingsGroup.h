#pragma once
// One group of the user's options: the slip's own, or those of one feature. Each group lives
// with the code it belongs to; the holder of every group (settings/ProgramSettings) reads and
// writes them all and passes each change on as a change of the whole setup. A setter changes a
// value through assign(), which emits changed() only when the value really changes.
#include <QObject>
#include <QString>

namespace ksrapo {

class SettingsGroup : public QObject {
    Q_OBJECT
public:
    explicit SettingsGroup(QObject* parent = nullptr) : QObject(parent) {}

    // The lines of the settings file rapo7.ini (numbered from 1) that this group keeps; the
    // order of the file and which group keeps which line is the one table of settings/SettingsFile.
    // The text written for line n, and line n read back: false for a value the option refuses,
    // which ends the reading of the file.
    virtual QString settingsFileLine(int line) const
    {
        Q_UNUSED(line);
        return {};
    }
    virtual bool readSettingsFileLine(int line, const QString& text)
    {
        Q_UNUSED(line);
        Q_UNUSED(text);
        return true;
    }

signals:
    void changed();

protected:
    template <typename T> void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
};

} // namespace ksrapo
