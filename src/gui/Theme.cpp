#include "Theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QStyleFactory>
#include <QWidget>

#include "ScopeView.h"

namespace Theme {

QColor phosphor() { return ScopeView::phosphor(); }
QColor phosphorDim() { return QColor::fromRgbF(0.1f, 0.54f, 0.29f); }
QColor phosphorFaint() { return QColor::fromRgbF(0.05f, 0.23f, 0.13f); }
QColor bgColor() { return QColor::fromRgbF(0.02f, 0.03f, 0.027f); }
QColor panelColor() { return QColor::fromRgbF(0.04f, 0.06f, 0.047f); }

QString fontFamily() { return QStringLiteral("DejaVu Sans Mono"); }

QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QFont font(int size, bool bold, qreal tracking) {
    // Named, not the generic family: what "monospace" resolves to differs
    // from one machine to the next, and with it the whole look.
    QFont f(fontFamily());
    f.setFamilies({fontFamily(), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(size);
    f.setBold(bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

QPalette darkPalette() {
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor control(0x3a, 0x3c, 0x3b);
    QPalette p;
    p.setColor(QPalette::Window, bgColor());
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, panelColor());
    p.setColor(QPalette::AlternateBase, control);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, phosphorDim());
    p.setColor(QPalette::Button, control);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, phosphor());
    p.setColor(QPalette::Highlight, phosphor());
    p.setColor(QPalette::HighlightedText, bgColor());
    p.setColor(QPalette::Link, phosphor());
    p.setColor(QPalette::ToolTipBase, panelColor());
    p.setColor(QPalette::ToolTipText, phosphor());
    p.setColor(QPalette::Light, control.lighter(140));
    p.setColor(QPalette::Midlight, control.lighter(120));
    p.setColor(QPalette::Mid, control.darker(120));
    p.setColor(QPalette::Dark, control.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, color);
    widget->setPalette(p);
}

void makeSeeThroughInput(QWidget* input) {
    QPalette p = input->palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, phosphor());
    input->setPalette(p);
}

void installStyle() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(darkPalette());
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void strokeOutline(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half a point inwards so the whole line lies inside the widget.
    painter.drawPath(roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    painter.restore();
}

void paintPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                const QColor& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect, radius), fill);
    painter.restore();
    strokeOutline(painter, rect, radius, outline);
}

void addGlow(QWidget* widget, const QColor& color, qreal opacity, qreal radius) {
    auto* glow = new QGraphicsDropShadowEffect(widget);
    glow->setColor(withOpacity(color, opacity));
    // Qt's blur radius is the reach of the blur; a shadow radius reaches
    // about twice as far as its standard deviation.
    glow->setBlurRadius(radius * 2);
    glow->setOffset(0, 0);
    widget->setGraphicsEffect(glow);
}

}  // namespace Theme
