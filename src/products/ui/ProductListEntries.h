#pragma once
// The two product lists (File1 of the register frame, File2 of the picker) show each product's
// file name as the entry's text and its price beside it, right-aligned in the entry's row. The
// price is a role of the entry, drawn by ProductPriceDelegate, so the entry's text stays the
// product's file name.
#include <QListWidget>
#include <QStringList>
#include <QStyledItemDelegate>

namespace ksrapo {

// The role of an entry that holds the price shown beside its name ("120円", or empty).
inline constexpr int kProductPriceRole = Qt::UserRole + 1;

class ProductPriceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Fills the list with names and prices (prices may be shorter than names: the rest show no
// price), only when they differ from what it shows, so that the selection and the scroll
// position stay while nothing changed. Returns whether the list was refilled.
bool showProductEntries(QListWidget* list, const QStringList& names, const QStringList& prices);

} // namespace ksrapo
