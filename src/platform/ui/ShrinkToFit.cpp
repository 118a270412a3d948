#include "platform/ui/ShrinkToFit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPointer>

namespace ksrapo {

namespace {

const QString kShrinkerName = QStringLiteral("ShrinkToFit");

// QLineEdit keeps this many pixels free at each side of its text, and one for the cursor.
constexpr double kLineEditSideMargin = 2.0;
constexpr double kCursorWidth = 1.0;

class Shrinker : public QObject {
public:
    explicit Shrinker(QLineEdit* edit) : QObject(edit), m_edit(edit), m_font(edit->font())
    {
        setObjectName(kShrinkerName);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textChanged, this, [this] { fit(); });
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_edit && !m_applying) {
            if (event->type() == QEvent::FontChange) {
                // A font set from outside becomes the one to shrink from; one made from the
                // font shown (a new face on the same reduced size) keeps the full size.
                QFont font = m_edit->font();
                if (m_shrunk && font.pointSizeF() == m_shownPoints)
                    font.setPointSizeF(m_font.pointSizeF());
                m_font = font;
                fit();
            } else if (event->type() == QEvent::Resize) {
                fit();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const QMargins margins = m_edit->textMargins();
        const double room = m_edit->contentsRect().width() - margins.left() - margins.right() -
                            2 * kLineEditSideMargin - kCursorWidth;
        QFont shown = m_font;
        const QString text = m_edit->text();
        const double wide = QFontMetricsF(m_font).horizontalAdvance(text);
        m_shrunk = room > 0 && wide > room && m_font.pointSizeF() > 0;
        if (m_shrunk) {
            shown.setPointSizeF(m_font.pointSizeF() * room / wide);
            // Sizes round to what the font can draw: step down until the text fits.
            for (int step = 0; step < 8 && QFontMetricsF(shown).horizontalAdvance(text) > room; ++step)
                shown.setPointSizeF(shown.pointSizeF() * 0.97);
            m_shownPoints = shown.pointSizeF();
        }
        if (shown == m_edit->font())
            return;
        m_applying = true;
        m_edit->setFont(shown);
        m_applying = false;
    }

    QPointer<QLineEdit> m_edit;
    QFont m_font;             // the edit's own font
    bool m_shrunk = false;    // shown smaller than m_font
    double m_shownPoints = 0; // the size shown while shrunk
    bool m_applying = false;
};

} // namespace

void shrinkTextToFit(QLineEdit* edit)
{
    if (edit && !edit->findChild<QObject*>(kShrinkerName, Qt::FindDirectChildrenOnly))
        new Shrinker(edit);
}

double shownPointSize(const QLineEdit* edit)
{
    return edit ? edit->font().pointSizeF() : 0.0;
}

} // namespace ksrapo
