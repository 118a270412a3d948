// 計算 in the window gathers from the slip folder as it is now: a slip that another PC saved
// into the shared folder after the open panel's list was filled is among the candidates.
#include "InvoiceDesk.h"
#include "support/CustomerSlips.h"
#include "common/TextFile.h"
#include "slipfiles/SlipFile.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

class Gathering : public test::InvoiceDesk {};

TEST_F(Gathering, ASlipAnotherPcSavedSinceTheListWasFilledIsACandidate)
{
    test::typeYamadaSlip(doc, "2024/01/15", "1", "1000");
    ASSERT_TRUE(files.SaveSlip(false).saved());

    // Another PC's slip of the same customer, written straight into the folder.
    SlipDocument other;
    test::typeYamadaSlip(other, "2024/01/20", "2", "2000");
    const QString otherName = slipFileNameLeavingSlip(other);
    ASSERT_TRUE(writeCp932Lines(QDir(slipFolder).filePath(otherName), slipFileText(other).lines).ok);
    ASSERT_LT(files.list().indexOf(otherName), 0) << "the list already holds it: the test shows nothing";

    calculate(QStringLiteral("240115_00000001_山田商店"));
    QStringList candidates;
    for (const SlipSummary& s : invoice.period().candidates())
        candidates << s.name;
    EXPECT_EQ(candidates, (QStringList{QStringLiteral("240115_00000001_山田商店"), otherName}));
    EXPECT_EQ(invoice.period().totals()[2][2].toPlainText(), QStringLiteral("3300"));
}

} // namespace
