/*
 * Draws PrintSurface calls with a QPainter on a paged device, and produces PDFs in memory or as
 * files. The painter starts on the first drawing call. That call sets the page count to 1, reads
 * the device resolution and draws the page overlay. Each later newPage draws the overlay again.
 * finish ends the painter exactly once, and the destructor calls it too. renderPdfDocument renders
 * into a buffer and keeps the PDF only if it ends with a complete end marker. writePdfFile then
 * writes that PDF atomically, so no partial file is left on failure.
 */
#include "printing/QtPrintSurface.h"

#include "printing/FormFonts.h"

#include "common/TextFile.h"

#include <QBuffer>

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>

namespace ksrapo {

namespace {

std::unique_ptr<QPdfWriter> formPdfWriter(std::unique_ptr<QPdfWriter> writer, const QString& title)
{
    // At 1200 dpi with zero margins, device position 0,0 is the paper corner, which is where
    // PrintableArea measures from.
    writer->setResolution(1200);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
    writer->setCreator(QStringLiteral("ksrapo"));
    if (!title.isEmpty())
        writer->setTitle(title);
    return writer;
}

} // namespace

std::unique_ptr<QPdfWriter> makePdfWriter(const QString& path, const QString& title)
{
    return formPdfWriter(std::make_unique<QPdfWriter>(path), title);
}

std::unique_ptr<QPdfWriter> makePdfWriter(QIODevice* device, const QString& title)
{
    return formPdfWriter(std::make_unique<QPdfWriter>(device), title);
}

QtPrintSurface::QtPrintSurface(QPagedPaintDevice* device) : m_device(device)
{
    installFormFontSubstitutions();
}

QtPrintSurface::~QtPrintSurface()
{
    // Ends the job even when the caller never called finish. A second call does nothing.
    finish();
}

void QtPrintSurface::usePaperA4()
{
    // Once finished, paper and orientation changes are ignored, and so is a null device.
    if (!m_device || m_finished)
        return;
    // Before the first page this sets the paper of the whole job; while painting it applies
    // from the next page on. The orientation is left as the device has it.
    m_device->setPageSize(QPageSize(QPageSize::A4));
}

void QtPrintSurface::useLandscape(bool landscape)
{
    if (!m_device || m_finished)
        return;
    m_device->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool QtPrintSurface::ensureBegun()
{
    // The result of the first attempt is kept. m_begun is set before begin(), so a device that
    // refuses is not tried again on every call.
    if (m_begun)
        return !m_failed;
    if (!m_device || m_finished) {
        m_failed = true;
        return false;
    }
    m_begun = true;
    if (!m_painter.begin(m_device)) {
        m_failed = true;
        return false;
    }
    m_pages = 1;
    // The resolution is read once. After this point px and py use it instead of the 1200 default.
    m_dpiX = m_device->logicalDpiX();
    m_dpiY = m_device->logicalDpiY();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setBackgroundMode(Qt::TransparentMode);
    drawOverlay();
    return true;
}

void QtPrintSurface::drawOverlay()
{
    // m_inOverlay stops the overlay from drawing itself again if it starts a new page. Its own
    // drawing calls find the painter already begun.
    if (!m_overlay || m_inOverlay)
        return;
    m_inOverlay = true;
    const PrintFont font = this->font();
    const ColorValue colour = this->colour();
    const Mm pen = penWidth();
    m_overlay(*this);
    setFont(font);
    setColour(colour);
    setPenWidth(pen);
    m_inOverlay = false;
}

void QtPrintSurface::text(MmPoint at, const QString& text)
{
    // Unlike ContentSurface, an all-blank text is still drawn here; only an empty string is
    // skipped.
    if (text.isEmpty() || !ensureBegun())
        return;
    const QFont f = qFontFor(font());
    m_painter.setFont(f);
    m_painter.setPen(toQColor(colour()));
    const QFontMetricsF fm(f, m_device);
    const QPointF p = toDevice(at);
    // Positions are the top of the text, and drawText takes a baseline, so the ascent is added.
    const double baseline = p.y() + fm.ascent();
    if (!text.contains(kYenCode)) {
        m_painter.drawText(QPointF(p.x(), baseline), text);
        return;
    }
    // Runs of text, and between them the yen sign squeezed to half its width.
    double x = p.x();
    // For example, "12" + kYenCode + "34" draws "12", then a half-width yen, then "34". Each yen
    // advances x by half its full width.
    const QStringList parts = text.split(kYenCode);
    const double yenWidth = fm.horizontalAdvance(kYenSign);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            // Scaling is done around the baseline point, so only the yen sign is narrowed, and
            // save and restore keep the scale off the next run.
            m_painter.save();
            m_painter.translate(x, baseline);
            m_painter.scale(0.5, 1.0);
            m_painter.drawText(QPointF(0, 0), QString(kYenSign));
            m_painter.restore();
            x += yenWidth / 2;
        }
        m_painter.drawText(QPointF(x, baseline), parts[i]);
        x += fm.horizontalAdvance(parts[i]);
    }
}

