/*
 * Draws push buttons and message box signs itself and passes other elements on to Fusion.
 * Measuring and drawing both put the text through buttonLabel, so the room asked for matches what
 * is drawn. A CRTButton paints itself and brings its own glow, so polish and unpolish leave its
 * effect alone.
 */
#include "CRTStyle.h"

#include <QGraphicsEffect>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include "CRTButton.h"
#include "CRTButtonStyle.h"
#include "Theme.h"

namespace {

// A message box's sign: a character in a phosphor ring.
QIcon sign(QChar character) {
    QIcon icon;
    for (int size : {32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::phosphor(), size / 16.0));
        // Half of the pen's width falls outside the ellipse, so the inset keeps the ring whole: at
        // 32 the pen is 2 wide and the ring's outer edge lies 1 inside the pixmap.
        const qreal inset = size / 16.0;
        painter.drawEllipse(QRectF(0, 0, size, size).adjusted(inset, inset, -inset, -inset));
        painter.setFont(Theme::font(size / 2, true));
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(character));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

CRTStyle::CRTStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

// "S&ave && Quit" becomes "SAVE & QUIT"; a lone ampersand at the very end is dropped.
QString CRTStyle::buttonLabel(const QString& text) {
    QString label;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&&" stands for one ampersand; a lone one marks the next letter.
        if (text[i] == u'&' && ++i == text.size()) break;
        label += text[i];
    }
    return label.toUpper();
}

void CRTStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // The cast gives null for an option of another type, which then takes the base style's way
    // too.
    if (element != CE_PushButton || !button) return QProxyStyle::drawControl(element, option, painter, widget);
    painter->save();
    if (!(button->state & State_Enabled)) painter->setOpacity(CRTButtonStyle::disabledOpacity);
    const CRTButtonStyle style{bool(button->features & QStyleOptionButton::DefaultButton)};
    // A checked button is drawn as pressed, just like one held down.
    style.paint(*painter, QRectF(button->rect), buttonLabel(button->text),
                bool(button->state & (State_Sunken | State_On)), bool(button->state & State_HasFocus));
    painter->restore();
}

QSize CRTStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (type != CT_PushButton || !button) return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The size passed in is not used: the label is measured anew, in the capitals and font it is
    // drawn with.
    return CRTButtonStyle::sizeFor(buttonLabel(button->text));
}

QIcon CRTStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    switch (icon) {
    case SP_MessageBoxInformation:
        return sign(u'i');
    case SP_MessageBoxQuestion:
        return sign(u'?');
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical:
        return sign(u'!');
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
}

// The glow that every button of the look has; the window's own buttons
// bring theirs.
void CRTStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // A widget holds one graphics effect and setting another deletes it, so an effect already
    // there is kept.
    if (qobject_cast<QPushButton*>(widget) && !qobject_cast<CRTButton*>(widget) && !widget->graphicsEffect())
        Theme::addGlow(widget, Theme::phosphor(), 0.3, 4);
}

void CRTStyle::unpolish(QWidget* widget) {
    if (qobject_cast<QPushButton*>(widget) && !qobject_cast<CRTButton*>(widget)) widget->setGraphicsEffect(nullptr);
    QProxyStyle::unpolish(widget);
}
