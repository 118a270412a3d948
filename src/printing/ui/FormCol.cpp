/*
 * Shows the colour dialog modally over a ColourDialogModel, with a painted palette grid, three
 * component boxes, a preview frame and an eco checkbox. Every input (a palette press, a box edit
 * or the checkbox) goes to the model first. syncFromModel then copies the model's components, tick
 * and preview colour back into the widgets. The m_syncing flag marks those programmatic updates so
 * the change signals they raise do not feed back into the model. OK calls the model's accept
 * before closing; キャンセル closes without it.
 */
#include "printing/ui/FormCol.h"

#include "printing/PrintSurface.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ksrapo {

namespace {

// The palette box: 9 × 7 cells of 32 pixels, each outlined in black.
class PaletteWidget : public QWidget {
public:
    PaletteWidget(FormCol* owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        // The size is fixed to whole cells, so a press at widget pixel (x, y) is directly the
        // palette position passed to the model.
        setFixedSize(kPaletteColumns * kPaletteCell, kPaletteRows * kPaletteCell);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int r = 0; r < kPaletteRows; ++r) {
            for (int c = 0; c < kPaletteColumns; ++c) {
                const QRect cell(c * kPaletteCell, r * kPaletteCell, kPaletteCell, kPaletteCell);
                // Each cell is filled with the model's palette colour for its row and column.
                p.fillRect(cell, toQColor(paletteColour(r, c)));
            }
        }
        // Outlines exactly where paletteColourAt gives black.
        p.setPen(Qt::black);
        for (int c = 0; c <= kPaletteColumns; ++c) {
            // The closing line is drawn at width() - 1 because kPaletteColumns * kPaletteCell
            // would lie one pixel outside the widget; with 9 columns of 32 pixels that is 287
            // instead of 288.
            const int x = c == kPaletteColumns ? width() - 1 : c * kPaletteCell;
            p.drawLine(x, 0, x, height() - 1);
        }
        for (int r = 0; r <= kPaletteRows; ++r) {
            const int y = r == kPaletteRows ? height() - 1 : r * kPaletteCell;
            p.drawLine(0, y, width() - 1, y);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // Positions are truncated to whole pixels, and the model decides what the point selects.
        m_owner->pressPalette(int(e->position().x()), int(e->position().y()));
    }

private:
    FormCol* m_owner;
};

} // namespace

FormCol::FormCol(ColourDialogModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_model(model)
{
    setWindowTitle(QStringLiteral("色の変更"));
    setModal(true);
    // The dialog takes the icon of the parent's window, or the application icon when there is no
    // parent.
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    else
        setWindowIcon(QApplication::windowIcon());

    m_picture1 = new PaletteWidget(this, this);

    auto* boxes = new QGridLayout;
    const char16_t* names[3] = {u"赤", u"緑", u"青"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QString::fromUtf16(names[i]), this);
        label->setAlignment(Qt::AlignCenter);
        m_text1[i] = new QLineEdit(this);
        m_text1[i]->setFixedWidth(52);
        m_text1[i]->setAlignment(Qt::AlignRight);
        boxes->addWidget(label, 0, i);
        boxes->addWidget(m_text1[i], 1, i);
        // A typed value goes to the model, which may change it, and the sync then rewrites the
        // boxes and the preview. The m_syncing check stops that rewrite from calling setComponent
        // again.
        connect(m_text1[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (m_syncing)
                return;
            m_model.setComponent(i, text);
            syncFromModel();
        });
    }

    m_pictureCol = new QFrame(this);
    m_pictureCol->setFrameShape(QFrame::Box);
    m_pictureCol->setFixedSize(96, 48);
    m_pictureCol->setAutoFillBackground(true);

    m_checkEco = new QCheckBox(QStringLiteral("ECOプリント"), this);
    connect(m_checkEco, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing)
            m_model.setEcoTicked(on);
    });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    ok->setDefault(true);
    // This is the only place the model is told to accept; キャンセル and the close box end the dialog
    // without it.
    connect(ok, &QPushButton::clicked, this, [this] {
        m_model.accept();
        done(QDialog::Accepted);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto* side = new QVBoxLayout;
    side->addLayout(boxes);
    side->addWidget(m_pictureCol, 0, Qt::AlignHCenter);
    side->addWidget(m_checkEco);
    side->addStretch(1);
    side->addWidget(ok);
    side->addWidget(cancel);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_picture1, 0, Qt::AlignTop);
    layout->addLayout(side);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    syncFromModel();
}

ColourDialogRunner FormCol::runner(QWidget* parent)
{
    // Each call builds a new dialog on the stack, shows it modally and destroys it when exec
    // returns; the model passed in outlives it.
    return [parent](ColourDialogModel& model) {
        FormCol dialog(model, parent);
        dialog.exec();
    };
}

void FormCol::pressPalette(int x, int y)
{
    // The model interprets the press first, and the widgets are refreshed afterwards.
    m_model.pressPalette(x, y);
    syncFromModel();
}

void FormCol::syncFromModel()
{
    m_syncing = true;
    for (int i = 0; i < 3; ++i) {
        // A box is rewritten only when its text differs, so an unchanged box keeps its cursor
        // position.
        if (m_text1[i]->text() != m_model.component(i))
            m_text1[i]->setText(m_model.component(i));
    }
    m_checkEco->setChecked(m_model.ecoTicked());
    QPalette pal = m_pictureCol->palette();
    pal.setColor(QPalette::Window, toQColor(m_model.preview()));
    m_pictureCol->setPalette(pal);
    m_syncing = false;
}

void FormCol::closeEvent(QCloseEvent* event)
{
    // Closing the window is キャンセル: the tag stays "-1".
    QDialog::closeEvent(event);
}

} // namespace ksrapo
