#pragma once
// A product register in a temporary folder, filled with the 1000 empty products, plus helpers
// to write a product file by hand and to read one back.
#include "common/Folders.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "products/core/ProductRegister.h"
#include "products/ProductRegisterForm.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ksrapo::test {

struct RegisterFixture : ::testing::Test {
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("reg"));
    ScriptedPrompter prompter;
    ProductRegister reg;
    ProductRegisterForm form{reg, &prompter};

    void SetUp() override
    {
        QDir().mkpath(folder);
        reg.setFolder(folder);
        reg.createEmptyProducts();
    }
    // Replaces product n by a file of the given name and lines (as another writer would).
    void put(int n, const QString& fileName, const QStringList& lines)
    {
        QFile::remove(joinPath(folder, reg.fileNameOf(n)));
        ASSERT_TRUE(writeCp932Lines(joinPath(folder, fileName), lines).ok);
        reg.reload();
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QStringList linesOf(const QString& fileName) const { return readCp932Lines(joinPath(folder, fileName)).lines; }
    // Types into the register fields of product n and presses 登録.
    ProductRegisterForm::RegisterOutcome enter(int n, const QString& name, const QString& price,
                                               const QString& remark, bool reduced)
    {
        form.select(n);
        form.setField(ProductRegisterForm::Name, name);
        form.setField(ProductRegisterForm::Price, price);
        form.setField(ProductRegisterForm::Remark, remark);
        form.setReducedMark(reduced);
        return form.RegisterProduct();
    }
};

} // namespace ksrapo::test
