#pragma once
// The printable area of a printer against what a document draws: the document is placed on
// the paper by the paper's corner (as in its PDF), and a printer cannot reach the margins of
// the paper, so what is drawn there is lost on paper. This finds what a document draws outside
// the printable area, the shift that would bring it inside, and the warning before the print.
#include "printing/PrintSpooler.h"
#include "printing/PrintSurface.h"
#include "slip/SlipDocument.h"

#include <QList>
#include <functional>

namespace ksrapo {

// What one page of a document covers, in millimetres from the paper corner.
struct PageContent {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    bool landscape = false;
};

// The pages of a document as the renderer draws them (texts with their extent in the installed
// fonts; blank texts and white boxes cover nothing).
QList<PageContent> documentContent(const std::function<void(PrintSurface&)>& render);

// What lies outside the printable area: how far, in millimetres, past each edge (0 when
// inside), and the shift of the whole document that brings it inside (dx to the right, dy
// down), when one does.
struct AreaCut {
    double left = 0, top = 0, right = 0, bottom = 0;
    double dx = 0, dy = 0;
    bool fixable = true;
    bool cuts() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
};
// A4 paper; a landscape page takes the larger margin of the two edges it may be turned to.
AreaCut checkPrintableArea(const QList<PageContent>& pages, const PrinterMargins& margins);

// The warning before the print: where the document runs past the printable area and, through
// offsetAdvice (given the shift dx, dy in millimetres on paper), which setting to change; ends
// with the question whether to print all the same.
QString printableAreaWarning(const AreaCut& cut, const PrinterMargins& margins, const QString& advice);

// The advice of a slip: the print offsets of the settings (印刷位置調節) that move the slip by
// dx, dy millimetres on paper (the offsets of the third-sheet layout move it by two thirds).
std::function<QString(double dx, double dy)> slipOffsetAdvice(const SlipDocument& slip, const SlipSettings& settings);

// Draws the printable area (a thin grey dotted outline) on a page of the preview.
void drawPrintableArea(PrintSurface& surface, const PrinterMargins& margins, bool landscape = false);

} // namespace ksrapo
