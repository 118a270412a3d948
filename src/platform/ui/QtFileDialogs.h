#pragma once
#include "platform/FileDialogs.h"

class QWidget;

namespace ksrapo {

// Qt's own dialogs (Japanese with the program's translation), modal over parent.
class QtFileDialogs : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    QString ask(const FileDialogRequest& request) override;

private:
    QWidget* m_parent;
};

} // namespace ksrapo
