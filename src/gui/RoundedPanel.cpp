/*
 * Paints a rounded panel whose outline changes while a chosen field has the keyboard focus; an
 * event filter on that field asks for the repaint, and painting reads the focus afresh.
 */
#include "RoundedPanel.h"

#include <QEvent>
#include <QPainter>

#include "Theme.h"

RoundedPanel::RoundedPanel(qreal radius, QColor fill, QColor outline, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(fill), m_outline(outline) {}

void RoundedPanel::setFocusOutline(QWidget* focusField, QColor outline) {
    m_focusField = focusField;
    m_focusOutline = outline;
    // Needs a non-null field; without this call paintEvent() keeps to the plain outline.
    m_focusField->installEventFilter(this);
}

bool RoundedPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_focusField && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool focused = m_focusField && m_focusField->hasFocus();
    Theme::paintPanel(painter, QRectF(rect()), m_radius, m_fill, focused ? m_focusOutline : m_outline);
}
