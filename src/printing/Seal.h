#pragma once
// The seal (はんこ) of the supplier block: the picture shown at the right end of the supplier
// lines of a window and stamped by the prints, how it is found, where it sits and the seal menu.
//
// A seal picture has no size of its own on paper: its natural size is its pixels at 96 per
// inch (25.4 / 96 mm a pixel), on screen and on paper alike, whatever resolution the bitmap
// file states.
//
// Folders (below the data root):
//   Add_Data/ラポタ_納品元/はんこ/<supplier name>.bmp   the seal of one supplier
//   ラポタ_Data/*.bmp                                   fallback seals; !.bmp is the default seal
#include "printing/Millimetres.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace ksrapo {

class Prompter;
struct SealStamp;

constexpr double kSealMmPerPixel = kMmPerInch / 96.0;  // 0.2646 mm

// The natural size of a picture in millimetres (0 × 0 for no picture).
MmSize sealNaturalSize(const QImage& picture);

// The seal of the main window: its picture, the path it was loaded from (its tag; empty when
// the picture did not come from a file, or when there is none) and whether it is shown.
// A state without a picture is never shown. Every change emits changed(), on which the
// window places its seal box again (PlaceSeal) and repaints it.
class SealState : public QObject {
    Q_OBJECT
public:
    explicit SealState(QObject* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    const QString& tag() const { return m_tag; }
    bool hasPicture() const { return !m_picture.isNull(); }
    bool shown() const { return m_shown; }
    MmSize naturalSize() const { return sealNaturalSize(m_picture); }

    // Puts a picture and its tag in and shows it (a null picture clears the state instead).
    void setSeal(const QImage& picture, const QString& tag);
    // Empties the picture and the tag and hides the seal.
    void clear();
    // The hand-over to the receipt and invoice windows: picture, tag and shown state.
    void copyFrom(const SealState& other);

signals:
    void changed();

private:
    QImage m_picture;
    QString m_tag;
    bool m_shown = false;
};

// ---- Finding the seal ------------------------------------------------------------------------

enum class SealSource {
    None,          // no seal: the state is empty and hidden
    SupplierSeal,  // はんこ/<supplier name>.bmp of the supplier-profile folder
    FallbackSeal,  // the first *.bmp of ラポタ_Data
};

// Finds the seal for a supplier name (Text1(8), as it stands) and puts it into `seal`:
//   1. はんこ/<name>.bmp in the supplier-profile folder, when the name can be a file name at
//      all (not empty, not dots and blanks alone, none of the characters \ / : , ; * ? " < > |);
//   2. else the first *.bmp (any case of the extension) of ラポタ_Data. First means first by
//      name: the folder is listed once and the names are ordered with letters compared
//      without regard to case, ties by exact code point, so the choice never depends on the
//      order the file system returns ("!.bmp" comes before letters and digits);
//   3. else nothing: the seal is emptied and hidden.
// A file that is there but cannot be read as a picture counts as no seal in that place, and
// the search goes on with the next step; *unreadablePath, when given, receives the first such
// file (empty when there was none), for a caller that reports it (the settings reader stops
// there). The caller places the seal box (changed() fires).
SealSource LoadSeal(SealState& seal, const QString& dataRoot, const QString& supplierName,
                    QString* unreadablePath = nullptr);

// The paths LoadSeal looks at (for messages and tests).
QString supplierSealPath(const QString& dataRoot, const QString& supplierName);
QString defaultSealPath(const QString& dataRoot);  // ラポタ_Data/!.bmp

// ---- Placing the seal beside the supplier lines -----------------------------------------------

// The supplier line width W of every window that has a supplier block, and half of it.
constexpr Mm kSupplierLineWidth = Mm(51.065);
constexpr Mm kSupplierLineHalfWidth = Mm(25.5325);

// The five supplier lines Text1(5) … Text1(9) of a window: their common left edge and each
// line's top and height (millimetres of that window). Text1(10) takes no part.
struct SupplierLines {
    Mm left;
    std::array<Mm, 5> top;
    std::array<Mm, 5> height;
};

// Where the seal box goes and how wide each of Text1(5) … Text1(9) becomes.
struct SealPlacement {
    bool shown = false;            // false: no picture, the box is hidden
    MmPoint topLeft;               // the seal box's top-left corner (meaningful when shown)
    std::array<Mm, 5> lineWidth;   // Text1(5) … Text1(9)
};

// Places a seal of the given size (nothing: no picture) beside the supplier lines:
//   - right edges flush: left = lines.left + W − seal width; a seal wider than W starts at
//     the middle of the block instead (lines.left + W/2);
//   - bottom edges flush with Text1(9);
//   - a line whose bottom lies below the seal's top becomes W − seal width wide (seal
//     narrower than W) or W/2 (otherwise); the other lines, and all lines without a seal, W.
SealPlacement PlaceSeal(const SupplierLines& lines, std::optional<MmSize> sealSize,
                        Mm lineWidth = kSupplierLineWidth);

// The supplier lines of the main window's slip page (and of the slip print, which prints
// each field at its slip-page position): left 99.483 mm; tops 10.583, 14.817, 19.05, 23.283,
// 28.575 mm (Text1(10) at 32.808 mm); heights 4.233 mm (the line pitch, so that the lines
// do not overlap), 5.292 mm for the name line Text1(8) in 11.25 points and 4.763 mm for the
// last line Text1(9), whose bottom the seal sits on. The seal's lower right corner therefore
// lies at (150.548 mm, 33.338 mm). The window lays its supplier lines out from these.
SupplierLines slipPageSupplierLines();
constexpr Mm kSlipPageSupplierLeft = Mm(99.483);
constexpr std::array<Mm, 6> kSlipPageSupplierTops = {Mm(10.583), Mm(14.817), Mm(19.05),
                                                     Mm(23.283), Mm(28.575), Mm(32.808)};
constexpr std::array<Mm, 6> kSlipPageSupplierHeights = {Mm(4.233), Mm(4.233), Mm(4.233),
                                                        Mm(5.292), Mm(4.763), Mm(4.233)};
constexpr MmPoint kSlipPageSealLowerRight = {Mm(150.548), Mm(33.338)};

// The supplier lines of a window whose Text1(5) … Text1(9) stand at text1[5..9] (each with a
// left and a top in millimetres), as high as the slip page's lines.
template <typename Places> SupplierLines supplierLinesOf(const Places& text1)
{
    SupplierLines lines;
    lines.left = Mm(text1[5].left);
    for (int k = 0; k < 5; ++k) {
        lines.top[k] = Mm(text1[5 + k].top);
        lines.height[k] = kSlipPageSupplierHeights[k];
    }
    return lines;
}

// PlaceSeal on the main window's slip page for the seal as it stands (hidden or without a
// picture: no seal).
SealPlacement placeSlipPageSeal(const SealState& seal);

// What the slip print stamps: the picture at its slip-page position and natural size, or
// nothing when the seal is not shown.
std::optional<SealStamp> slipSealStamp(const SealState& seal);

// ---- Seal menu -------------------------------------------------------------------------------

QString hankoMenuTitle();             // "はんこメニュー"
QString hankoOpCaption(int index);    // 0 "今回はこの判子を印刷しない", 1 "この判子を削除する"
QString hankoDeleteQuestion(const QString& sealPath);  // path, line break, "この判子を本当に削除しますか？"

// The menu's commands on the main window's seal.
// 0: empty the seal and its tag and hide it; the file stays, the next LoadSeal brings it back.
// 1: ask the path + line break + "この判子を本当に削除しますか？" (Yes/No, No the default, main
//    caption); on Yes delete the file named by the tag, when it exists and lies directly in
//    one of the data root's seal folders (はんこ or ラポタ_Data), then as 0. A file that could
//    not be deleted is reported. Returns false when the user answered No (nothing changed).
bool hankoOp(int index, SealState& seal, const QString& dataRoot, Prompter* prompter);

// ---- Default-seal write-back -----------------------------------------------------------------

struct SealWriteBack {
    bool written = false;  // the picture was saved to ラポタ_Data/!.bmp
    QString error;         // not empty when the save was due and failed (the old file stays)
};

// When the seal is shown and its tag is ラポタ_Data/!.bmp under the data root, saves the
// picture back to that file as a Windows bitmap (all or nothing). Otherwise does nothing.
SealWriteBack writeBackDefaultSeal(const SealState& seal, const QString& dataRoot);

} // namespace ksrapo
