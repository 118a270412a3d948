#pragma once
// Every file dialog of the program goes through this seam, as every message goes through the
// Prompter: the window uses Qt's dialogs, tests and batch runs answer from a script, so that
// the paths of PDF files, exports and imports can be given without a person at the screen.
#include <QList>
#include <QString>
#include <QStringList>


namespace ksrapo {

struct FileDialogRequest {
    enum Kind { Save, Open, Folder };
    Kind kind = Save;
    QString caption;
    QString proposed;  // the proposed file (Save) or the folder to start in (Open, Folder)
    QString filter;    // "PDF (*.pdf)"
    bool operator==(const FileDialogRequest&) const = default;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The path chosen by the user, or an empty text when the dialog was cancelled.
    virtual QString ask(const FileDialogRequest& request) = 0;

    QString saveFileName(const QString& caption, const QString& proposed, const QString& filter)
    {
        return ask({FileDialogRequest::Save, caption, proposed, filter});
    }
    QString openFileName(const QString& caption, const QString& folder, const QString& filter)
    {
        return ask({FileDialogRequest::Open, caption, folder, filter});
    }
    // An existing folder, chosen starting in `folder`.
    QString folderName(const QString& caption, const QString& folder)
    {
        return ask({FileDialogRequest::Folder, caption, folder, QString()});
    }
};

// Records every request and answers from a queue; an empty queue cancels.
class ScriptedFileDialogs : public FileDialogs {
public:
    QString ask(const FileDialogRequest& request) override;
    void queue(const QString& answer) { m_answers.append(answer); }
    const QList<FileDialogRequest>& requests() const { return m_requests; }

private:
    QStringList m_answers;
    QList<FileDialogRequest> m_requests;
};

} // namespace ksrapo