void QtPrintSurface::drawShape(MmPoint a, MmPoint b, Qt::PenStyle style, bool rect)
{
    if (!ensureBegun())
        return;
    QPen pen(toQColor(colour()));
    // The width is at least one device pixel, so a very thin pen still shows. Square caps and
    // miter joins make rectangle corners fully closed.
    pen.setWidthF(std::max(1.0, px(penWidth())));
    pen.setStyle(style);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    if (rect)
        m_painter.drawRect(QRectF(toDevice(a), toDevice(b)).normalized());
    else
        m_painter.drawLine(toDevice(a), toDevice(b));
}

void QtPrintSurface::line(MmPoint from, MmPoint to) { drawShape(from, to, Qt::SolidLine, false); }
void QtPrintSurface::rectangle(MmPoint c1, MmPoint c2) { drawShape(c1, c2, Qt::SolidLine, true); }
void QtPrintSurface::dottedLine(MmPoint from, MmPoint to) { drawShape(from, to, Qt::DotLine, false); }

void QtPrintSurface::fillRectangle(MmPoint c1, MmPoint c2, ColorValue fill)
{
    if (!ensureBegun())
        return;
    m_painter.fillRect(QRectF(toDevice(c1), toDevice(c2)).normalized(), toQColor(fill));
}

void QtPrintSurface::image(MmPoint topLeft, MmSize size, const QImage& picture)
{
    if (picture.isNull() || !ensureBegun())
        return;
    const QPointF p = toDevice(topLeft);
    m_painter.drawImage(QRectF(p.x(), p.y(), px(size.width), py(size.height)), picture);
}

void QtPrintSurface::newPage()
{
    if (!ensureBegun())
        return;
    // The count goes up only when the device actually starts a new page, and only then is the
    // overlay drawn on it.
    if (m_device->newPage()) {
        ++m_pages;
        drawOverlay();
    }
}

MmSize QtPrintSurface::textExtent(const QString& text) const
{
    // Without a device, this measures with the installed fonts. Otherwise it uses font metrics for
    // the device, converted from pixels to millimetres at the device resolution.
    QPagedPaintDevice* device = m_device;
    const double dpiX = device ? device->logicalDpiX() : 1200.0;
    const double dpiY = device ? device->logicalDpiY() : 1200.0;
    return measureLines(
        [device, dpiX, dpiY](const PrintFont& f, const QString& line) {
            if (!device)
                return measureWithInstalledFonts(f, line);
            const QFontMetricsF fm(qFontFor(f), device);
            return MmSize{Mm(lineAdvance(fm, line) * kMmPerInch / dpiX),
                          Mm(fm.height() * kMmPerInch / dpiY)};
        },
        font(), text);
}

bool QtPrintSurface::finish()
{
    if (m_finished)
        return !m_failed;
    // A document with no drawing still begins the painter, so the job gets its one page.
    if (!m_begun)
        ensureBegun();  // an empty document still gives one blank page, as a print job does
    m_finished = true;
    // A painter that never became active leaves m_failed as set by ensureBegun.
    if (m_painter.isActive() && !m_painter.end())
        m_failed = true;
    return !m_failed;
}

QString printFailedText(const QString& target)
{
    return QStringLiteral("印刷できませんでした") + QLatin1Char('\n') + target;
}

QString pdfFailedText(const QString& path, const QString& error)
{
    return error.isEmpty() ? printFailedText(path) : printFailedText(path) + QLatin1Char('\n') + error;
}

RenderedDocument renderPdfDocument(const QString& title, const std::function<void(PrintSurface&)>& render)
{
    RenderedDocument result;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool rendered = false;
    {
        const std::unique_ptr<QPdfWriter> writer = makePdfWriter(&buffer, title);
        QtPrintSurface surface(writer.get());
        render(surface);
        rendered = surface.finish();
        result.pages = surface.pageCount();
    }
    // A complete PDF ends with its end-of-file marker (and a line end after it).
    if (!rendered || !buffer.data().trimmed().endsWith("%%EOF")) {
        result.pages = 0;
        result.error = QStringLiteral("PDFを作成できませんでした");
        return result;
    }
    result.pdf = buffer.data();
    return result;
}

PdfFileResult writePdfFile(const QString& path, const QString& title,
                           const std::function<void(PrintSurface&)>& render)
{
    PdfFileResult result;
    const RenderedDocument document = renderPdfDocument(title, render);
    if (!document.ok()) {
        result.error = document.error;
        return result;
    }
    result.pages = document.pages;
    // An empty error from the atomic writer means the file was written.
    result.error = writeFileAtomically(path, document.pdf);
    result.ok = result.error.isEmpty();
    if (!result.ok)
        result.pages = 0;
    return result;
}

} // namespace ksrapo
