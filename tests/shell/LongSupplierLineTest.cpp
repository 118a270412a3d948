// A supplier line longer than its box shows whole, drawn smaller, in the slip page, the
// invoice window and the receipt window, as the print writes it whole; a line that fits keeps
// the size of its field.
#include "invoice/ui/InvoiceWindow.h"
#include "platform/ui/PictureButton.h"
#include "receipt/ui/ReceiptWindow.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "StartedWindow.h"
#include "support/CustomerSlips.h"
#include "PressButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

using LongSupplierLine = test::StartedWindow;

const QString kAddress = QStringLiteral("大阪府大阪市北区梅田1丁目1番1号 梅田第一ビル12階");
const QString kPostal = QStringLiteral("〒530-0001");

// Whether the box shows its whole text: with the cursor at the end, the first character is
// still in view at the left edge, and the end lies inside the box.
void expectWhole(QLineEdit* e, const char* where)
{
    SCOPED_TRACE(where);
    ASSERT_FALSE(e->text().isEmpty());
    e->setCursorPosition(int(e->text().size()));
    e->repaint();
    const QRect inside = e->contentsRect().marginsRemoved(e->textMargins());
    EXPECT_EQ(e->cursorPositionAt(QPoint(inside.right() - 1, inside.center().y())), e->text().size());
    EXPECT_EQ(e->cursorPositionAt(QPoint(inside.left() + 1, inside.center().y())), 0);
    e->setCursorPosition(0);
}

TEST_F(LongSupplierLine, ShowsWholeInTheSlipPageTheInvoiceAndTheReceipt)
{
    // Typed into the slip page's second supplier line.
    auto* line = qobject_cast<QLineEdit*>(form.page()->fieldWidget(F::Text1, 6));
    auto* postal = qobject_cast<QLineEdit*>(form.page()->fieldWidget(F::Text1, 5));
    ASSERT_TRUE(line && postal);
    const double points = line->font().pointSizeF();
    line->setFocus();
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, kAddress);
    QApplication::sendEvent(line, &typed);
    ASSERT_EQ(doc.text(F::Text1, 6), kAddress);
    expectWhole(line, "slip page");
    EXPECT_LT(line->font().pointSizeF(), points);
    doc.setText(F::Text1, 5, kPostal);
    EXPECT_EQ(postal->font().pointSizeF(), points);
    // Shortened, it returns to the field's size.
    doc.setText(F::Text1, 6, QStringLiteral("梅田1-1"));
    EXPECT_EQ(line->font().pointSizeF(), points);
    doc.setText(F::Text1, 6, kAddress);
    expectWhole(line, "slip page, set by the program");

    // Two slips of the customer, 計算, 次へ, then the receipt button.
    for (const char* day : {"2024/01/15", "2024/01/20"}) {
        test::typeSlip(doc, {.day = day, .quantity = "1", .price = "1000"});
        ASSERT_TRUE(form.slipFiles().SaveSlip(false).saved());
    }
    pressButton(form, Command::ShowOpenPanel);
    ASSERT_TRUE(form.slipFiles().list().selectName(form.slipFiles().list().names().value(0)));
    pressButton(form, Command::GatherCustomerSlips);
    ASSERT_TRUE(form.closingPanel()->isVisible());
    int seen = 0;
    QTimer::singleShot(0, [&] {
        auto* w = form.findChild<InvoiceWindow*>(QStringLiteral("Form2"));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->text1(6)->text(), kAddress);
        expectWhole(w->text1(6), "invoice");
        EXPECT_EQ(w->text1(5)->font().pointSizeF(), 9.0);
        ++seen;
        QTimer::singleShot(0, [&] {
            auto* r = form.findChild<ReceiptWindow*>(QStringLiteral("Form3"));
            ASSERT_NE(r, nullptr);
            ASSERT_EQ(r->text1(6)->text(), kAddress);
            expectWhole(r->text1(6), "receipt");
            ++seen;
            r->close();
        });
        w->handToReceipt();
        w->close();
    });
    pressButton(form, Command::HandOverToInvoice);
    EXPECT_EQ(seen, 2);
}

} // namespace
