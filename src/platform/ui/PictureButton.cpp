/*
 * Draws and drives the picture buttons by index. Lookup functions give each index its existence,
 * tooltip, short caption and highlight group. drawIcon paints an index's icon from shared shape
 * helpers on a 32 by 32 grid, and paintButtonIcon scales that grid into a centred square and adds
 * the caption below it. PictureButton paints through paintButtonIcon, records which mouse buttons
 * went down on it, and reports a release with bit codes for the button and the modifiers.
 * HighlightMask is a mouse-transparent overlay that cover() moves over a target and paints by
 * ANDing its colour into the pixels below.
 */
#include "PictureButton.h"
#include "platform/FormColour.h"

#include "platform/Fonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ksrapo {

int mouseButtonCode(Qt::MouseButton button)
{
    // Each known button is one bit: left 1, right 2, middle 4. Any other button gives 0.
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int shiftStateCode(Qt::KeyboardModifiers m)
{
    // Modifiers are summed as bits: Shift 1, Control 2, Alt 4. Shift with Control gives 3, and no
    // modifier gives 0.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

bool pictureButtonExists(int index)
{
    // Existing indices are 0 to 31 except 18, 19 and 27 to 29, plus 33. So 26 exists, while 28, 32
    // and 34 do not.
    return (index >= 0 && index <= 31 && index != 18 && index != 19 && (index < 27 || index > 29)) || index == 33;
}

QString pictureButtonToolTip(int index)
{
    // An index without a case, existing or not, gets an empty tooltip, and the constructor then
    // falls back to the caption.
    switch (index) {
    case 0: return QStringLiteral("新規");
    case 1: return QStringLiteral("郵便振替払込取扱票　印刷");
    case 2: return QStringLiteral("記帳");
    case 3: return QStringLiteral("取引先の保存、呼び出し");
    case 4: return QStringLiteral("設定");
    case 5: return QStringLiteral("閉じる");
    case 6: return QStringLiteral("タピエ");
    case 7: return QStringLiteral("メモ帳：テキストファイル出力");
    case 8: return QStringLiteral("開く");
    case 9: return QStringLiteral("閉じる");
    case 10: return QStringLiteral("削除");
    case 11: return QStringLiteral("印刷");
    case 12: return QStringLiteral("開く");
    case 13: return QStringLiteral("伝票No取得");
    case 15: return QStringLiteral("説明書");
    case 16: return QStringLiteral("Kobaluホームページへアクセスします");
    case 17: return QStringLiteral("エクセル：CSV出力");
    case 20: return QStringLiteral("保存");
    case 21: return QStringLiteral("計算");
    case 22: return QStringLiteral("戻る");
    case 23: return QStringLiteral("次へ");
    case 30: return QStringLiteral("連続印刷開始");
    case 31: return QStringLiteral("閉じる");
    case 33: return QStringLiteral("電子インボイス（JP PINT）出力");
    default: return {};  // 14, 24, 25, 26 have none
    }
}

QString pictureButtonCaption(int index)
{
    // An empty caption leaves the whole rect to the icon in paintButtonIcon. Among existing
    // indices, 6, 13, 14 and 26 have none.
    switch (index) {
    case 0: return QStringLiteral("新規");
    case 1: return QStringLiteral("郵便振替");
    case 2: return QStringLiteral("記帳");
    case 3: return QStringLiteral("取引先");
    case 4: return QStringLiteral("設定");
    case 5: case 9: case 31: return QStringLiteral("閉じる");
    case 7: return QStringLiteral("テキスト");
    case 8: case 12: return QStringLiteral("開く");
    case 10: return QStringLiteral("削除");
    case 11: return QStringLiteral("印刷");
    case 15: return QStringLiteral("説明書");
    case 16: return QStringLiteral("ホーム");
    case 17: return QStringLiteral("CSV");
    case 20: return QStringLiteral("保存");
    case 21: return QStringLiteral("計算");
    case 22: return QStringLiteral("戻る");
    case 23: return QStringLiteral("次へ");
    case 24: return QStringLiteral("全選択");
    case 25: return QStringLiteral("繰越リセット");
    case 30: return QStringLiteral("連続印刷開始");
    case 33: return QStringLiteral("電子請求");
    default: return {};
    }
}

int highlightMaskFor(int index)
{
    // Sorts indices into highlight groups whose numbers are returned as they stand. An index in no
    // group, such as 18 or 32, gives -1.
    switch (index) {
    case 0: case 1: case 2: case 3: case 4: case 7: case 8: case 11: case 15: case 16: case 17: case 20: case 33:
        return 0;
    case 9: case 10: case 12: case 21: return 1;
    case 5: return 2;
    case 22: case 23: case 24: case 25: return 3;
    case 30: return 4;
    case 31: return 5;
    case 6: case 13: case 14: case 26: return 6;
    default: return -1;
    }
}

// ---- Icons -----------------------------------------------------------------------------------
//
// Each icon is drawn on a 32 × 32 grid scaled into its square; outlines in one dark ink,
// one accent colour per icon family (documents green, files blue, print orange, companions
// purple, help teal, closing red).

namespace {

// kInk is the outline colour that inkPen gives. The other colours fill parts of the icons.
const QColor kInk(0x2f, 0x3b, 0x35);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kGreen(0x2e, 0x9d, 0x5b);
const QColor kBlue(0x2f, 0x7c, 0xd0);
const QColor kOrange(0xe8, 0x8a, 0x1a);
const QColor kPurple(0x8e, 0x5c, 0xc7);
const QColor kTeal(0x1c, 0x9a, 0xa6);
const QColor kRed(0xd6, 0x45, 0x45);
const QColor kYellow(0xf4, 0xc4, 0x30);

// Round caps and joins keep the ends and corners of outlines rounded once the grid is scaled up.
QPen inkPen(double w = 1.6)
{
    return QPen(kInk, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A sheet of paper with a folded corner.
void sheet(QPainter& p, const QRectF& r, const QColor& fill = kPaper)
{
    QPainterPath path;
    // The fold is 30% of the width, taken along both the top and the right edge. For the 18-wide
    // sheet of index 0 it is 5.4 units.
    const double fold = r.width() * 0.3;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(fill);
    p.drawPath(path);
    // The fold triangle is drawn after the outline, with the same ink pen and a light grey fill,
    // so it lies over the sheet's corner.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xe4, 0xe8, 0xe4));
    p.drawPath(corner);
}

void textLines(QPainter& p, double x1, double x2, double y, int n, double step, const QColor& c)
{
    // Draws n horizontal lines from x1 to x2, step apart, starting at y. Index 0 draws three of
    // them at y 12, 16 and 20.
    p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < n; ++i)
        p.drawLine(QPointF(x1, y + i * step), QPointF(x2, y + i * step));
}

void plusBadge(QPainter& p, const QPointF& c, double r, const QColor& colour)
{
    // A filled disc of radius r carries a white plus whose arms reach half the radius from the
    // centre.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - r * 0.5, c.y()), QPointF(c.x() + r * 0.5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.5));
}

void folder(QPainter& p, const QColor& colour, bool open)
{
    // Drawn back to front: the darker back panel, then a sheet rising out of it, then the front
    // flap over the sheet's lower part. The flap is slanted when open and square when closed.
    QPainterPath back;
    back.moveTo(4, 9);
    back.lineTo(12, 9);
    back.lineTo(14, 12);
    back.lineTo(27, 12);
    back.lineTo(27, 26);
    back.lineTo(4, 26);
    back.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(colour.darker(115));
    p.drawPath(back);
    sheet(p, QRectF(8, 6, 15, 14));
    QPainterPath front;
    if (open) {
        front.moveTo(4, 26);
        front.lineTo(8, 16);
        front.lineTo(30, 16);
        front.lineTo(27, 26);
    } else {
        front.moveTo(4, 15);
        front.lineTo(27, 15);
        front.lineTo(27, 26);
        front.lineTo(4, 26);
    }
    front.closeSubpath();
    p.setBrush(colour);
    p.drawPath(front);
}

void printer(QPainter& p, const QColor& colour)
{
    // Drawn back to front: the paper at the top, the body in the given colour, then the output
    // sheet with three ink lines, and a small green light on the body.
    p.setPen(inkPen());
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 4, 14, 9));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(4, 11, 24, 11), 2.5, 2.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 18, 14, 10));
    textLines(p, 11.5, 20.5, 21.5, 3, 2.4, kInk);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(24.5, 14.5), 1.3, 1.3);
}

