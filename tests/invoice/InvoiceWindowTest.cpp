// The invoice window: 計算 then 次へ fills it from the closing period and shows it; the
// amounts, the totals and the rows are those of the chosen slips, Enter walks the fields,
// typing the carried-over amount recomputes the amount billed, and the CSV button asks before
// writing on the desktop; 印刷 goes through the print dialog and the receipt button opens the
// receipt filled from the invoice.
#include "InvoiceDesk.h"
#include "support/CustomerSlips.h"
#include "invoice/InvoiceForm.h"
#include "invoice/ui/ClosingPeriodPanel.h"
#include "invoice/ui/InvoiceWindow.h"
#include "platform/ui/PictureButton.h"
#include "invoice/InvoicePrint.h"
#include "printing/RecordingPrintSurface.h"
#include "printing/ui/PrintDialog.h"
#include "receipt/ui/ReceiptWindow.h"
#include "common/TextFile.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

class InvoiceWindowTest : public test::InvoiceDesk {
protected:
    // Two slips of 山田商店 in January, 計算 on the first, then 次へ: `inside` sees the open
    // invoice window, which is then closed.
    void openInvoice(const std::function<void(InvoiceWindow&)>& inside)
    {
        save("2024/01/15", "1", "りんご", "500");
        save("2024/01/20", "2", "みかん", "1000");
        calculate(QStringLiteral("240115_00000001_山田商店"));
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* w = invoiceWindow();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            inside(*w);
            ran = true;
            w->close();
        });
        commands.run(Command::HandOverToInvoice);  // 次へ
        EXPECT_TRUE(ran);
    }

    void save(const char* day, const char* number, const char* item, const char* price)
    {
        test::typeYamadaSlip(doc, day, number, price);
        doc.setText(F::Text1, 0, QStringLiteral("123-4567"));
        doc.setText(F::TextHinmei, 0, QString::fromUtf8(item));
        doc.setText(F::TextSuu, 0, QStringLiteral("2"));
        ASSERT_TRUE(files.SaveSlip(false).saved());
    }
};

void pressEnter(QWidget* w)
{
    w->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
}

// A left click on the middle of `target` as the window delivers it: to whatever widget lies
// topmost at that point (and on to its parents when that one ignores it), not to `target`
// directly.
void clickInWindow(QWidget* target)
{
    QWidget* window = target->window();
    const QPoint at = target->mapTo(window, target->rect().center());
    QWidget* hit = window->childAt(at);
    ASSERT_NE(hit, nullptr);
    const QPointF local = hit->mapFrom(window, at);
    const QPointF global = hit->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &release);
}

