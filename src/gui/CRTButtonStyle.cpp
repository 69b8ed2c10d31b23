/*
 * Measures and draws a button from its label, with the primary flag as its only state. The sizes
 * and the drawing share one font and one padding, so a label fits the room that was measured for
 * it.
 */
#include "CRTButtonStyle.h"

#include <QFontMetrics>
#include <QPainter>

#include "Theme.h"

QFont CRTButtonStyle::labelFont() { return Theme::font(13, false, 3); }

QMargins CRTButtonStyle::padding() { return QMargins(20, 9, 20, 9); }

QSize CRTButtonStyle::sizeFor(const QString& label) {
    const QFontMetrics fm(labelFont());
    return QSize(fm.horizontalAdvance(label), fm.height()).grownBy(padding());
}

QSize CRTButtonStyle::tightSizeFor(const QString& label) {
    const QMargins full = padding();
    // With 20 at each side and 6 kept, the width shrinks by 14 + 14 = 28; the height stays.
    return sizeFor(label).shrunkBy(QMargins(full.left() - tightSidePadding, 0, full.right() - tightSidePadding, 0));
}

void CRTButtonStyle::paint(QPainter& painter, const QRectF& rect, const QString& label, bool pressed,
                           bool focused) const {
    Theme::paintPanel(painter, rect, 6, pressed ? Theme::phosphorDim() : Theme::panelColor(),
                      primary ? Theme::phosphor() : Theme::phosphorDim());
    if (focused) Theme::strokeOutline(painter, rect.adjusted(1, 1, -1, -1), 5, Theme::phosphor());
    painter.save();
    painter.setFont(labelFont());
    painter.setPen(pressed ? Theme::bgColor() : Theme::phosphor());
    // Centred, so a button narrower than its full padding keeps the label
    // whole; only one narrower than that cuts it off at the end.
    const QRectF text =
        rect.marginsRemoved(QMarginsF(tightSidePadding, padding().top(), tightSidePadding, padding().bottom()));
    // The cast rounds down, so the extra pixel keeps a label that just fills the width from being
    // elided.
    painter.drawText(text, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(label, Qt::ElideRight, static_cast<int>(text.width()) + 1));
    painter.restore();
}