void cross(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(5, 5, 22, 22));
    p.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void arrow(QPainter& p, bool right, const QColor& colour)
{
    // A closed block arrow about 8 units thick. Pointing right, its shaft starts at x 5 and its
    // head ends at x 28; otherwise it is mirrored, with the head ending at x 4.
    QPainterPath path;
    if (right) {
        path.moveTo(5, 12);
        path.lineTo(16, 12);
        path.lineTo(16, 6);
        path.lineTo(28, 16);
        path.lineTo(16, 26);
        path.lineTo(16, 20);
        path.lineTo(5, 20);
    } else {
        path.moveTo(27, 12);
        path.lineTo(16, 12);
        path.lineTo(16, 6);
        path.lineTo(4, 16);
        path.lineTo(16, 26);
        path.lineTo(16, 20);
        path.lineTo(27, 20);
    }
    path.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(colour);
    p.drawPath(path);
}

void drawIcon(QPainter& p, int index)
{
    // Paints in the 32-unit grid that paintButtonIcon sets up. An index without a case, such as
    // 18, draws nothing. Pens, brushes and fonts set here last only until paintButtonIcon's inner
    // restore.
    switch (index) {
    case 0:  // new slip
        sheet(p, QRectF(6, 3, 18, 25));
        textLines(p, 9.5, 18, 12, 3, 4, QColor(0xb0, 0xb8, 0xb0));
        plusBadge(p, QPointF(23.5, 23.5), 6.5, kGreen);
        break;
    case 8:   // open (toolbar)
    case 12:  // open (open panel)
        folder(p, kYellow, true);
        break;
    case 20: {  // save: a tray with an arrow into it
        p.setPen(inkPen());
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 4, 14, 9));
        p.setBrush(QColor(0xdd, 0xe6, 0xf2));
        p.drawRect(QRectF(8, 17, 16, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(18, 6, 3, 5));
        break;
    }
    case 11:  // print
        printer(p, kOrange);
        break;
    case 30:  // continuous print: printer with a play mark
        printer(p, kOrange);
        {
            // The play triangle sits at the top right, overlapping the printer's paper from x 20
            // to 30.
            QPainterPath play;
            play.moveTo(20, 2);
            play.lineTo(30, 7.5);
            play.lineTo(20, 13);
            play.closeSubpath();
            p.setPen(inkPen(1.2));
            p.setBrush(kGreen);
            p.drawPath(play);
        }
        break;
    case 7:  // text export: a note pad
        p.setPen(inkPen());
        p.setBrush(QColor(0xff, 0xf6, 0xc8));
        p.drawRect(QRectF(6, 5, 20, 23));
        p.setBrush(kTeal);
        p.drawRect(QRectF(6, 3, 20, 5));
        textLines(p, 9, 23, 13, 4, 3.6, QColor(0x8a, 0x93, 0x8c));
        break;
    case 33: {  // digital invoice: a sheet with the marks of a markup file
        p.setPen(inkPen());
        p.setBrush(kPaper);
        p.drawRect(QRectF(5, 4, 22, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(kTeal);
        p.drawRect(QRectF(5.8, 4.8, 20.4, 5));
        p.setPen(QPen(kTeal, 2.0));
        p.drawPolyline(QPolygonF{QPointF(13, 13.5), QPointF(9, 18), QPointF(13, 22.5)});
        p.drawPolyline(QPolygonF{QPointF(19, 13.5), QPointF(23, 18), QPointF(19, 22.5)});
        break;
    }
    case 17: {  // CSV export: a green sheet with a grid
        p.setPen(inkPen());
        p.setBrush(kPaper);
        p.drawRect(QRectF(4, 5, 24, 22));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawRect(QRectF(4.8, 5.8, 22.4, 5));
        p.setPen(QPen(QColor(0x6d, 0xa3, 0x7e), 1.0));
        // The grid has two column lines and three row lines below the green header band.
        for (double x : {12.0, 20.0})
            p.drawLine(QPointF(x, 11), QPointF(x, 27));
        for (double y : {15.5, 20.0, 24.0})
            p.drawLine(QPointF(4.8, y), QPointF(27.2, y));
        break;
    }
    case 3: {  // customer to the address book: a card with a person
        p.setPen(inkPen());
        p.setBrush(QColor(0xf1, 0xea, 0xfa));
        p.drawRoundedRect(QRectF(3, 7, 26, 19), 2.5, 2.5);
        p.setBrush(kPurple);
        p.drawEllipse(QPointF(11, 14), 3.2, 3.2);
        QPainterPath body;
        body.moveTo(5.5, 23.5);
        // The curve rises from both shoulders and closes along the bottom, giving a half-round
        // body under the head.
        body.cubicTo(6.5, 17.5, 15.5, 17.5, 16.5, 23.5);
        body.closeSubpath();
        p.drawPath(body);
        textLines(p, 19.5, 26, 12.5, 3, 3.6, kInk);
        break;
    }
    case 2: {  // bookkeeping: a ledger with a pen
        p.setPen(inkPen());
        p.setBrush(kPurple);
        p.drawRoundedRect(QRectF(5, 4, 18, 24), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 8, 11, 6));
        p.setPen(QPen(kInk, 3.2, Qt::SolidLine, Qt::RoundCap));
        // A thick ink stroke with a thinner yellow one drawn over it, slightly shorter, forms the
        // pen with an ink outline.
        p.drawLine(QPointF(28, 11), QPointF(17, 26));
        p.setPen(QPen(kYellow, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(28, 11), QPointF(17.8, 25));
        break;
    }
    case 1: {  // postal transfer form: a slip with the postal mark
        p.setPen(inkPen());
        p.setBrush(QColor(0xe3, 0xf1, 0xfb));
        p.drawRect(QRectF(3, 8, 26, 17));
        // Flat caps keep the red bars square-ended, unlike the rounded ink lines.
        p.setPen(QPen(kRed, 2.2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(7, 12.5), QPointF(15, 12.5));
        p.drawLine(QPointF(7, 15.5), QPointF(15, 15.5));
        p.drawLine(QPointF(11, 15.5), QPointF(11, 22));
        textLines(p, 18, 26, 13, 3, 3.5, kInk);
        break;
    }
    case 16: {  // home page: a globe
        p.setPen(inkPen());
        p.setBrush(QColor(0xd8, 0xee, 0xf6));
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kTeal, 1.4));
        p.drawEllipse(QRectF(10, 4, 12, 24));
        p.drawLine(QPointF(16, 4), QPointF(16, 28));
        p.drawLine(QPointF(4, 16), QPointF(28, 16));
        p.drawLine(QPointF(6, 10), QPointF(26, 10));
        p.drawLine(QPointF(6, 22), QPointF(26, 22));
        p.setPen(inkPen());
        // The outer circle is drawn once more in ink, so its outline lies over the teal meridian
        // and parallels.
        p.drawEllipse(QRectF(4, 4, 24, 24));
        break;
    }
    case 15: {  // manual: a book with a question mark
        p.setPen(inkPen());
        p.setBrush(kTeal);
        p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
        p.setBrush(kPaper);
        p.drawRect(QRectF(9, 3, 17, 22));
        p.setPen(QPen(kTeal, 2.4, Qt::SolidLine, Qt::RoundCap));
        QPainterPath q;
        q.moveTo(14, 10);
        q.cubicTo(14, 5.5, 22, 5.5, 22, 10);
        q.cubicTo(22, 13, 18, 13, 18, 16.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(q);
        p.setPen(Qt::NoPen);
        p.setBrush(kTeal);
        p.drawEllipse(QPointF(18, 20.5), 1.5, 1.5);
        break;
    }
    case 4: {  // settings: a gear
        QPainterPath gear;
        const QPointF c(16, 16);
        const int teeth = 8;
        // Sixteen steps alternate between tips at radius 13 and gaps at radius 10. Each step is
        // 22.5 degrees, and each flat spans 11.25 degrees on either side of it, so the flats meet
        // edge to edge and form eight teeth.
        for (int i = 0; i < teeth * 2; ++i) {
            const double a = i * 3.14159265 / teeth;
            const double r1 = (i % 2 == 0) ? 13 : 10;
            const double da = 3.14159265 / teeth * 0.5;
            const QPointF p1(c.x() + r1 * std::cos(a - da), c.y() + r1 * std::sin(a - da));
            const QPointF p2(c.x() + r1 * std::cos(a + da), c.y() + r1 * std::sin(a + da));
            if (i == 0)
                gear.moveTo(p1);
            else
                gear.lineTo(p1);
            gear.lineTo(p2);
        }
        gear.closeSubpath();
        QPainterPath hole;
        hole.addEllipse(c, 4.2, 4.2);
        p.setPen(inkPen());
        p.setBrush(QColor(0x7d, 0x8a, 0x84));
        // Subtracting the circle leaves a real hole through which the background shows, not a
        // painted disc.
        p.drawPath(gear.subtracted(hole));
        break;
    }
    case 5:
    case 9:
    case 31:  // close
        cross(p);
        break;
    case 10: {  // delete: a waste bin
        p.setPen(inkPen());
        p.setBrush(QColor(0xf3, 0xd6, 0xd6));
        QPainterPath bin;
        bin.moveTo(8, 10);
        bin.lineTo(24, 10);
        bin.lineTo(22.5, 28);
        bin.lineTo(9.5, 28);
        bin.closeSubpath();
        p.drawPath(bin);
        p.setBrush(kRed);
        p.drawRoundedRect(QRectF(5, 6, 22, 4), 1.5, 1.5);
        p.drawRect(QRectF(13, 3.5, 6, 2.5));
        p.setPen(QPen(kRed.darker(120), 1.4, Qt::SolidLine, Qt::RoundCap));
        // Three vertical lines mark the bin's front, from y 13.5 to 25.
        for (double x : {12.5, 16.0, 19.5})
            p.drawLine(QPointF(x, 13.5), QPointF(x, 25));
        break;
    }
    case 21: {  // consolidated invoice: a calculator
        p.setPen(inkPen());
        p.setBrush(QColor(0x55, 0x63, 0x5c));
        p.drawRoundedRect(QRectF(7, 3, 18, 26), 2.5, 2.5);
        p.setBrush(QColor(0xd8, 0xf0, 0xd8));
        p.drawRect(QRectF(10, 6, 12, 5));
        p.setPen(Qt::NoPen);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                // Only the bottom-right key is orange. Keys step 4.3 across and 4.6 down, so the
                // last key spans x 18.6 to 21.8 and y 23.2 to 26.4.
                p.setBrush(r == 2 && c == 2 ? kOrange : kPaper);
                p.drawRoundedRect(QRectF(10 + c * 4.3, 14 + r * 4.6, 3.2, 3.2), 0.8, 0.8);
            }
        break;
    }
    case 22:  // back
        arrow(p, false, kBlue);
        break;
    case 23:  // next
        arrow(p, true, kGreen);
        break;
    case 24: {  // select every slip: a list with ticks
        p.setPen(inkPen());
        p.setBrush(kPaper);
        p.drawRect(QRectF(5, 4, 22, 24));
        for (int i = 0; i < 3; ++i) {
            // The rows sit at y 10, 16.5 and 23. Each has a tick on the left and a line from x 16
            // to 24.
            const double y = 10 + i * 6.5;
            p.setPen(QPen(kGreen, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tick;
            tick.moveTo(8, y);
            tick.lineTo(10, y + 2);
            tick.lineTo(13.5, y - 2);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16, y), QPointF(24, y));
        }
        break;
    }
    case 25: {  // reset the carried-over amount: a circular arrow
        p.setPen(QPen(kBlue, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree. The arc starts at 60 degrees and runs 280 degrees
        // counter-clockwise, leaving an 80-degree gap on the right, with the head placed near the
        // arc's start at the upper right.
        p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(22, 3);
        head.lineTo(24, 11);
        head.lineTo(16, 9);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(head);
        break;
    }
    case 6: {  // postal-code search: the postal mark under a magnifier
        p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(4, 7), QPointF(16, 7));
        p.drawLine(QPointF(4, 11.5), QPointF(16, 11.5));
        p.drawLine(QPointF(10, 11.5), QPointF(10, 21));
        p.setPen(QPen(kInk, 2.2));
        // An alpha of 160 makes the lens half-transparent, so the mark behind it still shows
        // through.
        p.setBrush(QColor(255, 255, 255, 160));
        p.drawEllipse(QRectF(13, 12, 11, 11));
        p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22.5, 21.5), QPointF(28, 27));
        break;
    }
    case 13: {  // next slip number: "No" with a plus
        p.setPen(inkPen());
        p.setBrush(QColor(0xe6, 0xf2, 0xea));
        p.drawRoundedRect(QRectF(1.5, 4, 29, 24), 3, 3);
        QFont f = fonts::formFont(fonts::msPGothic(), 9, true);
        // The pixel size is set after formFont so the text is measured in grid units and scales
        // with the icon, 17 units high here.
        f.setPixelSize(17);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(1.5, 4, 22, 24), Qt::AlignCenter, QStringLiteral("No"));
        plusBadge(p, QPointF(25, 9), 5.5, kGreen);
        break;
    }
    case 14: {  // today: a calendar leaf
        p.setPen(inkPen());
        p.setBrush(kPaper);
        p.drawRoundedRect(QRectF(4, 6, 24, 22), 2.5, 2.5);
        p.setBrush(kRed);
        // The red band is drawn over the top of the leaf, and the two ring lines from y 3.5 to 8.5
        // cross it.
        p.drawRect(QRectF(4, 6, 24, 6));
        p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 3.5), QPointF(10, 8.5));
        p.drawLine(QPointF(22, 3.5), QPointF(22, 8.5));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawEllipse(QPointF(16, 20), 4.0, 4.0);
        break;
    }
    case 26: {  // receipt: a slip with the mark 領
        sheet(p, QRectF(6, 3, 20, 26), QColor(0xff, 0xfb, 0xee));
        QFont f = fonts::formFont(fonts::msMincho(), 9, true);
        // Like the No icon, the pixel size is in grid units, so the character scales with the
        // icon.
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(kRed);
        p.drawText(QRectF(6, 8, 17, 17), Qt::AlignCenter, QStringLiteral("領"));
        break;
    }
    default:
        break;
    }
}

} // namespace

