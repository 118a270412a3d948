/*
 * Records every PrintSurface drawing call as a RecordedCall, tagged with the page it falls on, and
 * serialises the list as JSON. Each call copies its coordinates along with the current font,
 * colour or pen width. toJson builds one object per call, with coordinates rounded so the output
 * is stable. toJsonLines writes those objects one per line, with keys in a fixed order. Text
 * extents come from the measure given to the constructor, or from the installed fonts when none is
 * given.
 */
#include "printing/RecordingPrintSurface.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace ksrapo {

namespace {

double rounded(double mm)
{
    const double r = std::round(mm * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0"
}

} // namespace

QString RecordedCall::opName() const
{
    switch (op) {
    case Op::Text: return QStringLiteral("text");
    case Op::Line: return QStringLiteral("line");
    case Op::Rect: return QStringLiteral("rect");
    case Op::Dots: return QStringLiteral("dots");
    case Op::Fill: return QStringLiteral("fill");
    case Op::Image: return QStringLiteral("image");
    case Op::Page: return QStringLiteral("page");
    }
    // Reached only for a value outside the listed ops, and gives an empty name.
    return {};
}

RecordingPrintSurface::RecordingPrintSurface(TextMeasure measure)
    : m_measure(measure ? std::move(measure) : TextMeasure(&measureWithInstalledFonts))
{
}

void RecordingPrintSurface::add(RecordedCall call)
{
    // Each call gets the current page index, counted from 0.
    call.page = m_page;
    m_calls.append(std::move(call));
}

void RecordingPrintSurface::text(MmPoint at, const QString& text)
{
    RecordedCall c;
    c.op = RecordedCall::Op::Text;
    c.x1 = at.x.value();
    c.y1 = at.y.value();
    c.text = text;
    c.font = font();
    c.colour = colour();
    add(std::move(c));
}

// Shared by the four shape ops. The colour and width are passed in so that a fill can record its
// own colour and a zero width.
static RecordedCall shape(RecordedCall::Op op, MmPoint a, MmPoint b, ColorValue colour, Mm width)
{
    RecordedCall c;
    c.op = op;
    c.x1 = a.x.value();
    c.y1 = a.y.value();
    c.x2 = b.x.value();
    c.y2 = b.y.value();
    c.colour = colour;
    c.width = width.value();
    return c;
}

void RecordingPrintSurface::line(MmPoint from, MmPoint to)
{
    add(shape(RecordedCall::Op::Line, from, to, colour(), penWidth()));
}

void RecordingPrintSurface::rectangle(MmPoint corner1, MmPoint corner2)
{
    add(shape(RecordedCall::Op::Rect, corner1, corner2, colour(), penWidth()));
}

void RecordingPrintSurface::dottedLine(MmPoint from, MmPoint to)
{
    add(shape(RecordedCall::Op::Dots, from, to, colour(), penWidth()));
}

void RecordingPrintSurface::fillRectangle(MmPoint corner1, MmPoint corner2, ColorValue fill)
{
    add(shape(RecordedCall::Op::Fill, corner1, corner2, fill, Mm(0)));
}

// Records only the position and size, not the picture. The size is stored in x2 and y2 and written
// out as w and h.
void RecordingPrintSurface::image(MmPoint topLeft, MmSize size, const QImage&)
{
    RecordedCall c;
    c.op = RecordedCall::Op::Image;
    c.x1 = topLeft.x.value();
    c.y1 = topLeft.y.value();
    c.x2 = size.width.value();
    c.y2 = size.height.value();
    add(std::move(c));
}

void RecordingPrintSurface::newPage()
{
    RecordedCall c;
    c.op = RecordedCall::Op::Page;
    // The page call itself carries the index of the page it ends. Only the calls after it get the
    // next index.
    add(std::move(c));
    ++m_page;
}

MmSize RecordingPrintSurface::textExtent(const QString& text) const
{
    return measureLines(m_measure, font(), text);
}

// Also resets the paper and orientation records, so a reused surface starts as if new.
void RecordingPrintSurface::clear()
{
    m_calls.clear();
    m_page = 0;
    m_paperA4Requests = 0;
    m_orientations.clear();
}

QList<QByteArray> RecordingPrintSurface::toJsonLines() const
{
    // QJsonObject sorts its keys alphabetically, so this list sets the order written out, with op
    // first. A key missing from the list would be left out of the line.
    static const QStringList order = {QStringLiteral("op"),   QStringLiteral("x"),     QStringLiteral("y"),
                                      QStringLiteral("x1"),   QStringLiteral("y1"),    QStringLiteral("x2"),
                                      QStringLiteral("y2"),   QStringLiteral("w"),     QStringLiteral("h"),
                                      QStringLiteral("text"), QStringLiteral("font"),  QStringLiteral("pt"),
                                      QStringLiteral("bold"), QStringLiteral("color"), QStringLiteral("width")};
    QList<QByteArray> lines;
    for (const QJsonValue& v : toJson()) {
        const QJsonObject o = v.toObject();
        QByteArray line = "{";
        for (const QString& key : order) {
            if (!o.contains(key))
                continue;
            // A one-element array gives the value's JSON text between its brackets.
            QByteArray value = QJsonDocument(QJsonArray{o.value(key)}).toJson(QJsonDocument::Compact);
            value = value.mid(1, value.size() - 2);
            // Adds the separator before every field except the first.
            if (line.size() > 1)
                line += ", ";
            line += '"' + key.toUtf8() + "\": " + value;
        }
        lines.append(line + '}');
    }
    return lines;
}

QJsonArray RecordingPrintSurface::toJson() const
{
    QJsonArray out;
    for (const RecordedCall& c : m_calls) {
        QJsonObject o;
        o.insert(QStringLiteral("op"), c.opName());
        switch (c.op) {
        case RecordedCall::Op::Text:
            o.insert(QStringLiteral("x"), rounded(c.x1));
            o.insert(QStringLiteral("y"), rounded(c.y1));
            o.insert(QStringLiteral("text"), c.text);
            o.insert(QStringLiteral("font"), c.font.face);
            o.insert(QStringLiteral("pt"), rounded(c.font.points));
            o.insert(QStringLiteral("bold"), c.font.bold);
            o.insert(QStringLiteral("color"), c.colour);
            break;
        case RecordedCall::Op::Line:
        case RecordedCall::Op::Rect:
        case RecordedCall::Op::Dots:
        case RecordedCall::Op::Fill:
            o.insert(QStringLiteral("x1"), rounded(c.x1));
            o.insert(QStringLiteral("y1"), rounded(c.y1));
            o.insert(QStringLiteral("x2"), rounded(c.x2));
            o.insert(QStringLiteral("y2"), rounded(c.y2));
            o.insert(QStringLiteral("color"), c.colour);
            // A fill's width is always 0, so it is left out.
            if (c.op != RecordedCall::Op::Fill)
                o.insert(QStringLiteral("width"), rounded(c.width));
            break;
        case RecordedCall::Op::Image:
            o.insert(QStringLiteral("x"), rounded(c.x1));
            o.insert(QStringLiteral("y"), rounded(c.y1));
            o.insert(QStringLiteral("w"), rounded(c.x2));
            o.insert(QStringLiteral("h"), rounded(c.y2));
            break;
        // A page break has only its op.
        case RecordedCall::Op::Page:
            break;
        }
        out.append(o);
    }
    return out;
}

} // namespace ksrapo
