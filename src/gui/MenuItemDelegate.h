#pragma once
// Draws the entries of a drop-down list as the style sheet says and its
// separators as a visible line in the theme, where the platform style
// would draw them in the list's own background colour.
#include <QStyledItemDelegate>

class MenuItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static bool isSeparator(const QModelIndex& index);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
