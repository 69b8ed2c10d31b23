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

void CRTButtonStyle::paint(QPainter& painter, const QRectF& rect, const QString& label,
                           bool pressed) const {
    Theme::paintPanel(painter, rect, 6, pressed ? Theme::phosphorDim() : Theme::panelColor(),
                      primary ? Theme::phosphor() : Theme::phosphorDim());
    painter.save();
    painter.setFont(labelFont());
    painter.setPen(pressed ? Theme::bgColor() : Theme::phosphor());
    // A row too narrow for every label cuts them off at the end.
    const QRectF text = rect.marginsRemoved(QMarginsF(padding()));
    painter.drawText(text, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(label, Qt::ElideRight, static_cast<int>(text.width()) + 1));
    painter.restore();
}
