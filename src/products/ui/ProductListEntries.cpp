/*
 * Shows product names with their prices right-aligned in the same row of a list.
 * showProductEntries stores each price under kProductPriceRole beside the entry's text and
 * rebuilds the list only when names or prices differ from what it holds. ProductPriceDelegate then
 * reads that role when painting: it draws the row's background once, the name in a rect shortened
 * by the price's width, and the price at the right edge.
 */
#include "products/ui/ProductListEntries.h"

#include <QApplication>
#include <QPainter>

namespace ksrapo {

namespace {
constexpr int kPriceMargin = 4;  // pixels between the price and the row's right edge
}

void ProductPriceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An entry with no price, or with no data in the role at all, gives an empty text here and is
    // painted the default way.
    const QString price = index.data(kProductPriceRole).toString();
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (price.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The name is drawn short of the price's column, so that a long name is elided instead of
    // running under the price.
    const int priceWidth = opt.fontMetrics.horizontalAdvance(price) + 2 * kPriceMargin;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
    QStyleOptionViewItem name(opt);
    name.rect.setRight(opt.rect.right() - priceWidth);
    // Without the flag the style draws no focus frame around the shortened name rect alone.
    name.state &= ~QStyle::State_HasFocus;
    // The full-width background was already drawn above; the name's narrower rect does not paint
    // it a second time.
    name.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &name, painter, opt.widget);
    painter->save();
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    // The colour group and role follow the row's state, so a selected row's price matches the
    // highlighted name.
    painter->setPen(opt.palette.color(opt.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive,
                                      selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(opt.font);
    painter->drawText(opt.rect.adjusted(0, 0, -kPriceMargin, 0), Qt::AlignRight | Qt::AlignVCenter, price);
    painter->restore();
}

bool showProductEntries(QListWidget* list, const QStringList& names, const QStringList& prices)
{
    // prices.value(k) gives an empty text past the end of prices, the same as an entry with no
    // price.
    bool same = list->count() == names.size();
    for (int k = 0; same && k < names.size(); ++k)
        same = list->item(k)->text() == names[k] && list->item(k)->data(kProductPriceRole).toString() == prices.value(k);
    if (same)
        return false;
    list->clear();
    for (int k = 0; k < names.size(); ++k) {
        auto* item = new QListWidgetItem(names[k], list);
        item->setData(kProductPriceRole, prices.value(k));
    }
    return true;
}

} // namespace ksrapo
