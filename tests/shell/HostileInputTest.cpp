// The window among odd files and odd messages: a draft that is empty, damaged, oversized or
// not a file at all; a symbolic link in the draft's place; companion texts in full-width
// digits, and a flood of them while a question is open.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "exchange/ExchangeFiles.h"
#include "platform/ChannelName.h"
#include "platform/CompanionChannel.h"
#include "platform/Prompter.h"
#include "shell/Form1.h"
#include "support/ProgramWindow.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/UnsavedSlip.h"
#include "support/RawSenders.h"
#include "support/TestSupport.h"
#include "StartedWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include "support/WindowInput.h"

using namespace ksrapo;
using F = SlipField;
using ksrapo::test::readAll;
using ksrapo::test::writeAll;

using ksrapo::test::waitFor;

namespace {


// The names in the data folder that the draft was set aside under.
QStringList keptDrafts(const QString& dataFolder)
{
    return QDir(dataFolder).entryList({kDraftFileName + QStringLiteral(".*")},
                                      QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// ---- A draft that cannot be restored ---------------------------------------------------------------

enum class DraftKind { Empty, Garbage, CutShort, Oversized, LinkOut, Fifo };

struct DraftCase {
    const char* name;
    DraftKind kind;
};

TEST(HostileDraft, ADraftThatCannotBeReadIsSaidSoAndKeptAsideWithoutTheRestoreQuestion)
{
    const DraftCase cases[] = {
        {"empty", DraftKind::Empty},
        {"garbage", DraftKind::Garbage},
        {"a slip file cut short", DraftKind::CutShort},
        {"larger than any slip file", DraftKind::Oversized},
        {"a link to a slip elsewhere", DraftKind::LinkOut},
        {"a FIFO", DraftKind::Fifo},
    };
    for (const DraftCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::Sandbox box;
        ASSERT_TRUE(QDir().mkpath(box.dataFolder()));
        const QString draft = UnsavedSlip::draftPathIn(box.dataFolder());
        const QString outside = box.root() + QStringLiteral("/elsewhere");
        QByteArray bytes;
        switch (c.kind) {
        case DraftKind::Empty: break;
        case DraftKind::Garbage: bytes = QByteArray("\x00\xff garbage\r\n\x81", 13); break;
        case DraftKind::CutShort: bytes = test::cp932File({kSlipFileTag, QStringLiteral(">10"), QStringLiteral(">8")}); break;
        case DraftKind::Oversized:
            bytes = test::cp932File({kSlipFileTag}) + QByteArray(kMaxTextFileBytes + 10, 'x');
            break;
        case DraftKind::LinkOut:
        case DraftKind::Fifo: break;
        }
        if (c.kind == DraftKind::LinkOut) {
            // A whole slip, but somewhere else: the link is not followed.
            ScriptedPrompter quiet;
            SlipDocument slip(&quiet);
            slip.setText(F::Text1, 3, QStringLiteral("よそ商店"));
            ASSERT_TRUE(writeCp932Lines(outside, slipFileText(slip).lines).ok);
            bytes = readAll(outside);
            ASSERT_TRUE(QFile::link(outside, draft));
        } else if (c.kind == DraftKind::Fifo) {
            ASSERT_TRUE(test::makeFifo(draft));
        } else {
            ASSERT_TRUE(writeAll(draft, bytes));
        }

        test::StartedSession session;
        const QList<Prompt> prompts = session.prompter.prompts();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts.first().text.startsWith(QStringLiteral("前回の下書きを読み込めませんでした。")))
            << prompts.first().text.toStdString();
        EXPECT_FALSE(prompts.first().text.contains(QStringLiteral("ファイル読込エラー")));
        EXPECT_TRUE(session.doc.text(F::Text1, 3).isEmpty());
        EXPECT_FALSE(session.form.unsavedSlip().isChanged());

        // Kept beside under a dated name, never deleted; the draft's own name is free.
        EXPECT_FALSE(QFileInfo::exists(draft) || QFileInfo(draft).isSymLink());
        const QStringList kept = keptDrafts(box.dataFolder());
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept.first().startsWith(kDraftFileName + QLatin1Char('.') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
        EXPECT_TRUE(prompts.first().text.contains(kept.first()));
        const QString keptPath = QDir(box.dataFolder()).filePath(kept.first());
        if (c.kind == DraftKind::LinkOut) {
            EXPECT_TRUE(QFileInfo(keptPath).isSymLink());
            EXPECT_EQ(readAll(outside), bytes);
        } else if (c.kind != DraftKind::Fifo) {
            EXPECT_EQ(readAll(keptPath), bytes);
        }

        // The next start finds no draft and asks nothing.
        session.form.unsavedSlip().markClean();
        test::StartedSession next;
        EXPECT_TRUE(next.prompter.prompts().isEmpty());
    }
}

TEST(HostileDraft, TheDraftReplacesALinkOfItsNameWithAFileOfItsOwn)
{
    test::Sandbox box;
    test::StartedSession session;
    const QString draft = UnsavedSlip::draftPathIn(box.dataFolder());
    const QString outside = box.root() + QStringLiteral("/notes.txt");
    ASSERT_TRUE(writeAll(outside, "the user's notes\n"));
    ASSERT_TRUE(QFile::link(outside, draft));

    session.doc.setText(F::Text1, 3, QStringLiteral("山田商店"));
    ASSERT_TRUE(session.form.unsavedSlip().writeDraftNow());
    EXPECT_TRUE(session.prompter.prompts().isEmpty());
    const QFileInfo info(draft);
    EXPECT_FALSE(info.isSymLink());
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(readAll(outside), QByteArray("the user's notes\n"));
    ScriptedPrompter quiet;
    SlipDocument back(&quiet);
    ASSERT_TRUE(readSlipFile(back, draft).ok());
    EXPECT_EQ(back.text(F::Text1, 3), QStringLiteral("山田商店"));
}

// ---- Companion texts ------------------------------------------------------------------------------

class CompanionTexts : public ::testing::Test {
protected:
    CompanionTexts()
    {
        // The postal-code search's result, which Shift+F9 takes over into the customer block.
        QDir().mkpath(box.dataFolder());
        EXPECT_TRUE(writeCp932Lines(QDir(box.dataFolder()).filePath(exchange::kPostalResultFile),
                                    {QStringLiteral("100-0001"), QStringLiteral("東京都千代田区")})
                        .ok);
        form.connectCompanionChannel(&channel);
        form.runStartup();
        EXPECT_TRUE(channel.listen(caption));
        form.show();
        QApplication::processEvents();
    }
    ~CompanionTexts() override { form.shutDown(); }

    const QString caption = QStringLiteral("テスト窓[Kobaluアプリ]");
    test::Sandbox box;
    CompanionChannel channel;
    ScriptedPrompter prompter;
    SlipDocument doc{&prompter};
    StartupContext ctx{{}, &doc};
    test::ProgramWindow form{ctx};
};

TEST_F(CompanionTexts, OnlyAsciiDigitsNameAKey)
{
    for (const QString& text : {QStringLiteral("１２０_１"), QStringLiteral("120_１"), QStringLiteral("１２０_1")}) {
        form.ReceiveCompanionText(text);
        EXPECT_TRUE(doc.text(F::Text1, 0).isEmpty()) << text.toStdString();
    }
    form.ReceiveCompanionText(QStringLiteral("120_1"));
    EXPECT_EQ(doc.text(F::Text1, 0), QStringLiteral("100-0001"));
}

TEST_F(CompanionTexts, TextsThatComeWhileAQuestionIsOpenWaitForIt)
{
    test::RawSenders senders(localChannelName(caption));
    int duringQuestion = -1;
    QString postalDuringQuestion = QStringLiteral("unset");
    // A question the user has open (a message box of the program) while companions send.
    QMessageBox question(QMessageBox::Question, QStringLiteral("ラポタ"), QStringLiteral("保存しますか？"),
                         QMessageBox::Yes | QMessageBox::No, &form);
    QTimer::singleShot(0, &form, [&] {
        senders.start("120_1", 200);
        // Until every message is sent and a while longer, for the window to read them all.
        QElapsedTimer t;
        t.start();
        while (!senders.done() && t.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        t.restart();
        while (t.elapsed() < 500)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        duringQuestion = senders.answered();
        postalDuringQuestion = doc.text(F::Text1, 0);
        question.done(QMessageBox::No);
    });
    question.exec();
    senders.join();
    EXPECT_FALSE(senders.failed());
    EXPECT_EQ(duringQuestion, 0);
    EXPECT_TRUE(postalDuringQuestion.isEmpty());

    // Once it is closed they run one after another; the ones beyond what may wait were closed.
    ASSERT_TRUE(waitFor([&] { return senders.answered() + senders.closedUnanswered() == 200; }, 20000))
        << senders.answered() << " answered, " << senders.closedUnanswered() << " closed";
    EXPECT_GE(senders.answered(), CompanionChannel::kMaxWaitingMessages);
    EXPECT_EQ(doc.text(F::Text1, 0), QStringLiteral("100-0001"));
    // Nothing was asked twice over: no dialog stayed behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
