/*
 * Finds what a document draws outside a printer's printable area and builds the warning shown
 * before printing. documentContent replays the renderer onto a ContentSurface, which records only
 * one bounding box per page. checkPrintableArea compares those boxes with the printer margins on
 * A4 paper and works out how far the content runs past each edge, plus one shift for the whole
 * document. printableAreaWarning turns that result into the message, with advice such as the text
 * from slipOffsetAdvice's function. drawPrintableArea draws the same margins as an outline on a
 * preview page.
 */
#include "printing/PrintableArea.h"

#include "printing/SlipPrint.h"

#include <algorithm>
#include <cmath>

namespace ksrapo {

namespace {

constexpr double kA4Width = 210.0;
constexpr double kA4Height = 297.0;
// Less than this past an edge is within the printer's own tolerance.
constexpr double kTolerance = 0.05;

// A surface that only notes, page by page, what the drawing covers.
class ContentSurface : public PrintSurface {
public:
    void usePaperA4() override {}
    // Orientation is tracked for each page because checkPrintableArea swaps the paper sides and
    // margins for landscape pages.
    void useLandscape(bool landscape) override
    {
        // Before anything is drawn on a page it applies to that page, else to the next.
        if (m_pages.last().empty)
            m_pages.last().landscape = landscape;
        m_nextLandscape = landscape;
    }
    // A text covers its measured extent, with its top-left corner at the given point.
    void text(MmPoint at, const QString& text) override
    {
        if (text.trimmed().isEmpty())  // blanks, the ideographic one too
            return;
        const MmSize size = textExtent(text);
        cover(at.x.value(), at.y.value(), at.x.value() + size.width.value(), at.y.value() + size.height.value());
    }
    // Lines, rectangles and dotted lines cover the box between their two points, widened by half
    // the current pen width on each side.
    void line(MmPoint from, MmPoint to) override { coverShape(from, to); }
    void rectangle(MmPoint c1, MmPoint c2) override { coverShape(c1, c2); }
    void dottedLine(MmPoint from, MmPoint to) override { coverShape(from, to); }
    // A white fill leaves the paper unmarked, so it is not counted as content.
    void fillRectangle(MmPoint c1, MmPoint c2, ColorValue colour) override
    {
        if (colour != kWhite)
            cover(c1.x.value(), c1.y.value(), c2.x.value(), c2.y.value());
    }
    void image(MmPoint topLeft, MmSize size, const QImage& picture) override
    {
        if (!picture.isNull())
            cover(topLeft.x.value(), topLeft.y.value(), topLeft.x.value() + size.width.value(),
                  topLeft.y.value() + size.height.value());
    }
    // The new page takes the orientation set by the last useLandscape call.
    void newPage() override
    {
        PageContent next;
        next.landscape = m_nextLandscape;
        m_pages.append(next);
    }
    // Text is measured with the installed fonts, so the box matches what the fonts on this machine
    // would draw.
    MmSize textExtent(const QString& text) const override
    {
        return measureLines(&measureWithInstalledFonts, font(), text);
    }

    // Includes the first page, which exists before any drawing, even when nothing is drawn on it.
    QList<PageContent> pages() const { return m_pages; }

private:
    // The pen is centred on the path, so half its width lies outside the endpoints. For example, a
    // 0.4 mm line from x 5 to x 20 covers x 4.8 to 20.2.
    void coverShape(MmPoint a, MmPoint b)
    {
        const double half = penWidth().value() / 2;
        cover(std::min(a.x.value(), b.x.value()) - half, std::min(a.y.value(), b.y.value()) - half,
              std::max(a.x.value(), b.x.value()) + half, std::max(a.y.value(), b.y.value()) + half);
    }
    // Corners may come in any order. The first mark sets the page's box, and every later mark only
    // grows it.
    void cover(double x1, double y1, double x2, double y2)
    {
        PageContent& p = m_pages.last();
        const double l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
        if (p.empty) {
            p.left = l, p.right = r, p.top = t, p.bottom = b;
            p.empty = false;
            return;
        }
        p.left = std::min(p.left, l);
        p.right = std::max(p.right, r);
        p.top = std::min(p.top, t);
        p.bottom = std::max(p.bottom, b);
    }