void paintButtonIcon(QPainter& p, int index, const QRectF& rect, bool withCaption, bool enabled,
                     const QColor& captionColour)
{
    // The outer save and restore return the caller's painter as it was, render hints and font
    // included.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QRectF iconArea = rect;
    const QString caption = withCaption ? pictureButtonCaption(index) : QString();
    double captionHeight = 0;
    if (!caption.isEmpty()) {
        // The caption band is 26% of the height, but never less than 12 pixels. In the
        // 62-pixel-high rect of a captioned button, the band is 16.12 and the icon area 45.88.
        captionHeight = std::max(12.0, rect.height() * 0.26);
        iconArea.setBottom(rect.bottom() - captionHeight);
    }
    // The icon square is the largest one centred in the icon area. Continuing the example, side is
    // min(50, 45.88) = 45.88, so the 32-unit grid is scaled by about 1.43.
    const double side = std::min(iconArea.width(), iconArea.height());
    const QRectF square(iconArea.center().x() - side / 2, iconArea.center().y() - side / 2, side, side);
    p.save();
    p.translate(square.topLeft());
    p.scale(side / 32.0, side / 32.0);
    // Disabled icons are drawn at 35% opacity. The inner restore ends this, and the transform,
    // before the caption is drawn.
    if (!enabled)
        p.setOpacity(0.35);
    drawIcon(p, index);
    p.restore();
    if (!caption.isEmpty()) {
        QFont f = fonts::formFont(fonts::msPGothic(), 8);
        // The text is 82% of the band in pixels: int(16.12 × 0.82) gives 13.
        f.setPixelSize(int(captionHeight * 0.82));
        p.setFont(f);
        // Grey when disabled. Otherwise the caption colour is used if it is valid, and the ink if
        // it is not.
        p.setPen(!enabled ? QColor(0x9a, 0xa0, 0x9c) : captionColour.isValid() ? captionColour : kInk);
        // The caption is centred in a box that reaches 6 pixels beyond rect on each side, so a
        // caption wider than rect stays centred on it.
        p.drawText(QRectF(rect.left() - 6, rect.bottom() - captionHeight, rect.width() + 12, captionHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter, caption);
    }
    p.restore();
}

// ---- PictureButton -----------------------------------------------------------------------------

PictureButton::PictureButton(int index, bool withCaption, QWidget* parent)
    : QWidget(parent), m_index(index), m_withCaption(withCaption)
{
    // The object name carries the index. Index 20 gives Image1_20.
    setObjectName(QStringLiteral("Image1_%1").arg(index));
    // Mouse tracking makes mouseMoveEvent, and so hovered, arrive even while no button is held.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    const QString tip = pictureButtonToolTip(index);
    if (!tip.isEmpty())
        setToolTip(tip);
    // With no tooltip the caption becomes the accessible name. Index 14 has neither, so its
    // accessible name is empty.
    setAccessibleName(tip.isEmpty() ? pictureButtonCaption(index) : tip);
}

QSize PictureButton::sizeHint() const
{
    // A captioned button is 54 by 66 pixels, which leaves 50 by 62 inside paintEvent's 2-pixel
    // margin. An icon-only button is 20 by 20, which leaves 16 by 16.
    return m_withCaption ? QSize(54, 66) : QSize(20, 20);
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A 2-pixel margin on every side keeps the icon clear of the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    paintButtonIcon(p, m_index, r, m_withCaption, isEnabled(), m_captionColour);
}

void PictureButton::mousePressEvent(QMouseEvent* e)
{
    // m_pressed collects, as flags, the buttons pressed on this widget. Accepting the press makes
    // Qt send the matching release here, even if the pointer has moved off.
    m_pressed |= e->button();
    e->accept();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* e)
{
    // A release with no recorded press is ignored and passes on to the parent. So released fires
    // only for presses that began on this button, wherever the pointer is when it comes up.
    if (!(m_pressed & e->button())) {
        e->ignore();
        return;
    }
    // The flag is cleared before emitting, so a second release of the same button is ignored.
    m_pressed &= ~e->button();
    e->accept();
    // A right click with Control held emits (index, 2, 2). A left click with Shift and Alt emits
    // (index, 1, 5).
    emit released(m_index, mouseButtonCode(e->button()), shiftStateCode(e->modifiers()));
}

void PictureButton::mouseMoveEvent(QMouseEvent* e)
{
    // hovered is emitted on every move as well as on entering, so listeners receive it again and
    // again while the pointer stays over the button.
    emit hovered(m_index);
    e->accept();
}

void PictureButton::enterEvent(QEnterEvent*)
{
    emit hovered(m_index);
}

// ---- HighlightMask -----------------------------------------------------------------------------

HighlightMask::HighlightMask(int k, int colour, bool dashedBorder, QWidget* container)
    : QWidget(container),
      m_k(k),
      m_colour(toQColor(colour)),
      m_dashed(dashedBorder)
{
    setObjectName(QStringLiteral("ShapeCMask_%1").arg(k));
    // Transparent for mouse events, so the button under the mask still receives its presses, moves
    // and hovers.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    // Hidden until cover() places it over a target.
    hide();
}

void HighlightMask::cover(QWidget* target)
{
    // With no target, or no container to map into, the mask stays where it was, visible or not.
    if (!target || !parentWidget())
        return;
    // Mapping the target's origin into the container lets the target sit inside nested child
    // widgets.
    const QPoint topLeft = target->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(topLeft, target->size()));
    show();
    // Raised so it paints above the target and the target's siblings.
    raise();
}

void HighlightMask::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Mask pen: every pixel under the shape is ANDed with the fill colour.
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    // ANDing keeps only the colour's bits of what lies below. White turns into the colour, and
    // black stays black.
    p.fillRect(rect(), m_colour);
    if (m_dashed) {
        // Normal blending again, so the dashed border draws in its own colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPen pen(QColor(0x60, 0x60, 0x40), 1, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Shrunk by one pixel so the right and bottom dashes fall inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace ksrapo
