/*
 * Turns a horizontal box into a vertical one when the width is short. heightForWidth and
 * setGeometry both ask fitsSideBySide, so the height reported matches the arrangement made. Items
 * 0 and 1 are read unchecked: both halves must be added before any size is asked for.
 */
#include "SplitRow.h"

#include <algorithm>

SplitRow::SplitRow(int spacing) : QBoxLayout(QBoxLayout::LeftToRight) { setSpacing(spacing); }

// Minimum widths of 300 and 200 with a spacing of 10 fit in 510; at 509 they stack.
bool SplitRow::fitsSideBySide(int width) const {
    return itemAt(0)->minimumSize().width() + spacing() + itemAt(1)->minimumSize().width() <= width;
}

int SplitRow::heightForWidth(int width) const {
    const int first = itemAt(0)->sizeHint().height();
    const int second = itemAt(1)->sizeHint().height();
    return fitsSideBySide(width) ? std::max(first, second) : first + spacing() + second;
}

QSize SplitRow::sizeHint() const {
    const QSize first = itemAt(0)->sizeHint();
    const QSize second = itemAt(1)->sizeHint();
    return {first.width() + spacing() + second.width(), std::max(first.height(), second.height())};
}

QSize SplitRow::minimumSize() const {
    const QSize first = itemAt(0)->minimumSize();
    const QSize second = itemAt(1)->minimumSize();
    return {std::max(first.width(), second.width()), first.height() + spacing() + second.height()};
}

void SplitRow::setGeometry(const QRect& rect) {
    // The direction is settled first, because the base class places the items along it.
    const auto direction = fitsSideBySide(rect.width()) ? LeftToRight : TopToBottom;
    if (direction != this->direction()) setDirection(direction);
    QBoxLayout::setGeometry(rect);
}