    // Starts with one page, so drawing before the first newPage has a page to go on.
    QList<PageContent> m_pages{PageContent{}};
    bool m_nextLandscape = false;
};

// Rounds up to the next tenth of a millimetre, so a stated overrun is never smaller than the real
// one. For example, 0.31 gives "0.4". The 1e-9 keeps a value such as 0.3, whose times-ten product
// can land slightly above 3, from becoming "0.4".
QString mm(double v)
{
    return QString::number(std::ceil(v * 10.0 - 1e-9) / 10.0, 'f', 1);
}

} // namespace

// With an empty render function, the result is a single empty portrait page.
QList<PageContent> documentContent(const std::function<void(PrintSurface&)>& render)
{
    ContentSurface surface;
    if (render)
        render(surface);
    return surface.pages();
}

// Margins are measured from the paper edges. Pages with nothing drawn are skipped, so if every
// page is empty the room stays at 1e9 and nothing is cut.
AreaCut checkPrintableArea(const QList<PageContent>& pages, const PrinterMargins& m)
{
    AreaCut cut;
    // With unknown margins, the result is all zeros and marked fixable.
    if (!m.known)
        return cut;
    // The room left on each side (negative: past the edge), over all pages, which the one
    // offset moves together.
    double roomLeft = 1e9, roomRight = 1e9, roomTop = 1e9, roomBottom = 1e9;
    for (const PageContent& p : pages) {
        if (p.empty)
            continue;
        // On a landscape page the long side runs across. Each side uses the larger of the two
        // margins that could face it, because it is unknown which way the sheet turns.
        const double width = p.landscape ? kA4Height : kA4Width;
        const double height = p.landscape ? kA4Width : kA4Height;
        const double left = p.landscape ? std::max(m.top, m.bottom) : m.left;
        const double right = p.landscape ? std::max(m.top, m.bottom) : m.right;
        const double top = p.landscape ? std::max(m.left, m.right) : m.top;
        const double bottom = p.landscape ? std::max(m.left, m.right) : m.bottom;
        // Each side keeps the smallest room over all pages. For example, a portrait left margin of
        // 5 mm and content starting at x 3 gives a room of -2 there.
        roomLeft = std::min(roomLeft, p.left - left);
        roomRight = std::min(roomRight, width - right - p.right);
        roomTop = std::min(roomTop, p.top - top);
        roomBottom = std::min(roomBottom, height - bottom - p.bottom);
    }
    // Turns room into an overrun. A room of -2 becomes a cut of 2, and -0.04 falls within the
    // tolerance and becomes 0.
    const auto past = [](double room) { return room < -kTolerance ? -room : 0.0; };
    cut.left = past(roomLeft);
    cut.right = past(roomRight);
    cut.top = past(roomTop);
    cut.bottom = past(roomBottom);
    if (!cut.cuts())
        return cut;
    // A shift that keeps the other side inside.
    if (cut.left > 0 || cut.right > 0) {
        // Shifts right by the left overrun, or left by the right overrun. For example, a left cut
        // of 2 gives dx 2.
        cut.dx = cut.left > 0 ? cut.left : -cut.right;
        // The shift fails when both sides are already over, or when it would push the far side
        // past its edge. For example, with dx 2 but only 1 mm of room on the right, the content
        // cannot fit.
        if ((cut.left > 0 && cut.right > 0) || (cut.left > 0 && roomRight < cut.left) || (cut.right > 0 && roomLeft < cut.right))
            cut.fixable = false;
    }
    if (cut.top > 0 || cut.bottom > 0) {
        cut.dy = cut.top > 0 ? cut.top : -cut.bottom;
        if ((cut.top > 0 && cut.bottom > 0) || (cut.top > 0 && roomBottom < cut.top) || (cut.bottom > 0 && roomTop < cut.bottom))
            cut.fixable = false;
    }
    return cut;
}

// Lists the sides in the order top, bottom, left, right. The advice is added only when the cut can
// be fixed by a shift.
QString printableAreaWarning(const AreaCut& cut, const PrinterMargins& m, const QString& advice)
{
    QStringList past;
    if (cut.top > 0)
        past << QStringLiteral("上に ") + mm(cut.top) + QStringLiteral(" mm");
    if (cut.bottom > 0)
        past << QStringLiteral("下に ") + mm(cut.bottom) + QStringLiteral(" mm");
    if (cut.left > 0)
        past << QStringLiteral("左に ") + mm(cut.left) + QStringLiteral(" mm");
    if (cut.right > 0)
        past << QStringLiteral("右に ") + mm(cut.right) + QStringLiteral(" mm");
    // States the printer's margins on all four sides, then the amount that overruns each side.
    QString text = QStringLiteral("このプリンタの印刷できる範囲（用紙の端から 上 ") + mm(m.top) + QStringLiteral(" mm・下 ") +
                   mm(m.bottom) + QStringLiteral(" mm・左 ") + mm(m.left) + QStringLiteral(" mm・右 ") + mm(m.right) +
                   QStringLiteral(" mm の内側）から、") + past.join(QStringLiteral("、")) +
                   QStringLiteral("はみ出します。\nはみ出した部分は用紙に印刷されません。");
    if (!cut.fixable)
        text += QStringLiteral("\n印刷位置をずらしても収まりません。");
    else if (!advice.isEmpty())
        text += QLatin1Char('\n') + advice;
    text += QStringLiteral("\n\nこのまま印刷しますか？");
    return text;
}

// The returned function turns a shift on paper into new values for the two offset settings. It
// reads the layout and the current offsets once, when it is built.
std::function<QString(double, double)> slipOffsetAdvice(const SlipDocument& slip, const SlipSettings& settings)
{
    const QList<SlipSetPlacement> sets = slipSetPlacements(slip.layout(), 0, Mm(0), Mm(0));
    // The vertical shift is divided by this factor, which is taken from the first set placement.
    // It falls back to 1 when there are no sets or the value is not positive.
    const double a = sets.isEmpty() || sets.first().a <= 0 ? 1.0 : sets.first().a;
    const double vertical = verticalAdjustment(settings).value();
    const double horizontal = horizontalAdjustment(settings).value();
    // For example, with a factor of 1, vertical 2.0 and dy 1.5, the advice is 3.5. With horizontal
    // 0 and dx -0.33, the step becomes -0.4.
    return [a, vertical, horizontal](double dx, double dy) {
        // Rounded away from zero to a tenth, so that the new offset is enough.
        const auto step = [](double v) { return (v < 0 ? -1 : 1) * std::ceil(std::abs(v) * 10.0 - 1e-9) / 10.0; };
        QStringList changes;
        if (dy != 0)
            changes << QStringLiteral("上(-)下(+) を ") + QString::number(vertical + step(dy / a), 'f', 1);
        if (dx != 0)
            changes << QStringLiteral("左(-)右(+) を ") + QString::number(horizontal + step(dx), 'f', 1);
        // Returns an empty string when there is no shift, so the warning then adds no advice line.
        if (changes.isEmpty())
            return QString();
        return QStringLiteral("設定の「印刷位置調節(mm)」で ") + changes.join(QStringLiteral("、")) +
               QStringLiteral(" にすると収まります。");
    };
}

// Uses the same paper size and margin swap as checkPrintableArea, so the outline shows the area
// that check measures against.
void drawPrintableArea(PrintSurface& surface, const PrinterMargins& m, bool landscape)
{
    if (!m.known)
        return;
    const double width = landscape ? kA4Height : kA4Width;
    const double height = landscape ? kA4Width : kA4Height;
    const double left = landscape ? std::max(m.top, m.bottom) : m.left;
    const double right = landscape ? std::max(m.top, m.bottom) : m.right;
    const double top = landscape ? std::max(m.left, m.right) : m.top;
    const double bottom = landscape ? std::max(m.left, m.right) : m.bottom;
    // Colour and pen are left changed. When this runs as QtPrintSurface's page overlay,
    // drawOverlay restores them.
    surface.setColour(0xA0A0A0);
    surface.setPenWidth(Mm(0.2));
    const MmPoint tl{Mm(left), Mm(top)}, tr{Mm(width - right), Mm(top)};
    const MmPoint bl{Mm(left), Mm(height - bottom)}, br{Mm(width - right), Mm(height - bottom)};
    // The four sides run in a closed loop, clockwise from the top-left corner.
    surface.dottedLine(tl, tr);
    surface.dottedLine(tr, br);
    surface.dottedLine(br, bl);
    surface.dottedLine(bl, tl);
}

} // namespace ksrapo