TEST_F(InvoiceWindowTest, NextShowsTheInvoiceOfTheChosenSlips)
{
    openInvoice([&](InvoiceWindow& window) {
        InvoiceWindow* w = &window;
        EXPECT_EQ(w->windowTitle(), InvoiceWindow::caption());
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(w->title()->text(), QStringLiteral("ご請求書"));
        // Chosen by hand, the slips of January: the month of the newest one, whatever the day.
        EXPECT_EQ(w->month()->currentText(), QStringLiteral("1月"));
        EXPECT_EQ(w->period()->text(), QString());  // no closing day, no period
        EXPECT_EQ(w->text1(3)->text(), QStringLiteral("山田商店"));
        EXPECT_EQ(w->text1(0)->text(), QStringLiteral("123-4567"));
        EXPECT_EQ(w->comboKeisyou()->currentText(), QStringLiteral("様"));
        const char* amounts[4] = {"0", "3300", "300", "3300"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w->text2(i)->text(), QString::fromLatin1(amounts[i])) << i;
        EXPECT_EQ(w->totals(0, 2)->text(), QStringLiteral("3000"));
        EXPECT_EQ(w->totals(1, 0)->text(), QStringLiteral("300"));
        EXPECT_EQ(w->totals(2, 2)->text(), QStringLiteral("3300"));

        QTableWidget* grid = w->grid();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("日付"));
        EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("2024/01/15"));
        EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("りんご"));
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("2"));  // the number as the file stores it
        EXPECT_EQ(grid->item(1, 6)->text(), QStringLiteral("2000"));

        // Enter from the honorific goes to the bottom line, from the amount billed back to
        // the title; typing the carried-over amount recomputes the amount billed.
        const struct {
            QWidget* from;
            QWidget* to;
        } steps[] = {{w->comboKeisyou(), w->text1(4)}, {w->text1(4), w->text2(0)}, {w->text2(3), w->title()},
                     {w->month(), w->text1(0)},        {w->text1(9), w->text1(10)}};
        for (const auto& step : steps) {
            pressEnter(step.from);
            EXPECT_EQ(w->focusWidget(), step.to) << step.from->objectName().toStdString();
        }
        EXPECT_TRUE(w->isVisible());
        w->text2(0)->setText(QStringLiteral("1200"));
        emit w->text2(0)->textEdited(QStringLiteral("1200"));  // as typing reports it
        EXPECT_EQ(w->text2(3)->text(), QStringLiteral("4500"));

        // CSV: asked first; No writes nothing, Yes writes the file on the desktop.
        prompter.clear();
        prompter.queue(PromptAnswer::No);
        EXPECT_TRUE(w->exportCsvCommand().isEmpty());
        ASSERT_EQ(prompter.prompts().size(), 1);
        EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("CSV出力"));
        prompter.queue(PromptAnswer::Yes);
        const QString path = w->exportCsvCommand();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(box.desktop()).absolutePath());
        EXPECT_TRUE(readCp932Lines(path).lines.contains(QStringLiteral("1200,3300,300,4500,")));
    });
}

// The receipt button beside the summary heads, clicked where it shows, opens the receipt
// filled from the invoice: blocks, honorific, amount, proviso, today's date and totals; the
// invoice window stays open behind it.
TEST_F(InvoiceWindowTest, TheReceiptButtonClickedOpensTheReceiptOfTheInvoice)
{
    doc.setText(F::Text1, 6, QStringLiteral("大阪市北区梅田1-1"));
    openInvoice([&](InvoiceWindow& w) {
        w.comboKeisyou()->setEditText(QStringLiteral("御中"));
        int opened = 0;
        for (int click = 0; click < 2; ++click) {
            QTimer::singleShot(0, [&] {
                auto* r = receiptWindow();
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(r->isVisible());
                EXPECT_EQ(r->text1(0)->text(), QStringLiteral("123-4567"));
                EXPECT_EQ(r->text1(3)->text(), QStringLiteral("山田商店"));
                EXPECT_EQ(r->text1(6)->text(), QStringLiteral("大阪市北区梅田1-1"));
                EXPECT_EQ(r->comboKeisyou()->currentText(), QStringLiteral("御中"));
                EXPECT_EQ(r->text2(0)->text(), QStringLiteral("3,300"));
                EXPECT_EQ(r->text2(1)->text(), w.month()->currentText() + QStringLiteral("締分"));
                EXPECT_EQ(r->text2(5)->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
                ++opened;
                r->close();
            });
            clickInWindow(w.receiptButton());
        }
        EXPECT_EQ(opened, 2);
        EXPECT_TRUE(w.isVisible());
    });
}

// The top bar's buttons carry their captions under the icons, light on the dark bar, and
// their tooltips; 印刷 clicked twice proposes the second PDF file in the folder of the first.
TEST_F(InvoiceWindowTest, TopBarButtonsHaveCaptionsAndThePdfGoesWhereTheLastWent)
{
    CurrentPrinter printer(kPdfPrinterEntry);
    const QString folder = box.root() + QStringLiteral("/請求書PDF");
    ASSERT_TRUE(QDir().mkpath(folder));
    openInvoice([&](InvoiceWindow& w) {
        const struct {
            PictureButton* button;
            const char* tip;
        } buttons[] = {{w.printButton(), "印刷"}, {w.csvButton(), "CSV（エクセル）出力"}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.tip);
            EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.tip));
            EXPECT_FALSE(pictureButtonCaption(b.button->index()).isEmpty());
            // The caption band under the icon, as the bar shows it: light strokes on dark.
            const QRect r = b.button->geometry();
            const QImage shown = b.button->parentWidget()->grab(r).toImage();
            const int captionTop = int(shown.height() * 0.72);
            int light = 0;
            for (int y = captionTop; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    light += qGray(shown.pixel(x, y)) > 150;
            EXPECT_GT(light, 8);
            EXPECT_LT(b.button->mapTo(&w, QPoint(0, r.height())).y(), w.pixelsPerMm() * 14.82);  // above the paper
        }

        w.setPrinter(&printer);
        QStringList proposals;
        w.setPrintHooks([&] {
            PrintCommandHooks hooks;
            hooks.showPrintDialog = [](const PrintRenderer&) { return QStringLiteral("0"); };
            hooks.askPdfPath = [&](const QString& proposed) {
                proposals << proposed;
                return folder + QStringLiteral("/%1.pdf").arg(proposals.size());
            };
            return hooks;
        });
        clickInWindow(w.printButton());
        clickInWindow(w.printButton());
        ASSERT_EQ(proposals.size(), 2);
        EXPECT_EQ(QFileInfo(proposals[0]).absolutePath(), QDir(box.desktop()).absolutePath());
        EXPECT_EQ(proposals[1], folder + QStringLiteral("/ご請求書_山田商店_2024年1月締分.pdf"));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/2.pdf")));
    });
}

