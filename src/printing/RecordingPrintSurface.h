#pragma once
// A PrintSurface that draws nothing and records every call with its coordinates, font and
// colour. The tests assert print positions from it; `ksrapo-cli print --record` writes it
// as JSON (one object per call, in order):
//   {"op": "text", "x", "y", "text", "font", "pt", "bold", "color"}
//   {"op": "line" | "rect" | "dots", "x1", "y1", "x2", "y2", "color", "width"}
//   {"op": "fill", "x1", "y1", "x2", "y2", "color"}
//   {"op": "image", "x", "y", "w", "h"}
//   {"op": "page"}
// Millimetres are written rounded to 4 decimals; colours red in the lowest byte; the pen
// width in millimetres. Paper and orientation requests are not drawing calls and are only
// counted.
#include "printing/PrintSurface.h"

#include <QJsonArray>
#include <QList>

namespace ksrapo {

struct RecordedCall {
    enum class Op { Text, Line, Rect, Dots, Fill, Image, Page };
    Op op = Op::Text;
    // text, image: x1/y1 = the point; image: x2/y2 = width/height. Shapes: both corners.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    QString text;
    PrintFont font;
    ColorValue colour = 0;
    double width = 0;  // pen width of line, rect and dots
    int page = 0;      // page the call was drawn on, from 0
    QString opName() const;
};

class RecordingPrintSurface : public PrintSurface {
public:
    // Text extents come from `measure`; by default from the installed fonts, so that a
    // recording agrees with the PDF of the same print.
    explicit RecordingPrintSurface(TextMeasure measure = {});

    void usePaperA4() override { ++m_paperA4Requests; }
    void useLandscape(bool landscape) override { m_orientations.append(landscape); }
    void text(MmPoint at, const QString& text) override;
    void line(MmPoint from, MmPoint to) override;
    void rectangle(MmPoint corner1, MmPoint corner2) override;
    void dottedLine(MmPoint from, MmPoint to) override;
    void fillRectangle(MmPoint corner1, MmPoint corner2, ColorValue colour) override;
    void image(MmPoint topLeft, MmSize size, const QImage& picture) override;
    void newPage() override;
    MmSize textExtent(const QString& text) const override;

    const QList<RecordedCall>& calls() const { return m_calls; }
    int pageCount() const { return m_page + 1; }
    int paperA4Requests() const { return m_paperA4Requests; }
    // Every orientation request in order (true: landscape).
    const QList<bool>& orientationRequests() const { return m_orientations; }
    void clear();

    QJsonArray toJson() const;
    // The same calls as compact JSON objects, one per call, with the keys in the order
    // above ("op" first), for a listing that reads line by line.
    QList<QByteArray> toJsonLines() const;

private:
    void add(RecordedCall call);

    TextMeasure m_measure;
    QList<RecordedCall> m_calls;
    int m_page = 0;
    int m_paperA4Requests = 0;
    QList<bool> m_orientations;
};

} // namespace ksrapo
