#pragma once
// A PrintSurface that paints with QPainter on a paged device: a QPrinter (a CUPS printer, or
// the printer of the print preview) or a QPdfWriter.
//
// Millimetres are converted to device pixels by the device's resolution; positions are
// measured from the device's drawing origin (the printable area of a printer, the paper
// corner of a PDF made by makePdfWriter). The painter is begun on the first drawing call, so
// that the paper set by usePaperA4 applies to the first page; finish() ends the document.
//
// Texts are drawn in the installed stand-ins of the form faces (FormFonts.h), "\" as a
// half-width yen sign (see PrintSurface.h).
#include "printing/PrintSurface.h"

#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QPagedPaintDevice;
class QPdfWriter;

namespace ksrapo {

class QtPrintSurface : public PrintSurface {
public:
    explicit QtPrintSurface(QPagedPaintDevice* device);
    ~QtPrintSurface() override;

    void usePaperA4() override;
    void useLandscape(bool landscape) override;
    void text(MmPoint at, const QString& text) override;
    void line(MmPoint from, MmPoint to) override;
    void rectangle(MmPoint corner1, MmPoint corner2) override;
    void dottedLine(MmPoint from, MmPoint to) override;
    void fillRectangle(MmPoint corner1, MmPoint corner2, ColorValue colour) override;
    void image(MmPoint topLeft, MmSize size, const QImage& picture) override;
    void newPage() override;
    MmSize textExtent(const QString& text) const override;

    // Ends the document (the print job). Returns false when the device could not be opened
    // for painting (for example a PDF file in a folder that cannot be written) or failed.
    bool finish();
    // False once the device refused to start painting.
    bool ok() const { return !m_failed; }
    int pageCount() const { return m_pages; }

    // Drawn at the start of every page, beneath the document (the preview's printable area);
    // the surface's font, colour and pen are as the document left them and are put back.
    void setPageOverlay(std::function<void(PrintSurface&)> overlay) { m_overlay = std::move(overlay); }

private:
    bool ensureBegun();
    double px(Mm mm) const { return mm.value() * m_dpiX / kMmPerInch; }
    double py(Mm mm) const { return mm.value() * m_dpiY / kMmPerInch; }
    QPointF toDevice(MmPoint p) const { return {px(p.x), py(p.y)}; }
    void drawShape(MmPoint a, MmPoint b, Qt::PenStyle style, bool rect);
    void drawOverlay();

    QPagedPaintDevice* m_device;
    QPainter m_painter;
    double m_dpiX = 1200;
    double m_dpiY = 1200;
    bool m_begun = false;
    bool m_finished = false;
    bool m_failed = false;
    int m_pages = 0;
    std::function<void(PrintSurface&)> m_overlay;
    bool m_inOverlay = false;
};

// A PDF writer for the forms: A4 portrait, 1200 dpi, no margins (positions from the paper
// corner), titled with the given title.
std::unique_ptr<QPdfWriter> makePdfWriter(const QString& path, const QString& title = {});
// The same writer into a device (a buffer), for a PDF that is written as a whole afterwards.
std::unique_ptr<QPdfWriter> makePdfWriter(QIODevice* device, const QString& title = {});

// A print into a PDF file. The PDF is made in memory and then written through the atomic
// writer (a temporary file beside path, every write checked, synced, renamed over path), so
// that a full disk or a refused folder leaves an older file of that name as it was and never
// a file cut short: the painter itself does not learn of a failed write.
struct PdfFileResult {
    bool ok = false;
    int pages = 0;
    QString error;  // why no file was written (the disk-full message for a failed write)
};
PdfFileResult writePdfFile(const QString& path, const QString& title,
                           const std::function<void(PrintSurface&)>& render);

// The same PDF in memory (what a printer queue is given); error is set when it could not be made.
struct RenderedDocument {
    QByteArray pdf;
    int pages = 0;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
RenderedDocument renderPdfDocument(const QString& title, const std::function<void(PrintSurface&)>& render);

// The message of a print job that could not be done (target: the printer or the PDF file).
QString printFailedText(const QString& target);
// The same for a PDF file, with the reason (the disk-full message, for example).
QString pdfFailedText(const QString& path, const QString& error);

} // namespace ksrapo