TEST_F(InvoiceWindowTest, PrintsThroughThePrintDialogAndHandsOverToTheReceipt)
{
    CurrentPrinter printer(kPdfPrinterEntry);
    const QString pdf = box.root() + QStringLiteral("/invoice.pdf");
    openInvoice([&](InvoiceWindow& w) {
        w.setPrinter(&printer);
        for (const char* result : {"1", "0"}) {
            w.setPrintHooks([&] {
                PrintCommandHooks hooks;
                hooks.showPrintDialog = [&](const PrintRenderer&) { return QString::fromLatin1(result); };
                hooks.askPdfPath = [&](const QString& proposed) {
                    EXPECT_TRUE(proposed.endsWith(QStringLiteral("ご請求書_山田商店_2024年1月締分.pdf")));
                    return pdf;
                };
                return hooks;
            });
            const PrintCommandOutcome expected =
                QByteArray(result) == "1" ? PrintCommandOutcome::Cancelled : PrintCommandOutcome::Printed;
            EXPECT_EQ(w.printInvoiceCommand(), expected) << result;
            EXPECT_EQ(QFile::exists(pdf), expected == PrintCommandOutcome::Printed) << result;
        }
        EXPECT_GT(QFile(pdf).size(), 1000);

        bool receiptShown = false;
        QTimer::singleShot(0, [&] {
            auto* r = receiptWindow();
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->isVisible());
            EXPECT_EQ(r->text1(3)->text(), QStringLiteral("山田商店"));
            EXPECT_EQ(r->text2(0)->text(), QStringLiteral("3,300"));
            EXPECT_EQ(r->text2(1)->text(), w.month()->currentText() + QStringLiteral("締分"));
            receiptShown = true;
            r->close();
        });
        w.handToReceipt();
        EXPECT_TRUE(receiptShown);
        EXPECT_TRUE(w.isVisible());
    });
}

