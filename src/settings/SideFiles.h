#pragma once
// The small files a user or an installer places beside the settings file, and the slip-title
// list that the settings panel extends:
//   rapolbl.txt   custom captions (drive root)                 ApplyLabelFile
//   rapofont.txt  a marker that switches the screen fonts       ApplyFontMarker
//   伝票名.txt     extra slip titles (program folder; read by start-up into the title list)
//   kspath.txt    where the slip data lies (read by the data-root rule of common/Folders)
// None of them is ever written by the program, and none of them reports anything: an
// unreadable file simply changes nothing.
#include "common/TextFile.h"
#include "slip/SlipDocument.h"

#include <QString>
#include <QStringList>

namespace ksrapo {

class ProgramSettings;
class SlipSettings;
class StartupContext;

// ---- rapolbl.txt ---------------------------------------------------------------------------

// Reads up to 23 lines of the label file; every line that is present and not empty replaces
// its caption, a missing or empty line keeps the default:
//   1–5    slip column heads LabelQ(0..4)        7      note LabelQ(6)
//   8–10   totals heads LabelQ(7..9)             11     postal mark LabelQ(10)
//   12     slip-number head LabelQ(11)           14, 15 tax-mode captions OptionZ(0), OptionZ(1)
//   16     the amount prefix printed before amounts with tax
//   17     the honorific: the text of ComboKeisyou now, and the default honorific
//   20–23  column heads LabelQ(0..3) of the consolidated-invoice window
//   6, 13, 18, 19 are not used.
// A line holding bytes that are not code page 932 is skipped like an empty one.
void ApplyLabelFile(const QString& path, SlipDocument& slip, ProgramSettings& settings);
// The same for a file already read.
void ApplyLabelLines(const TextReadResult& read, SlipDocument& slip, ProgramSettings& settings);

// ---- rapofont.txt --------------------------------------------------------------------------

// Which font names the screen fields use. The font marker switches two groups of fields to
// the font name of another field; sizes never change. The window gives every field of the
// slip page (and the invoice window its own fields) the name fontName() returns for the
// field's group, after start-up has run.
class ScreenFonts {
public:
    enum class Group {
        Own,                 // keeps its design font
        CustomerAndMessage,  // Text1(0..4) and TextMss; on the invoice window its Text1(0..4)
                             // and TextMss: take the supplier block's font name (Text1(5))
        LinesAndTotals,      // the five boxes of the 28 lines and LabelShoukei, LabelZeikin,
                             // LabelGoukei rows 0 to 2; on the invoice window Text2(0..3) and
                             // its grid: take the slip title's font name (ComboDenpyou)
    };

    // The group of a field of the slip page.
    static Group groupOf(SlipField field, int index);

    bool switched() const { return m_switched; }
    void setSwitched(bool on) { m_switched = on; }

    // The font names the switch copies. The window sets them to the names it gives
    // Text1(5) and ComboDenpyou when it uses other ones than these defaults.
    QString supplierBlockFont = QStringLiteral("ＭＳ Ｐゴシック");
    QString slipTitleFont = QStringLiteral("ＭＳ ゴシック");

    // The font name a field of the group shows, given the name it has by design.
    QString fontName(Group group, const QString& designFont) const;
    QString slipFieldFont(SlipField field, int index, const QString& designFont) const
    {
        return fontName(groupOf(field, index), designFont);
    }

private:
    bool m_switched = false;
};

// The marker exists: switch the screen fonts. Its content is never read.
void ApplyFontMarker(ScreenFonts& fonts);

// ---- Slip titles ---------------------------------------------------------------------------

// The fixed titles followed by every non-empty line of the extra titles (TextDenName), in
// order. Line breaks may be CR LF, LF or CR.
QStringList slipTitlesWith(const QString& textDenName);

// Rebuilds the list of ComboDenpyou from the fixed titles and TextDenName and tells the
// window (StartupContext::setSlipTitles). The text of ComboDenpyou stays as it is. Titles
// that came from 伝票名.txt at start-up are not added again.
void RebuildSlipTitleList(StartupContext& context, const SlipSettings& panel);

// TextDenName with every line break as LF and every run of line breaks as one, so that no
// empty line stays between two titles ("A\r\n\r\nB" → "A\nB").
QString collapseDoubledLineBreaks(const QString& textDenName);

// Closing the settings panel: TextDenName loses its doubled line breaks, then the title list
// is rebuilt.
void settingsPanelClosedTitles(StartupContext& context, SlipSettings& panel);

} // namespace ksrapo
