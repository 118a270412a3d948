#pragma once
// The supplier-profile panel PictureS of the main window: the profiles of the supplier-profile
// folder in the list FileS, the name box TextS under "ファイル名", the action button
// CommandSC(0) ("保存" or "呼出"), CommandSC(1) "削除", the folder path in LabelS and the close
// button (picture button 31 "閉じる"). The work is done by SupplierProfiles; the panel only
// wires the user's actions to it.
//
// The name box is editable: saving needs a name the user can type (the list only offers the
// profiles that exist).
//
// Opening from the window (CommandS(i) click):
//     if (!SupplierProfilePanel::profilePanelAvailable(programFolder(), dataRoot)) {
//         if (prompter.ask(SupplierProfilePanel::refusalPrompt()) == PromptAnswer::Yes) …open the home page…
//         return;
//     }
//     panel->move(…right edge at CommandS(1)'s right edge, top at its top…);
//     panel->open(i);   // shows the panel and puts the focus into TextS
#include "printing/SupplierProfiles.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace ksrapo {

class SealState;
class SlipDocument;
class Prompter;

class SupplierProfilePanel : public QWidget {
    Q_OBJECT
public:
    enum Mode { SaveMode = 0, RecallMode = 1 };

    SupplierProfilePanel(SlipDocument& slip, SealState& seal, Prompter* prompter, const QString& dataRoot,
                         QWidget* parent = nullptr);

    void setDataRoot(const QString& dataRoot) { m_dataRoot = dataRoot; }
    QString dataRoot() const { return m_dataRoot; }

    // Sets the title band to "　納品元情報" and the action caption to "保存" (mode 0, the name
    // box then proposes Text1(8) without surrounding blanks, or "無題") or "呼出" (mode 1, the
    // name box keeps its text); lists the supplier-profile folder once, shows its path, shows
    // the panel and puts the focus into the name box with its text selected.
    void open(int mode);

    // Lists the folder again (one listing, sorted by name); no entry is selected afterwards.
    void refresh();

    void setTitle(const QString& title);
    // A window that frames the panel with its own title band and close button hides the
    // panel's band (the band is shown by default).
    void setTitleBandShown(bool shown);

    // The opening condition and the question shown instead (see SupplierProfiles.h).
    static bool profilePanelAvailable(const QString& programFolder, const QString& dataRoot)
    {
        return supplierProfilePanelAvailable(programFolder, dataRoot);
    }
    static QString refusalText() { return supplierProfilePanelRefusalText(); }
    static Prompt refusalPrompt() { return supplierProfilePanelRefusalPrompt(); }

    // The controls, for the window's highlight and for tests.
    QLabel* titleBand() const { return m_title; }
    QListWidget* fileList() const { return m_files; }        // FileS
    QLineEdit* nameBox() const { return m_name; }            // TextS
    QPushButton* actionButton() const { return m_action; }   // CommandSC(0)
    QPushButton* deleteButton() const { return m_delete; }   // CommandSC(1)
    QLabel* folderLabel() const { return m_folder; }         // LabelS
    QToolButton* closeButton() const { return m_close; }     // picture button 31

signals:
    // The panel hid itself: after a save or recall, or by its close button.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFileClicked();
    void onAction();
    void onDelete();
    void closePanel();

    SlipDocument& m_slip;
    SealState& m_seal;
    Prompter* m_prompter;
    QString m_dataRoot;

    QWidget* m_band = nullptr;
    QLabel* m_title = nullptr;
    QListWidget* m_files = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_action = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_folder = nullptr;
    QToolButton* m_close = nullptr;
};

} // namespace ksrapo
