#pragma once
// The CSV path field of the import window: takes typed text like any line edit and files
// dropped on it from a file manager, which it hands on as paths.
#include <QLineEdit>
#include <QStringList>

namespace ksrapo::rapotool {

class CsvPathEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CsvPathEdit(QWidget* parent = nullptr);

signals:
    void filesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace ksrapo::rapotool
