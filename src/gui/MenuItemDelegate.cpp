/*
 * Paints and measures the rows of a drop-down list, handling separators itself and leaving other
 * rows to QStyledItemDelegate; both overrides use the same test, so a row drawn as a line is also
 * measured as one.
 */
#include "MenuItemDelegate.h"

#include <QPainter>

#include "Theme.h"

namespace {

constexpr int separatorHeight = 9;
constexpr int separatorInset = 10;

}  // namespace

// QComboBox::insertSeparator marks its entry so.
bool MenuItemDelegate::isSeparator(const QModelIndex& index) {
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void MenuItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!isSeparator(index)) return QStyledItemDelegate::paint(painter, option, index);
    const int y = option.rect.center().y();
    // A row 200 pixels wide gets a line of 180, with 10 left free at each end.
    painter->fillRect(QRect(option.rect.left() + separatorInset, y, option.rect.width() - 2 * separatorInset, 1),
                      Theme::phosphorDim());
}

QSize MenuItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (isSeparator(index)) return QSize(0, separatorHeight);
    return QStyledItemDelegate::sizeHint(option, index);
}
