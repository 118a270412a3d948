#pragma once
// The file of one saved slip: its name, the lines of the current form, and the readers of the
// current form and of the two older forms.
//
// A slip file lies in the slip-files folder (ラポタ_Data/ファイル_Data), has no extension and
// is named  yymmdd "_" eight-digit number "_" safe customer name  (240115_00000012_山田商店).
// It is code page 932 text with CR LF line ends, one value per line:
//
//   current form "[Ver.20260301]", 283 lines (the only form written)
//     1        the tag
//     2, 3     >SlipZei(0), >SlipZei(1)
//     4-13     >Text1(0) … >Text1(9)
//     14-265   28 blocks of 9 lines: >品名 >数量 >単価 >金額 >備考 >mark(0|1) and three empty lines
//     266      tax mode number line: " 1" inner tax, " 0" outer tax
//     267      >TextDay
//     268      ">" (kept empty, ignored on reading)
//     269, 270 >ComboDenpyou, >TextUserNo (as typed)
//     271-279  >LabelZeikin(r) >LabelShoukei(r) >LabelGoukei(r) for rows 0, 1, 2
//     280      >TextMss, line breaks as "<CRLF>"
//     281      >ComboKeisyou
//     282      layout number line: " 0", "-1", "-2"
//     283      >Text1(10)
//   "[Ver.20191001]", 281 lines: the same without lines 2 and 3; the slip rates are 10 and 8.
//   oldest form, no tag: Text1(0..9), 7 blocks of 5 lines (no mark), tax mode, date, ignored,
//     title, number, the reduced-rate and total rows as one tax / before-tax / with-tax triple,
//     message, honorific (or empty), layout (or empty), ignored, then "--ex--" followed by 21
//     more blocks of 5 lines for a 28-line slip, or any other line.
//
// Values carry the comma escape ("," stored as "#$%&"). Totals are stored as shown and come
// back unchanged: the reader sets LoadingSlip while it fills the slip.
#include "slip/SlipDocument.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace ksrapo {

class Prompter;

inline const QString kSlipFileTag = QStringLiteral("[Ver.20260301]");
inline const QString kSlipFileTag2019 = QStringLiteral("[Ver.20191001]");
inline const QString kOldestFormContinuation = QStringLiteral("--ex--");
inline constexpr int kSlipFileLines = 283;
// The longest slip file name a save takes, in bytes of the file system's encoding (what every
// common file system allows for one name).
inline constexpr int kMaxSlipFileNameBytes = 255;

// The error numbers of the read-error message "ファイル読込エラー" + number + "-" + stage.
// They are the codes the classic Windows runtime gives for the same failures, which is what
// users and the maker's support know from earlier versions of the program.
enum SlipReadError {
    SlipReadOk = 0,
    SlipReadFileNotFound = 53,     // the file does not exist (any more)
    SlipReadPastEndOfFile = 62,    // the file ends before the form is complete
    SlipReadAccessError = 75,      // a folder, a file that cannot be opened or read, a bad name
    SlipReadInvalidValue = 380,    // a tax-mode or layout number outside its option buttons
};

// The progress stages named in the message: none (0, shown as nothing) while the file is being
// opened, 1 once it is open, then
//   tagged forms  12 after the header and Text1 lines, 13 after the line blocks, 14 after the
//                 tax mode, 15 after the last field, 16 after the layout is set;
//   oldest form   2, 3, 4 likewise, 5 after its line 57, 6 after the layout is set.
enum class SlipFileForm { Unknown, Current, Ver20191001, Oldest };

struct SlipReadResult {
    int error = SlipReadOk;
    int stage = 0;
    SlipFileForm form = SlipFileForm::Unknown;
    // The slip number as the file stores it (">12"); TextUserNo shows it with eight digits.
    QString storedSlipNumber;
    bool ok() const { return error == SlipReadOk; }
    // "ファイル読込エラー62-13"; an error before the file is open has no stage: "ファイル読込エラー53-".
    QString message() const;
};

QString slipReadErrorText(int error, int stage);

// ---- Name ----------------------------------------------------------------------------------

// Replaces every "，" of the customer name Text1(3) by "," (the slip keeps the change) and
// returns the name of the slip's file, formed from TextDay, TextUserNo and Text1(3).
QString SlipFileName(SlipDocument& doc);
// The same name, computed without changing the slip (the name box keeps its "，").
QString slipFileNameLeavingSlip(const SlipDocument& doc);

// ---- Writing -----------------------------------------------------------------------------------

// The 283 lines of the current form, and for each line the name of the field it holds as the
// user sees it ("3行目の品名", "納品先 名前"), so that a character the file cannot hold can be
// reported by its place.
struct SlipFileText {
    QStringList lines;
    QStringList fields;
};
SlipFileText slipFileText(const SlipDocument& doc);

// The name of a field as the user sees it on the slip page.
QString slipFieldDisplayName(SlipField field, int index);

// ---- Reading -----------------------------------------------------------------------------------

// Reads the slip file at path into doc: the steps of the open command from setting
// LoadingSlip to clearing it. On success: every field of the form, ApplyNoTaxColumns when
// CheckNotZei is on, then loadSeal (when given). On failure the reading stops: the fields
// read so far keep their new values, the others their old ones, loadSeal is not called.
// LoadingSlip is clear when this returns, whatever happened. No message is shown here.
SlipReadResult readSlipFile(SlipDocument& doc, const QString& path, const std::function<void()>& loadSeal = {});
// The same reading of a slip file's bytes already in memory (from stage 1 on).
SlipReadResult readSlipBytes(SlipDocument& doc, const QByteArray& bytes, const std::function<void()>& loadSeal = {});
// The bytes of the slip file at path, as readSlipFile takes them: the file is opened once and
// read whole, with no look at it beforehand (what the file is and its size come from the open
// file). SlipReadOk, or the error that stops a reading before the file is open:
// SlipReadFileNotFound, or SlipReadAccessError for a folder, a FIFO, a device, a file far
// larger than any slip file or one that cannot be read. A FIFO is never waited on.
int readSlipFileBytes(const QString& path, QByteArray& bytes);

// readSlipFile, and on failure the message "ファイル読込エラー…" (OK, no icon, main caption)
// through the prompter.
SlipReadResult openSlipFile(SlipDocument& doc, const QString& path, Prompter* prompter,
                            const std::function<void()>& loadSeal = {});

} // namespace ksrapo
