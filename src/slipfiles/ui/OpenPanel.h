#pragma once
// The open panel Picture2: a thin widget over SlipFiles and its SlipList.
//
//   title band LabelVVer(1) "　開　く"  (dark band, light text)
//   FileRireki       the saved slips, sorted by name; the selection is the SlipList's
//   ComboKensaku     editable search text with the customer names as its drop-down list;
//                    Enter searches (SearchSlipList with the key's Shift state)
//   CommandKensaku   searches on the mouse press (not on the release), with that press's
//                    Shift state; its caption is "" until the customer names are built, then "検索"
//   note             "※上記一覧からの検索です。伝票内の語句の検索はできません"
//   picture buttons  Image1(9) 閉じる, Image1(10) 削除, Image1(12) 開く, Image1(21) 計算
//
// FileRireki is filled when the panel is shown, not when it is made: a window that starts with
// ten years' slips does not build a hundred thousand entries nobody looked at. While the panel
// is hidden, a new list only marks the entries as stale; a name put into a list already shown
// (a save) is inserted alone.
//
// The panel runs the search itself. The commands that change the window (the picture buttons,
// a double click, Ctrl+press for copy as new) are signalled to the window, whose dispatcher
// calls SlipFiles and hides the panel:
//
//   connect(panel, &OpenPanel::pictureButtonReleased, form, &Form1::dispatch);   // 9, 10, 12, 21
//   connect(panel, &OpenPanel::openRequested, ...  dispatch(12, Qt::LeftButton, 0));
//   connect(panel, &OpenPanel::copyAsNewRequested, ...  files.copyAsNew(today), hide, focus TextDay);
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStringListModel;

namespace ksrapo {

class HighlightMask;
class PictureButton;
class SlipFiles;

class OpenPanel : public QWidget {
    Q_OBJECT
public:
    // Indexes of the picture buttons (Image1) on this panel.
    static constexpr int kCloseButton = 9;
    static constexpr int kDeleteButton = 10;
    static constexpr int kOpenButton = 12;
    static constexpr int kCalcButton = 21;

    explicit OpenPanel(SlipFiles& files, QWidget* parent = nullptr);

    SlipFiles& files() { return m_files; }
    QLabel* titleBand() const { return m_title; }
    QListWidget* fileRireki() const { return m_list; }
    QComboBox* comboKensaku() const { return m_combo; }
    QPushButton* commandKensaku() const { return m_search; }
    QLabel* note() const { return m_note; }
    // The picture button Image1(index), or nullptr for an index that is not on this panel.
    PictureButton* pictureButton(int index) const;

    // The hover highlight of the panel's picture buttons (ShapeCMask(1)): the index under the
    // pointer, or -1. hideHighlight() removes it (the window calls it when the pointer moves
    // over another container).
    int highlightIndex() const { return m_highlight; }
    void hideHighlight();

signals:
    // A mouse button pressed on picture button `index` was released (anywhere), with the
    // button and shift codes of platform/ui/PictureButton.h: the window's dispatcher runs command `index`.
    void pictureButtonReleased(int index, int mouseButton, int shift);
    // The pointer moved over a picture button of the panel.
    void pictureButtonHovered(int index);
    // The pointer moved over the panel's background, title band or list.
    void backgroundHovered();
    // A double click on an entry: the 開く command.
    void openRequested();
    // Ctrl alone held while a mouse button was pressed in the list (the entry under the
    // pointer is selected first): copy as new.
    void copyAsNewRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillList();
    void insertEntry(int index);
    void showSelection(int index);
    void fillCustomerNames();
    void setHighlight(int index);

    SlipFiles& m_files;
    QLabel* m_title = nullptr;
    QListWidget* m_list = nullptr;
    QComboBox* m_combo = nullptr;
    QStringListModel* m_customerModel = nullptr;  // the drop-down list of m_combo
    QPushButton* m_search = nullptr;
    QLabel* m_note = nullptr;
    QList<PictureButton*> m_buttons;
    HighlightMask* m_mask = nullptr;
    int m_highlight = -1;
    bool m_syncing = false;
    bool m_stale = true;  // FileRireki does not show the list's names yet
};

} // namespace ksrapo
