#pragma once
// The 登録商品設定 frame of the settings panel, without widgets: the selected product, the
// four register fields TextTouroku(0..3) and CheckTourokuZei, the 登録 button, F5 on the list,
// the changed flag with its closing message, and the CSV and list-print buttons.
//
// The window shows entries() in its list (entry n is product n), calls select() when the user
// picks an entry, binds the fields both ways (setField / fieldsChanged), and calls the button
// functions. Every message goes through the Prompter.
#include "products/core/ProductCsv.h"
#include "products/ProductListPrint.h"
#include "products/core/ProductRegister.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace ksrapo {

class Launcher;
class Prompter;

class ProductRegisterForm : public QObject {
    Q_OBJECT
public:
    // TextTouroku indexes.
    enum FieldIndex { Name = 0, Price = 1, Number = 2, Remark = 3 };

    explicit ProductRegisterForm(ProductRegister& reg, Prompter* prompter = nullptr, QObject* parent = nullptr);

    ProductRegister& productRegister() { return m_register; }
    void setPrompter(Prompter* p) { m_prompter = p; }

    // File1: the register list as last read, entry n = product n.
    QStringList entries() const { return m_register.entries(); }
    // Beside each entry its price as the list shows it ("120円"; empty for an empty product).
    // Each product file is read once (by the bounded reader) and kept until the settings panel
    // opens again or the file is rewritten here, so a registration reads one file, not all.
    QStringList entryPrices();
    // Prices just read elsewhere (the picker's reading of the register at start-up), so that
    // the list does not read the same files again.
    void knowPrices(const QStringList& names, const QStringList& prices);
    int selected() const { return m_selected; }  // -1 = none
    // Selects entry n and runs ShowProduct; -1 clears the selection.
    void select(int index);

    QString field(int index) const { return m_fields[index]; }
    void setField(int index, const QString& text);
    bool reducedMark() const { return m_reduced; }
    void setReducedMark(bool on);

    // Fills the fields from the selected product file.
    void ShowProduct();

    enum class RegisterOutcome { Registered, NoSelection, Refused };
    // 登録: without a selection "登録する商品Noをクリックしてから下さい" (title 登録). Makes the name
    // and the remark file-safe (written back into the fields), writes the new product file, and
    // only then removes the old one; a name that cannot be a file name or a failed write is
    // reported and leaves the product as it was. Sets the changed flag; on success moves the
    // selection to the next product (not past the last).
    RegisterOutcome RegisterProduct();
    // The same without the message: the reason of a refusal goes to *why.
    RegisterOutcome registerQuietly(QString* why);

    // F5 on the list: asks "登録商品リストを検査しますか？" and on Yes checks the register and
    // shows "検査が完了しました", or what the file system refused (a file that could not be
    // created or deleted) with its reason. Returns whether the check ran.
    bool checkOnRequest();

    // The changed flag: cleared when the settings panel opens. closeRegister(), when the panel
    // closes, first asks whether to register an edit of the fields that was never registered
    // (Yes registers it, No shows the product as its file holds it); then, when the flag is set, clears it and returns true: the picker
    // list must be read again. Registrations are written at once, so nothing else is said.
    bool changed() const { return m_changed; }
    void clearChanged()
    {
        m_changed = false;
        m_prices.clear();
    }
    bool closeRegister();
    // Whether the fields differ from the selected product's file (name, price as its value,
    // remark, mark), and the question about it.
    bool hasUnregisteredEdit() const;
    QString unregisteredEditQuestion() const;

    // CSV: writes the register to path (no question); the desktop export asks first and opens
    // the file with its program through the launcher. The import registers each row through
    // RegisterProduct and reports, at the end, the rows it did not take.
    ProductCsvExport exportCsv(const QString& path);
    void ExportProductCsv(const QString& slipDate, Launcher* launcher);
    ProductCsvImport ImportProductCsv(const QString& path);

    // 印刷: asks which list to print; nothing when cancelled, else the index of the first
    // product to print and whether all pages follow.
    std::optional<ProductListScope> askPrintScope(int firstVisible);
    // The products as the list print shows them (reads each file once).
    QList<ProductListRow> printRows() const;
    // The list print of a scope in the face of the slip title, with the rows read now: the
    // renderer the window hands to the current printer (or a preview, or a PDF).
    std::function<void(PrintSurface&)> listPrintRenderer(const ProductListScope& scope, const QString& face) const;

signals:
    void fieldsChanged();
    void selectionChanged(int index);
    void listChanged();
    // After a registration that moved on: the focus goes into TextTouroku(0).
    void focusName();

private:
    void warn(const QString& text, const QString& title);

    ProductRegister& m_register;
    Prompter* m_prompter = nullptr;
    int m_selected = -1;
    QString m_fields[4];
    bool m_reduced = false;
    bool m_changed = false;
    QHash<QString, QString> m_prices;  // list price by product file name
};

} // namespace ksrapo