// A 月末締め invoice made after its month has ended is that month's invoice: the month list,
// the receipt's proviso, the CSV file's name and first line and the PDF's proposed name all
// name the month the closing period ends in, and the period's dates stand beside 締分 in the
// window and on every page of the print.
TEST_F(InvoiceWindowTest, AMonthEndInvoiceMadeAfterItsMonthNamesThatMonthEverywhere)
{
    // A month of 2024 other than today's, so that the invoice is made in another month.
    const int m = QDate::currentDate().month() % 12 + 1;
    const QDate first(2024, m, 1);
    const QDate last = first.addMonths(1).addDays(-1);
    const QString monthText = QString::number(m) + QStringLiteral("月");
    const auto day = [](const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")).toLatin1(); };
    save(day(first.addDays(4)).constData(), "1", "りんご", "500");
    save(day(last).constData(), "2", "みかん", "1000");
    save(day(last.addDays(1)).constData(), "3", "ぶどう", "700");  // the next month's
    calculate(QStringLiteral("%1_00000001_山田商店").arg(first.addDays(4).toString(QStringLiteral("yyMMdd"))));
    panel->comboGD()->setCurrentIndex(6);  // 月末締め
    emit panel->comboGD()->activated(6);
    ASSERT_EQ(panel->listGD()->selectedItems().size(), 2);

    const QString period = day(first) + QStringLiteral("～") + day(last);
    CurrentPrinter printer(kPdfPrinterEntry);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        InvoiceWindow* w = invoiceWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->month()->currentText(), monthText);
        EXPECT_EQ(w->period()->text(), period);
        EXPECT_LE(w->period()->sizeHint().width(), w->period()->width());  // whole, on the paper

        // The receipt: 但 <month>締分.
        QTimer::singleShot(0, [&] {
            ReceiptWindow* r = receiptWindow();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->text2(1)->text(), monthText + QStringLiteral("締分"));
            r->close();
        });
        w->handToReceipt();

        // The CSV: its name and its first line.
        prompter.queue(PromptAnswer::Yes);
        const QString csv = w->exportCsvCommand();
        EXPECT_TRUE(QFileInfo(csv).fileName().endsWith(QStringLiteral(" ご請求書 ") + monthText +
                                                        QStringLiteral("締分 山田商店.csv")))
            << csv.toStdString();
        EXPECT_EQ(readCp932Lines(csv).lines.value(0), QStringLiteral("ご請求書,") + monthText + QStringLiteral(",締分"));

        // The PDF proposed under a name of its own month and year.
        w->setPrinter(&printer);
        QString proposed;
        w->setPrintHooks([&] {
            PrintCommandHooks hooks;
            hooks.showPrintDialog = [](const PrintRenderer&) { return QStringLiteral("0"); };
            hooks.askPdfPath = [&](const QString& p) {
                proposed = p;
                return QString();  // the file dialog cancelled
            };
            return hooks;
        });
        w->printInvoiceCommand();
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("ご請求書_山田商店_2024年") + monthText + QStringLiteral("締分.pdf"));

        // A month typed over it names another period: the dates go, the name keeps no year.
        w->month()->setEditText(QStringLiteral("13月"));
        EXPECT_EQ(w->period()->text(), QString());
        EXPECT_EQ(invoiceDocumentName(invoice.form()), QStringLiteral("ご請求書_山田商店_13月締分"));
        w->month()->setEditText(monthText);
        EXPECT_EQ(w->period()->text(), period);
        ran = true;
        w->close();
    });
    commands.run(Command::HandOverToInvoice);  // 次へ
    ASSERT_TRUE(ran);

    // The print puts the period beside the month on each page, in the month's line.
    RecordingPrintSurface surface;
    PrintInvoice(surface, invoice.form(), InvoicePrintOptions{});
    QList<RecordedCall> months, periods;
    for (const RecordedCall& c : surface.calls()) {
        if (c.op == RecordedCall::Op::Text && c.text == monthText)
            months << c;
        if (c.op == RecordedCall::Op::Text && c.text == period)
            periods << c;
    }
    ASSERT_EQ(months.size(), 1);
    ASSERT_EQ(periods.size(), 1);
    EXPECT_NEAR(periods[0].y1, months[0].y1, 0.5);
    EXPECT_GT(periods[0].x1, months[0].x1 + 30);
}

} // namespace
