/*
 * Hands a push button's text and state to its style, both for its sizes and for its drawing. The
 * setters only store a value and ask for a repaint, which then reads it.
 */
#include "CRTButton.h"

#include <QPainter>

#include "Theme.h"

CRTButton::CRTButton(const QString& label, CRTButtonStyle style, QWidget* parent)
    : QPushButton(label, parent), m_style(style) {
    // Return belongs to the focused field, never to a default button.
    setAutoDefault(false);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    Theme::addGlow(this, Theme::phosphor(), 0.3, 4);
}

QSize CRTButton::sizeHint() const { return CRTButtonStyle::sizeFor(text()); }

QSize CRTButton::minimumSizeHint() const { return CRTButtonStyle::tightSizeFor(text()); }

void CRTButton::setOpacity(qreal opacity) {
    if (m_opacity == opacity) return;
    m_opacity = opacity;
    update();
}

void CRTButton::setLit(bool lit) {
    if (m_lit == lit) return;
    m_lit = lit;
    update();
}

void CRTButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    m_style.paint(painter, QRectF(rect()), text(), isDown() || m_lit, hasFocus());
}
