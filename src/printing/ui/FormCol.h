#pragma once
// FormCol, the colour dialog "色の変更": the palette, the three component boxes 赤 緑 青,
// the preview, ECOプリント and OK / キャンセル, over a ColourDialogModel. It is created for
// each use (runner()) and works on the model it is given.
#include "printing/RuledLineColour.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLineEdit;

namespace ksrapo {

class FormCol : public QDialog {
    Q_OBJECT
public:
    explicit FormCol(ColourDialogModel& model, QWidget* parent = nullptr);

    // A runner for ChooseRuledLineColour that shows a fresh FormCol modally.
    static ColourDialogRunner runner(QWidget* parent);

    QLineEdit* component(int i) const { return m_text1[i]; }
    QCheckBox* checkEco() const { return m_checkEco; }
    QFrame* pictureCol() const { return m_pictureCol; }
    QWidget* palette() const { return m_picture1; }

    // A press on the palette at a point in palette units (0..287, 0..223).
    void pressPalette(int x, int y);

protected:
    void closeEvent(class QCloseEvent* event) override;

private:
    void syncFromModel();

    ColourDialogModel& m_model;
    QWidget* m_picture1 = nullptr;
    QLineEdit* m_text1[3] = {};
    QFrame* m_pictureCol = nullptr;
    QCheckBox* m_checkEco = nullptr;
    bool m_syncing = false;
};

} // namespace ksrapo
