#pragma once
// One group of the user's options: the slip's own, or those of one feature. Each group lives
// with the code it belongs to; the holder of every group (settings/ProgramSettings) reads and
// writes them all and passes each change on as a change of the whole setup. A setter changes a
// value through assign(), which emits changed() only when the value really changes.
#include <QObject>

namespace ksrapo {

class SettingsGroup : public QObject {
    Q_OBJECT
public:
    explicit SettingsGroup(QObject* parent = nullptr) : QObject(parent) {}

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
