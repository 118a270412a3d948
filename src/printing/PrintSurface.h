#pragma once
// PrintSurface: the one drawing interface of every print of the program.
//
// A renderer (the slip print, later the invoice and the receipt) draws only through these
// calls, in millimetres from the top-left corner of the page's drawing area, so that a
// printer, a PDF file, the print preview and the tests all see the same calls:
//   QtPrintSurface         QPainter on a QPrinter (a CUPS printer) or a PDF file
//   RecordingPrintSurface  records every call; the tests and `ksrapo-cli print --record`
//
// State follows the classic printer object: the font (face, points, bold) and the colour
// are set first and stay until changed; text, lines and outlines use them. Text is placed
// with the top-left corner of its first character at the given point, whatever the font's
// ascent. Faces are the names the forms use (ＭＳ 明朝 …); the substitution to an installed
// font happens inside the surface (see FormFonts.h).
#include "printing/Millimetres.h"
#include "slip/SlipSettings.h"

#include <QFontMetricsF>
#include <QImage>
#include <QString>
#include <functional>

namespace ksrapo {

struct PrintFont {
    QString face;
    double points = 9.0;
    bool bold = false;
    bool operator==(const PrintFont&) const = default;
};

// The width of the default pen: one dot of a 600 dpi printer, the thinnest line the forms
// were drawn with on an office printer.
constexpr Mm kDefaultPenWidth = Mm(25.4 / 600.0);

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    // A4 paper, positions in millimetres; the orientation stays as it is. Takes effect for the
    // page being started (before anything is drawn) or else for the next page.
    virtual void usePaperA4() = 0;
    // Portrait or landscape paper, with the same rule as usePaperA4. The receipt turns the
    // paper for its reduced print and back to portrait when it is done.
    virtual void useLandscape(bool landscape) = 0;

    void setFont(const PrintFont& font) { m_font = font; fontChanged(); }
    const PrintFont& font() const { return m_font; }
    void setColour(ColorValue colour) { m_colour = colour; }
    ColorValue colour() const { return m_colour; }
    void setPenWidth(Mm width) { m_penWidth = width; }
    Mm penWidth() const { return m_penWidth; }

    // One line of text in the current font and colour, top-left of the first character at `at`.
    virtual void text(MmPoint at, const QString& text) = 0;
    // Lines and outlines in the current colour and pen width.
    virtual void line(MmPoint from, MmPoint to) = 0;
    virtual void rectangle(MmPoint corner1, MmPoint corner2) = 0;
    virtual void dottedLine(MmPoint from, MmPoint to) = 0;
    // A box filled with the given colour, without outline.
    virtual void fillRectangle(MmPoint corner1, MmPoint corner2, ColorValue colour) = 0;
    // A picture scaled to the given size.
    virtual void image(MmPoint topLeft, MmSize size, const QImage& picture) = 0;
    virtual void newPage() = 0;

    // Width and height of a text in the current font. A text of several lines (split at
    // CR LF or LF) is as wide as its widest line and as high as all its lines together.
    virtual MmSize textExtent(const QString& text) const = 0;

protected:
    virtual void fontChanged() {}

private:
    PrintFont m_font{QStringLiteral("ＭＳ 明朝"), 9.0, false};
    ColorValue m_colour = 0;
    Mm m_penWidth = kDefaultPenWidth;
};

// Measures one line of text in a font, in millimetres.
using TextMeasure = std::function<MmSize(const PrintFont& font, const QString& line)>;

// The extent of a text of one or more lines from a one-line measure.
MmSize measureLines(const TextMeasure& measure, const PrintFont& font, const QString& text);

// Measures with the installed fonts (after the form-font substitution) at 1200 dots per inch,
// the resolution of the PDF output, so that a recording and a PDF of the same print agree.
MmSize measureWithInstalledFonts(const PrintFont& font, const QString& line);


// The character "\" is drawn as a half-width yen sign: the Japanese fonts the forms were made
// for show that code as a narrow yen sign, and the amount prefix "\" relies on it; the
// installed fonts have a backslash there and only a full-width yen sign. Both surfaces
// measure it as half the width of the font's yen sign.
constexpr QChar kYenCode = QLatin1Char('\\');
constexpr QChar kYenSign = QChar(0x00A5);
// The advance of a line in a font's metrics, with "\" counted as a half-width yen sign.
double lineAdvance(const QFontMetricsF& metrics, const QString& line);

} // namespace ksrapo
