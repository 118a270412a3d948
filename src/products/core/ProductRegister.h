#pragma once
// The product register on disk: one small file per product number 000..999 in the register
// folder, the file's name carrying number, name and reduced-rate mark, its lines the unit
// price and the remark.
//
//   file name   three digits, the name, "※" when the product is taxed at the reduced rate
//               ("000" empty, "012りんご", "013牛乳※"); a name of exactly three characters
//               never carries a mark
//   content     line 1 the unit price (read by the numeric reading; empty reads as 0),
//               line 2 the remark, then empty lines that readers ignore
//
// The model reads the folder listing once per operation and keeps the product of each number
// in memory (of several files of a number the one written last, which is the one the check
// keeps: the newest modification time, of equal times the last in name order),
// so entry n of every list is product n even while the folder has a gap or a duplicate. No
// widget is involved: the settings panel, the picker, the CSV functions, the list print and
// the command-line tool all work through this class.
#include "common/TextFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace ksrapo {

inline constexpr int kProductCount = 1000;
inline constexpr QChar kReducedRateMark = QChar(0x203B);  // ※

// "012" for 12.
QString productNumberText(int number);

// The parts of a product file name.
struct ProductName {
    QString number;     // the first three characters
    QString name;       // from the fourth character on, without a final mark
    bool reduced = false;
};
ProductName parseProductFileName(const QString& fileName);
QString productFileName(int number, const QString& name, bool reduced);
// The product number of a file name that begins with three digits, else -1.
int productNumberOf(const QString& fileName);

// Why a product file name cannot be used, as a message for the user, or empty when it can:
// it must stay one name inside the register folder (no separators, no control characters),
// must not end in a dot or blank (which the file systems drop or refuse), must hold only
// characters that code page 932 can hold (the CSV export writes it), and must fit the
// 255 bytes a file name may have in the file system's encoding.
QString productFileNameProblem(const QString& fileName);

// The lines the register writes: the price as a number line, the remark, three empty lines.
QStringList productFileLines(const QString& priceText, const QString& remark);
// The five empty lines of an empty product.
QStringList emptyProductLines();

// One product as the lists show it.
struct Product {
    int number = 0;
    QString fileName;   // as on disk; empty when the number has no file
    QString name;
    bool reduced = false;
    QString priceText;  // line 1 as read
    QString remark;     // line 2
    bool readable = true;  // false when the file could not be read
    // The unit price as plain decimal text (0 for an empty or non-numeric line).
    QString price() const;
};

// The price as the product lists show it beside the name: "1,200円", grouped by thousands;
// empty for an empty product (no name, price 0) and for a file that could not be read.
QString productListPrice(const Product& product);

// The product of number from its file's name and its content as read.
Product productFromFile(int number, const QString& fileName, const TextReadResult& read);

// The result of the register check and of the start-up preparation.
struct RegisterCheckResult {
    int created = 0;   // empty products made for missing numbers
    int renamed = 0;   // legacy products adopted under their new names
    int deleted = 0;   // duplicate files removed
    QStringList failures;  // steps the file system refused (skipped, as the check does)
    // The refusals that leave the register without one file per number, counted, with the
    // first reason the file system gave.
    int notCreated = 0;
    QString createError;
    int notDeleted = 0;
    QString deleteError;
    QString folderError;  // the register folder is missing
    bool busy = false;    // another copy on the shared data root held its lock: nothing was done
    // The lock's message when it was busy, or when it cannot be made at all and the check
    // had something to write (nothing was written then).
    QString lockMessage;

    bool failed() const
    {
        return notCreated > 0 || notDeleted > 0 || !folderError.isEmpty() || busy || !lockMessage.isEmpty();
    }
    // What failed, for the user ("登録商品ファイルを作成できません…" with the reason); empty when
    // nothing did.
    QString failureText() const;
    // Adds the counts and refusals of a later step.
    void add(const RegisterCheckResult& other);
};

class ProductRegister {
public:
    explicit ProductRegister(const QString& folder = {});

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);

    // Reads the folder listing again.
    void reload();
    // Every product file name of the folder (names beginning with three digits), sorted.
    const QStringList& listing() const { return m_listing; }
    // The names the lists show: one per number 000..999 (the three digits where a number has no
    // file), or none at all when the folder holds no product file (missing folder).
    QStringList entries() const;
    bool isEmpty() const { return m_listing.isEmpty(); }
    // The file of a number, empty when it has none.
    QString fileNameOf(int number) const;
    QString pathOf(int number) const;

    // Reads one product; a number without a file reads as an empty product.
    Product product(int number) const;
    // Every product 000..999 in order (reads each file once).
    QList<Product> products() const;

    // Makes "one file per number" true from one listing: creates the missing numbers as empty
    // products and removes every duplicate but the file written last (newest modification
    // time; of equal times the last in name order). A step that fails is skipped and counted.
    // Runs under the data root's lock (DataRootLock); when another copy holds it for the whole
    // wait nothing is done and the result is busy. Where no lock can be made at all nothing
    // is created or removed (a complete register passes; otherwise lockMessage says why).
    RegisterCheckResult check();

    // Copies each file of the legacy folder as "0" + its name (05りんご -> 005りんご), keeps a
    // register file of the same name as it is, renames the legacy folder to adoptedFolder, then
    // runs the check. Each failed step is skipped.
    RegisterCheckResult adoptLegacy(const QString& legacyFolder, const QString& adoptedFolder);

    // Fills an empty (or new) folder with the 1000 empty products. Returns how many were written.
    int createEmptyProducts();

    // Writes product `number`: the new file is written completely first, then the old file of
    // that number is removed, so a failed write leaves the old product as it was.
    struct WriteResult {
        bool ok = false;
        QString fileName;  // the file written (or refused)
        QString message;   // why not, for the user; or, when ok, that the old file stayed
    };
    // Runs under the data root's lock, on the folder as it is then (another PC may have
    // registered the number meanwhile); a lock that stays taken or cannot be made refuses
    // with the lock's message (DataRootLock::message()).
    WriteResult write(int number, const QString& name, bool reduced, const QString& priceText, const QString& remark);
    // Many products at once (the CSV import), in order, under one lock: every new file is
    // written in one batch with one sync to disk, then each number's old file gives way. A
    // number that comes twice ends with its last product, as if written one after the other.
    struct ProductToWrite {
        int number = 0;
        QString name;
        bool reduced = false;
        QString priceText;
        QString remark;
    };
    QList<WriteResult> writeMany(const QList<ProductToWrite>& products);
    // Runs in write() between the two steps, once the new file is complete and before the old
    // one is removed: where a program cut off (a kill, a power cut) leaves two files of one
    // number. The tests end a process there.
    void setBetweenWriteStepsHook(std::function<void()> hook) { m_betweenWriteSteps = std::move(hook); }

private:
    void setListing(QStringList names);

    QString m_folder;
    QStringList m_listing;
    QVector<QString> m_byNumber;  // kProductCount slots
    std::function<void()> m_betweenWriteSteps;
};

// Start-up's part of the register with a data root: creates the register folder with its 1000
// empty products when it is missing, adopts a legacy product folder, and checks the register
// when it then does not hold exactly 1000 files (or always, with alwaysCheck).
RegisterCheckResult prepareProductRegister(const QString& dataRoot, bool alwaysCheck);

} // namespace ksrapo
