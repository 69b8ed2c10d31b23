#include "RoundedPanel.h"

#include <QPainter>

#include "Theme.h"

RoundedPanel::RoundedPanel(qreal radius, QColor fill, QColor outline, QWidget* parent)
    : QWidget(parent), m_radius(radius), m_fill(fill), m_outline(outline) {}

void RoundedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Theme::paintPanel(painter, QRectF(rect()), m_radius, m_fill, m_outline);
}
