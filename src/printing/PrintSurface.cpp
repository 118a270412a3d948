#include "printing/PrintSurface.h"

#include "printing/FormFonts.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

namespace ksrapo {

MmSize measureLines(const TextMeasure& measure, const PrintFont& font, const QString& text)
{
    // "\r\n" comes first in the alternation, so a CR LF counts as one break: "a\r\nb" gives two
    // lines. An empty text still measures as one empty line.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    Mm width(0);
    Mm height(0);
    for (const QString& line : lines) {
        const MmSize s = measure(font, line);
        if (s.width > width)
            width = s.width;
        height += s.height;
    }
    return {width, height};
}

MmSize measureWithInstalledFonts(const PrintFont& font, const QString& line)
{
    constexpr int kDpi = 1200;
    // A one-pixel image whose resolution stands for the PDF device: font metrics follow the
    // logical resolution of the device they are made for.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // 1200 / 0.0254 is about 47244.09, stored as 47244 dots per metre.
        const int dotsPerMetre = qRound(kDpi / 0.0254);
        img.setDotsPerMeterX(dotsPerMetre);
        img.setDotsPerMeterY(dotsPerMetre);
        return img;
    }();
    const QFontMetricsF fm(qFontFor(font), &device);
    // Device pixels become millimetres through the logical dpi of each axis.
    const double scale = kMmPerInch / device.logicalDpiY();
    return {Mm(lineAdvance(fm, line) * kMmPerInch / device.logicalDpiX()), Mm(fm.height() * scale)};
}

double lineAdvance(const QFontMetricsF& metrics, const QString& line)
{
    if (!line.contains(kYenCode))
        return metrics.horizontalAdvance(line);
    double width = 0;
    const QStringList parts = line.split(kYenCode);
    for (const QString& part : parts)
        width += metrics.horizontalAdvance(part);
    // For example, "\100" splits into "" and "100", giving the advance of "100" plus half a yen
    // sign.
    return width + (parts.size() - 1) * metrics.horizontalAdvance(kYenSign) / 2;
}

} // namespace ksrapo
