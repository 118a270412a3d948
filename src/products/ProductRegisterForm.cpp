/*
 * Keeps the selected product, its four field texts and its reduced mark, and moves them between
 * the register and the window. select() loads the fields through ShowProduct. A registration
 * writes the fields through the register, forgets the cached price of the file it wrote, emits
 * listChanged and moves the selection on. m_prices caches list prices by file name: entryPrices
 * fills it on demand, knowPrices fills it from the picker's reading, and a check or clearChanged
 * empties it. Messages go through the Prompter; without one, warnings are dropped, the questions
 * in checkOnRequest and ExportProductCsv end the call, and askPrintScope returns a default scope.
 */
#include "products/ProductRegisterForm.h"

#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/TextFile.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <algorithm>

namespace ksrapo {

namespace {

const QString kRegisterTitle = QStringLiteral("登録");
const QString kCsvTitle = QStringLiteral("CSV出力");

} // namespace

ProductRegisterForm::ProductRegisterForm(ProductRegister& reg, Prompter* prompter, QObject* parent)
    : QObject(parent), m_register(reg), m_prompter(prompter)
{
}

// Each name found in m_prices costs nothing. Any other name is read from the register folder, with
// n as its product number, and its list price is stored under that name. A rename gives a new file
// name, so only that one file is read on the next call: with 1000 entries after one registration,
// 999 are cached and 1 is read.
QStringList ProductRegisterForm::entryPrices()
{
    const QStringList names = entries();
    QStringList prices;
    prices.reserve(names.size());
    for (int n = 0; n < names.size(); ++n) {
        auto known = m_prices.constFind(names[n]);
        if (known == m_prices.constEnd()) {
            const QString path = joinPath(m_register.folder(), names[n]);
            known = m_prices.insert(names[n], productListPrice(productFromFile(n, names[n], readCp932Lines(path))));
        }
        prices.append(*known);
    }
    return prices;
}

void ProductRegisterForm::knowPrices(const QStringList& names, const QStringList& prices)
{
    // Pairs names and prices up to the shorter list; a name already known gets the new price.
    for (int n = 0; n < names.size() && n < prices.size(); ++n)
        m_prices.insert(names[n], prices[n]);
}

void ProductRegisterForm::select(int index)
{
    // An index outside the entries, such as 5 with 3 entries, becomes -1. The signal is still
    // emitted, and ShowProduct then leaves the fields as they were.
    m_selected = index >= 0 && index < m_register.entries().size() ? index : -1;
    emit selectionChanged(m_selected);
    ShowProduct();
}

void ProductRegisterForm::setField(int index, const QString& text)
{
    // index must be 0..3, the four FieldIndex slots. An unchanged text emits nothing, so a two-way
    // binding with the widget does not echo back and forth.
    if (m_fields[index] == text)
        return;
    m_fields[index] = text;
    emit fieldsChanged();
}

void ProductRegisterForm::setReducedMark(bool on)
{
    if (m_reduced == on)
        return;
    m_reduced = on;
    emit fieldsChanged();
}

void ProductRegisterForm::ShowProduct()
{
    // Without a selection the fields keep whatever they show.
    if (m_selected < 0)
        return;
    const Product p = m_register.product(m_selected);
    // Members are set directly rather than through the setters, so all five changes raise a single
    // fieldsChanged.
    m_reduced = p.reduced;
    m_fields[Name] = p.name;
    m_fields[Price] = p.price();
    // The number field comes from the selected index, not from the file.
    m_fields[Number] = productNumberText(m_selected);
    m_fields[Remark] = p.remark;
    emit fieldsChanged();
}

ProductRegisterForm::RegisterOutcome ProductRegisterForm::registerQuietly(QString* why)
{
    // why must point to a string on both refusal paths, since it is written without a check.
    if (m_selected < 0) {
        *why = QStringLiteral("登録する商品Noをクリックしてから下さい");
        return RegisterOutcome::NoSelection;
    }
    // The flag is set before the write, so even a refused write makes closeRegister return true
    // and the picker re-read the register.
    m_changed = true;
    // The file-safe texts go back into the fields and are signalled before the write, so the
    // window shows what was sent even when the write is refused.
    m_fields[Name] = makeNameFileSafe(m_fields[Name]);
    m_fields[Remark] = makeNameFileSafe(m_fields[Remark]);
    emit fieldsChanged();
    const ProductRegister::WriteResult written =
        m_register.write(m_selected, m_fields[Name], m_reduced, m_fields[Price], m_fields[Remark]);
    if (!written.ok) {
        *why = written.message;
        return RegisterOutcome::Refused;
    }
    // Removes the entry for the newly written file name, so the next entryPrices reads that file
    // again.
    m_prices.remove(written.fileName);
    // A write that succeeded can still carry a message; it is shown, and the outcome stays
    // Registered.
    if (!written.message.isEmpty())
        warn(written.message, kRegisterTitle);
    emit listChanged();
    // Registering 998 of 1000 entries selects 999 and moves the focus to the name field.
    // Registering 999 keeps the selection on 999 and does not move the focus.
    if (m_selected + 1 < m_register.entries().size()) {
        select(m_selected + 1);
        emit focusName();
    }
    return RegisterOutcome::Registered;
}

ProductRegisterForm::RegisterOutcome ProductRegisterForm::RegisterProduct()
{
    // The number is captured before the call, because a successful registration moves the
    // selection.
    const int number = m_selected;
    QString why;
    const RegisterOutcome outcome = registerQuietly(&why);
    if (outcome == RegisterOutcome::Refused)
        why += QStringLiteral("\n商品No") + productNumberText(number) + QStringLiteral("は登録前のまま残っています");
    if (outcome != RegisterOutcome::Registered)
        warn(why, kRegisterTitle);
    return outcome;
}

bool ProductRegisterForm::checkOnRequest()
{
    // Without a prompter, or on No, nothing is checked and false is returned.
    if (!m_prompter
        || !m_prompter->askYesNo(QStringLiteral("登録商品リストを検査しますか？"), {}, PromptIcon::Exclamation))
        return false;
    const RegisterCheckResult result = m_register.check();
    // The check may have created or deleted files, so every cached price is dropped.
    m_prices.clear();
    emit listChanged();
    // A check the file system refused in part is not done: the register still lacks files
    // or holds duplicates, and the user learns why.
    if (result.failed())
        m_prompter->warn(result.failureText(), {});
    else
        m_prompter->inform(QStringLiteral("検査が完了しました"));
    return true;
}

bool ProductRegisterForm::hasUnregisteredEdit() const
{
    if (m_selected < 0)
        return false;
    const Product stored = m_register.product(m_selected);
    // An unreadable file counts as no edit, so closing never asks about it.
    if (!stored.readable)
        return false;
    // The typed price goes through Product::price() like the stored one, so two texts that price()
    // maps to the same value are not an edit.
    Product typed;
    typed.priceText = m_fields[Price];
    return m_fields[Name] != stored.name || typed.price() != stored.price() || m_fields[Remark] != stored.remark
           || m_reduced != stored.reduced;
}

QString ProductRegisterForm::unregisteredEditQuestion() const
{
    return QStringLiteral("商品No") + productNumberText(m_selected) +
           QStringLiteral(" の変更はまだ登録されていません\n登録しますか？");
}

bool ProductRegisterForm::closeRegister()
{
    // Every registration wrote its product file at once; only an edit of the fields that was
    // never registered is still unsaved, and only that is asked about.
    // No leaves the product as its file holds it, and the fields show it so again.
    if (hasUnregisteredEdit() && m_prompter) {
        // The question comes before the flag test because Yes registers, and registering sets
        // m_changed. Without a prompter, a pending edit is neither saved nor reset.
        if (m_prompter->askYesNo(unregisteredEditQuestion(), kRegisterTitle, PromptIcon::Question))
            RegisterProduct();
        else
            ShowProduct();
    }
    if (!m_changed)
        return false;
    m_changed = false;
    return true;
}

// ---- CSV -------------------------------------------------------------------------------------

ProductCsvExport ProductRegisterForm::exportCsv(const QString& path)
{
    ProductCsvExport result;
    // An empty register writes the header line alone.
    const QList<Product> products = m_register.isEmpty() ? QList<Product>() : m_register.products();
    const TextWriteResult written = writeCp932Lines(path, productCsvLines(products));
    result.ok = written.ok;
    // The product count is reported only when the file was written.
    result.products = written.ok ? int(products.size()) : 0;
    // A non-empty character means a character code page 932 cannot hold. written.line - 1 takes
    // off the header line that comes before the products.
    if (!written.ok)
        result.error = written.character.isEmpty()
                           ? QStringLiteral("ファイル ") + path + QStringLiteral(" を書き込めませんでした\n") + written.error
                           : QStringLiteral("商品No%1 に CSV ファイルに書けない文字 %2 があります")
                                 .arg(productNumberText(written.line - 1), describeCharacter(written.character));
    return result;
}

void ProductRegisterForm::ExportProductCsv(const QString& slipDate, Launcher* launcher)
{
    const QString name = productCsvFileName(slipDate);
    const QString path = joinPath(desktopFolder(), name);
    // Whether the file exists only changes the question's wording; Yes overwrites it.
    if (!m_prompter || !m_prompter->askYesNo(productCsvQuestion(name, QFileInfo::exists(path)), kCsvTitle))
        return;
    const ProductCsvExport result = exportCsv(path);
    if (!result.ok) {
        warn(result.error, kCsvTitle);
        return;
    }
    // Without a launcher the file is written but not opened.
    if (launcher)
        launcher->openWithAssociatedProgram(path);
}

ProductCsvImport ProductRegisterForm::ImportProductCsv(const QString& path)
{
    ProductCsvImport result;
    if (m_prompter)
        m_prompter->inform(productCsvImportAnnouncement(path), PromptIcon::None);
    // The CSV may come back from a spreadsheet in code page 932 or in UTF-8.
    const TextReadResult read = readUserTextLines(path);
    // A file that cannot be read, or holds characters invalid in its encoding, is refused whole:
    // nothing is registered and result.read stays false.
    if (!read.ok || read.malformed) {
        const QString encoding = read.encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Shift_JIS");
        result.error = read.ok ? QStringLiteral("ファイル ") + path + QStringLiteral(" には ") + encoding
                                     + QStringLiteral(" として読めない文字があるため、取り込みませんでした")
                               : QStringLiteral("ファイル ") + path + QStringLiteral(" を読み込めませんでした\n") + read.error;
        warn(result.error, {});
        return result;
    }
    result.read = true;
    // The rows are registered as the 登録 button registers them, but in one batch: one lock of
    // the data root and one sync to disk for the whole file.
    QList<ProductRegister::ProductToWrite> batch;
    QList<int> lineOf;
    // The entry count is taken once, before any write. A number at or past it cannot be
    // registered.
    const int count = int(m_register.entries().size());
    for (int k = 0; k < read.lines.size(); ++k) {
        ProductCsvRow row;
        QString why;
        switch (parseProductCsvRow(read.lines[k], &row, &why)) {
        case ProductCsvRowKind::Skipped:
            continue;
        case ProductCsvRowKind::NoNumber:
        case ProductCsvRowKind::Unreadable:
            result.skipped.append({k + 1, read.lines[k], why});
            continue;
        case ProductCsvRowKind::OutOfRange:
            result.skipped.append({k + 1, read.lines[k], QStringLiteral("商品Noが000～999の範囲にありません")});
            continue;
        case ProductCsvRowKind::Row:
            break;
        }
        if (row.number >= count) {  // a register without its files: no number can be chosen
            result.skipped.append({k + 1, read.lines[k], QStringLiteral("登録する商品Noをクリックしてから下さい")});
            continue;
        }
        // lineOf[i] is the input line of batch[i], so each write result can be traced back to its
        // CSV line.
        batch.append({row.number, makeNameFileSafe(row.name), row.reduced, row.price, makeNameFileSafe(row.remark)});
        lineOf.append(k);
    }
    if (!batch.isEmpty()) {
        m_changed = true;
        // The loop reads written[i] for each batch index, so writeMany's results are taken to
        // follow the batch in order.
        const QList<ProductRegister::WriteResult> written = m_register.writeMany(batch);
        for (int i = 0; i < batch.size(); ++i) {
            if (written[i].ok) {
                ++result.imported;
                m_prices.remove(written[i].fileName);
                if (!written[i].message.isEmpty())
                    warn(written[i].message, kRegisterTitle);
            } else {
                result.skipped.append({lineOf[i] + 1, read.lines[lineOf[i]], written[i].message});
            }
        }
        // Write failures are appended after the parse skips. The sort puts them in line order, and
        // being stable it keeps equal lines in their order.
        std::stable_sort(result.skipped.begin(), result.skipped.end(),
                         [](const ProductCsvSkip& x, const ProductCsvSkip& y) { return x.line < y.line; });
        emit listChanged();
        // The selection ends where registering one row after the other leaves it: after the
        // last row's number when that row was registered.
        const int last = batch.constLast().number;
        // Only the last batch row counts, not the highest number. If that row is 5, was written
        // and 1000 entries exist, product 6 is selected and the name field gets the focus. If it
        // failed, product 5 stays selected.
        select(written.constLast().ok && last + 1 < count ? last + 1 : last);
        if (written.constLast().ok)
            emit focusName();
    }
    if (!result.skipped.isEmpty())
        warn(productCsvSkipReport(result.skipped), {});
    return result;
}

// ---- List print ------------------------------------------------------------------------------

std::optional<ProductListScope> ProductRegisterForm::askPrintScope(int firstVisible)
{
    // Without a prompter the default scope is used, and printing goes ahead without a question.
    if (!m_prompter)
        return ProductListScope{};
    const PromptAnswer answer = m_prompter->ask(Prompt{productListQuestion(), QStringLiteral("リスト印刷"),
                                                       PromptButtons::YesNoCancel, PromptIcon::Question,
                                                       PromptAnswer::Yes});
    if (answer == PromptAnswer::Cancel)
        return std::nullopt;
    // Yes prints all pages from product 0; No starts at the first visible product.
    return ProductListScope{answer == PromptAnswer::Yes, answer == PromptAnswer::Yes ? 0 : firstVisible};
}

QList<ProductListRow> ProductRegisterForm::printRows() const
{
    QList<ProductListRow> rows;
    if (m_register.isEmpty())
        return rows;
    for (const Product& p : m_register.products())
        rows.append(productListRow(p));
    return rows;
}

std::function<void(PrintSurface&)> ProductRegisterForm::listPrintRenderer(const ProductListScope& scope,
                                                                          const QString& face) const
{
    // The rows are read when the renderer is made and captured by value, so a preview and a later
    // print show the same rows.
    return [rows = printRows(), scope, face](PrintSurface& surface) { PrintProductList(surface, rows, scope, face); };
}

void ProductRegisterForm::warn(const QString& text, const QString& title)
{
    if (m_prompter)
        m_prompter->warn(text, title);
}

} // namespace ksrapo
