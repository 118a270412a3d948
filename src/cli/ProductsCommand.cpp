/*
 * Implements the products command, whose sub-commands work on the product register under the data
 * root. check runs on its own through prepareProductRegister. Every other sub-command builds a
 * ProductRegister and a ProductRegisterForm over it, sharing one ScriptedPrompter. list and search
 * print bare JSON arrays. register, export, import, print-to-PDF and check end in finish, which
 * attaches the prompts as messages and turns a failure flag or an error message into ExitMessage.
 * Argument mistakes are usage errors, reported through the local usageError before any work is
 * done.
 */
#include "ProductsCommand.h"

#include "PrintCommand.h"
#include "SlipJson.h"
#include "common/Folders.h"
#include "platform/Prompter.h"
#include "printing/QtPrintSurface.h"
#include "printing/Seal.h"
#include "printing/RecordingPrintSurface.h"
#include "products/ProductListPrint.h"
#include "products/ProductPicker.h"
#include "products/core/ProductRegister.h"
#include "products/ProductRegisterForm.h"
#include "slip/SlipDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfWriter>
#include <algorithm>

namespace ksrapo::cli {

namespace {

const QString kCommand = QStringLiteral("products");

int usageError(CliIo& io, const QString& message)
{
    io.err += (QStringLiteral("ksrapo-cli products: ") + message + QLatin1Char('\n') + usageText()).toUtf8();
    return ExitUsage;
}

// The number is printed in productNumberText form, and reduced is printed as 0 or 1, not as a
// boolean.
QJsonObject productJson(const Product& p)
{
    return QJsonObject{{QStringLiteral("no"), productNumberText(p.number)},
                       {QStringLiteral("name"), p.name},
                       {QStringLiteral("reduced"), p.reduced ? 1 : 0},
                       {QStringLiteral("price"), p.price()},
                       {QStringLiteral("remark"), p.remark}};
}

// Prints the object with the messages shown on the way; exit 1 when one was a warning.
int finish(CliIo& io, QJsonObject out, const ScriptedPrompter& prompter, bool failed = false)
{
    // An object that already has "messages" keeps the key even with no prompts, and its value is
    // replaced by the prompts' array. check relies on this, so its output always has the key.
    const QJsonArray messages = messagesJson(prompter.prompts());
    if (!messages.isEmpty() || out.contains(QStringLiteral("messages")))
        out.insert(QStringLiteral("messages"), messages);
    io.out += QJsonDocument(out).toJson(QJsonDocument::Indented);
    return failed || hasErrorMessage(prompter.prompts()) ? ExitMessage : ExitOk;
}

// A product number argument: a whole number 0..999 ("12" or "012").
bool readNumber(const QString& text, int* number)
{
    // toInt reads "012" as 12, so zero-padded and plain numbers give the same product. Any number
    // below 0 or at or above kProductCount is refused.
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < 0 || n >= kProductCount)
        return false;
    *number = n;
    return true;
}

int runRegister(ProductRegisterForm& form, const QString& numberText, CliIo& io, ScriptedPrompter& prompter)
{
    int number = 0;
    if (!readNumber(numberText, &number))
        return usageError(io, QStringLiteral("NO must be a product number 000 to 999"));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(io.in, &parseError);
    if (!doc.isObject())
        return usageError(io, QStringLiteral("standard input must be a JSON object"));
    const QJsonObject in = doc.object();
    // Each key is checked before anything is written, so one bad key leaves the register
    // untouched.
    for (auto it = in.begin(); it != in.end(); ++it) {
        const bool text = it.key() == QLatin1String("name") || it.key() == QLatin1String("price")
                          || it.key() == QLatin1String("remark");
        if (text && !it.value().isString())
            return usageError(io, QStringLiteral("\"%1\" must be a string").arg(it.key()));
        // toInt(-1) gives -1 for anything that is not an integral number, so "1" as a string or
        // true is refused along with 2.
        if (it.key() == QLatin1String("reduced") && it.value().toInt(-1) != 0 && it.value().toInt(-1) != 1)
            return usageError(io, QStringLiteral("\"reduced\" must be 0 or 1"));
        if (!text && it.key() != QLatin1String("reduced"))
            return usageError(io, QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
    // Missing keys become an empty string, and a missing reduced becomes 0, so a field left out of
    // the input is cleared rather than kept.
    form.select(number);
    form.setField(ProductRegisterForm::Name, in.value(QStringLiteral("name")).toString());
    // The price goes into the form as the text it was given, and the form's registration does any
    // checking of it.
    form.setField(ProductRegisterForm::Price, in.value(QStringLiteral("price")).toString());
    form.setField(ProductRegisterForm::Remark, in.value(QStringLiteral("remark")).toString());
    form.setReducedMark(in.value(QStringLiteral("reduced")).toInt() == 1);
    const bool registered = form.RegisterProduct() == ProductRegisterForm::RegisterOutcome::Registered;
    // The output is the product as the register holds it afterwards. After a failed registration,
    // that shows what is still stored under the number.
    return finish(io, productJson(form.productRegister().product(number)), prompter, !registered);
}

int runPrint(ProductRegisterForm& form, const QStringList& args, CliIo& io, ScriptedPrompter& prompter)
{
    ParsedArgs parsed;
    QString error;
    const QString pdf = QStringLiteral("--pdf");
    const QString record = QStringLiteral("--record");
    if (!parseArgs(args, {pdf}, {record}, parsed, error))
        return usageError(io, error);
    // The two contains calls are equal when both or neither is given, so exactly one of --pdf and
    // --record must be present, and no positional argument is allowed.
    if (!parsed.positional.isEmpty() || parsed.options.contains(pdf) == parsed.options.contains(record)
        || (parsed.options.contains(pdf) && parsed.options.value(pdf).isEmpty()))
        return usageError(io, QStringLiteral("print needs either --pdf OUT or --record"));
    // The list prints in the face of the slip title box, as the window's list print does.
    const QString face = cliSlipPrintOptions(SealState{}).fonts.comboDenpyou.face;
    const auto render = form.listPrintRenderer(ProductListScope{}, face);
    if (parsed.options.contains(record)) {
        RecordingPrintSurface surface;
        render(surface);
        const QList<QByteArray> lines = surface.toJsonLines();
        // A recording always exits ExitOk, and any prompts shown while rendering are not printed.
        io.out += "[\n" + QByteArrayList(lines).join(",\n") + (lines.isEmpty() ? "]\n" : "\n]\n");
        return ExitOk;
    }
    const QString out = parsed.options.value(pdf);
    const PdfFileResult written = writePdfFile(out, QStringLiteral("登録商品リスト"), render);
    const bool printed = written.ok;
    const int pages = written.pages;
    if (!printed)
        prompter.warn(pdfFailedText(out, written.error), QStringLiteral("リスト印刷"));
    return finish(io, QJsonObject{{QStringLiteral("file"), printed ? QJsonValue(out) : QJsonValue()},
                                  {QStringLiteral("pages"), printed ? pages : 0}},
                  prompter, !printed);
}

int runProducts(const QStringList& args, CliIo& io)
{
    if (args.isEmpty())
        return usageError(io, QStringLiteral("missing sub-command"));
    const QString sub = args.first();
    const QStringList rest = args.mid(1);
    const QString dataRoot = locateDataRoot();
    ScriptedPrompter prompter;

    if (sub == QLatin1String("check")) {
        if (!rest.isEmpty())
            return usageError(io, QStringLiteral("check takes no argument"));
        // check runs before a ProductRegister is built over the folder, so it can repair the
        // folder before anything reads it.
        const RegisterCheckResult r = prepareProductRegister(dataRoot, true);
        QJsonObject out{{QStringLiteral("created"), r.created},
                        {QStringLiteral("renamed"), r.renamed},
                        {QStringLiteral("deleted"), r.deleted},
                        {QStringLiteral("messages"), QJsonArray()}};
        if (!r.failures.isEmpty())
            out.insert(QStringLiteral("failures"), QJsonArray::fromStringList(r.failures));
        if (r.failed())
            prompter.warn(r.failureText(), QStringLiteral("登録商品リストの検査"));
        return finish(io, out, prompter, r.failed());
    }

    ProductRegister reg(productRegisterFolder(dataRoot));
    ProductRegisterForm form(reg, &prompter);
    // needOne gives 0 when exactly one argument follows. Otherwise it writes the usage error and
    // gives ExitUsage, which is nonzero and so reads as true at the call sites.
    const auto needOne = [&](const QString& what) {
        return rest.size() == 1 ? 0 : usageError(io, sub + QStringLiteral(" needs exactly one ") + what);
    };

    if (sub == QLatin1String("list")) {
        if (!rest.isEmpty())
            return usageError(io, QStringLiteral("list takes no argument"));
        QJsonArray all;
        // An empty register prints [] without iterating over products().
        if (!reg.isEmpty())
            for (const Product& p : reg.products())
                all.append(productJson(p));
        io.out += QJsonDocument(all).toJson(QJsonDocument::Indented);
        return ExitOk;
    }
    if (sub == QLatin1String("register"))
        return needOne(QStringLiteral("NO")) ? ExitUsage : runRegister(form, rest.first(), io, prompter);
    if (sub == QLatin1String("search")) {
        if (rest.isEmpty())
            return usageError(io, QStringLiteral("search needs WORDS"));
        SlipDocument slip(&prompter);
        ProductPicker picker(slip, reg, &prompter);
        // The words are joined with single spaces into the product name text of the first slip
        // row, from which the picker searches.
        slip.setText(SlipField::TextHinmei, 0, rest.join(QLatin1Char(' ')));
        // The hits in register order (F3 reaches them from the opening entry on, round the end).
        QList<int> hits = picker.searchHits(0);
        // Sorting puts the hits into product number order, not the order in which they are reached
        // from the start.
        std::sort(hits.begin(), hits.end());
        QJsonArray found;
        for (int n : hits)
            found.append(productNumberText(n));
        io.out += QJsonDocument(found).toJson(QJsonDocument::Indented);
        return ExitOk;
    }
    if (sub == QLatin1String("export")) {
        if (needOne(QStringLiteral("FILE")))
            return ExitUsage;
        const ProductCsvExport r = form.exportCsv(rest.first());
        if (!r.ok)
            prompter.warn(r.error, QStringLiteral("CSV出力"));
        return finish(io, QJsonObject{{QStringLiteral("file"), r.ok ? QJsonValue(rest.first()) : QJsonValue()},
                                      {QStringLiteral("products"), r.products}},
                      prompter, !r.ok);
    }
    if (sub == QLatin1String("import")) {
        if (needOne(QStringLiteral("FILE")))
            return ExitUsage;
        const ProductCsvImport r = form.ImportProductCsv(rest.first());
        QJsonArray skipped;
        for (const ProductCsvSkip& s : r.skipped)
            skipped.append(QJsonObject{{QStringLiteral("line"), s.line},
                                       {QStringLiteral("text"), s.text},
                                       {QStringLiteral("why"), s.why}});
        // Import fails only when the file could not be read. Lines that were skipped are reported
        // with their line number, text and reason, but they still give ExitOk.
        return finish(io, QJsonObject{{QStringLiteral("imported"), r.imported}, {QStringLiteral("skipped"), skipped}},
                      prompter, !r.read);
    }
    if (sub == QLatin1String("print"))
        return runPrint(form, rest, io, prompter);
    return usageError(io, QStringLiteral("unknown sub-command ") + sub);
}

} // namespace

CliCommand productsCommand()
{
    return CliCommand{kCommand,
                      QStringLiteral("products list|check       the product register under the data root\n"
                                     "  products register NO     registers product NO from {\"name\", \"price\", \"remark\", \"reduced\"} on stdin\n"
                                     "  products search WORDS    the product numbers the picker's search finds\n"
                                     "  products export FILE | import FILE   the product CSV\n"
                                     "  products print --pdf OUT | --record  the product list"),
                      runProducts,
                      // Only the register sub-command takes a product on standard input.
                      [](const QStringList& args) { return args.value(0) == QLatin1String("register"); }};
}

} // namespace ksrapo::cli
