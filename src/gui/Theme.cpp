/*
 * Builds the application's look from five base colours and one font family. The palette and the
 * style sheet both read those same functions, so a colour changed there reaches widgets drawn from
 * either. installStyle applies the look to the whole application, while the widget helpers adjust
 * a single widget on top of it. The painting helpers share one rounded path, so a panel's fill and
 * its outline follow the same shape, and they hand the painter back in the state they got it.
 */
#include "Theme.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QWidget>

#include "CRTStyle.h"

// The resources live in a static library; nothing else would pull them in.
static void initResources() { Q_INIT_RESOURCE(vantrel); }

namespace Theme {

QColor phosphor() { return QColor::fromRgbF(0.23f, 1.0f, 0.55f); }
// Bright enough for small text on the panel colour: 4.5:1 at the least.
QColor phosphorDim() { return QColor::fromRgbF(0.11f, 0.58f, 0.31f); }
QColor phosphorFaint() { return QColor::fromRgbF(0.05f, 0.23f, 0.13f); }
QColor bgColor() { return QColor::fromRgbF(0.02f, 0.03f, 0.027f); }
QColor panelColor() { return QColor::fromRgbF(0.04f, 0.06f, 0.047f); }

QString fontFamily() { return QStringLiteral("DejaVu Sans Mono"); }

// Scales the alpha the colour already has instead of replacing it: 0.5 at opacity 0.5 becomes
// 0.25. Keep opacity within 0 to 1, so that the product stays a valid alpha.
QColor withOpacity(QColor color, qreal opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QFont font(int size, bool bold, qreal tracking) {
    // Named, not the generic family: what "monospace" resolves to differs
    // from one machine to the next, and with it the whole look.
    QFont f(fontFamily());
    // The list is tried in order, so the generic family serves only where the first is not found.
    f.setFamilies({fontFamily(), QStringLiteral("monospace")});
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(size);
    f.setBold(bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

// Colours set without a group apply to the active, inactive and disabled states alike. The grey
// for disabled text therefore has to be set last, or the general text colours would overwrite it.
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
    // The bevel shades are derived from the button colour, whose brightest component is 60: about
    // 84, 72, 50 and 37 from Light to Dark.
    p.setColor(QPalette::Light, control.lighter(140));
    p.setColor(QPalette::Midlight, control.lighter(120));
    p.setColor(QPalette::Mid, control.darker(120));
    p.setColor(QPalette::Dark, control.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    return p;
}

// Works on a copy of the widget's palette, so its other roles keep their colours. The colour goes
// to the disabled state too, replacing the grey from darkPalette there.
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

// Needs a running QApplication, which takes ownership of the style. The palette follows the style
// because changing the style can reset the palette.
void installStyle() {
    QApplication::setStyle(new CRTStyle);
    QApplication::setPalette(darkPalette());
    // Every window of the application, those Qt makes for it included, in
    // the look of the main window.
    qApp->setStyleSheet(styleSheet());
}

// The QComboBox rules in the style sheet set no font. The size matches the 12px the sheet gives to
// menus.
QFont menuFont() { return font(12, false, 1); }

// The sheet is a template: each @ name is replaced by a colour as #rrggbb, which drops any alpha.
// A new name needs an entry in the replacement list below, placed before any name it begins with.
QString styleSheet() {
    initResources();  // the drop-down arrow
    QString sheet = QStringLiteral(R"(
QComboBox {
    background: @panel; color: @phosphor; border: 1px solid @dim; border-radius: 6px;
    padding: 3px 8px 3px 10px; min-height: 20px;
}
QComboBox:focus { border-color: @phosphor; background: @faint; }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox::down-arrow { image: url(:/down-arrow.svg); width: 10px; height: 6px; }
QComboBox QAbstractItemView {
    background: @panel; color: @phosphor; border: 1px solid @dim; outline: 0;
    selection-background-color: @dim; selection-color: @bg;
}
QComboBox QAbstractItemView::item { padding: 3px 10px; min-height: 18px; }
QComboBox QAbstractItemView::item:selected { background: @dim; color: @bg; }
QSlider { min-height: 16px; }
QSlider::groove:horizontal { height: 4px; background: @faint; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @dim; border-radius: 2px; }
QSlider::handle:horizontal {
    width: 12px; margin: -5px 0; border-radius: 7px; background: @panel; border: 1px solid @phosphor;
}
QSlider::handle:horizontal:focus { background: @phosphor; border-color: @phosphor; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }
QScrollBar::handle:vertical { background: @faint; border-radius: 3px; min-height: 24px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }
QMenuBar { background: @bg; color: @phosphor; font-family: "@family"; font-size: 12px; }
QMenuBar::item:selected { background: @dim; color: @bg; }
QMenu {
    background: @panel; color: @phosphor; border: 1px solid @dim; padding: 4px 0;
    font-family: "@family"; font-size: 12px;
}
QMenu::item { padding: 4px 24px; }
QMenu::item:selected { background: @dim; color: @bg; }
QMenu::separator { height: 1px; background: @dim; margin: 4px 10px; }
QMessageBox QLabel { color: @phosphor; font-family: "@family"; font-size: 13px; }
)");
    // Longest names first, so none is a prefix of a later one.
    for (const auto& [name, colour] :
         {std::pair{"@phosphor", phosphor()}, std::pair{"@panel", panelColor()}, std::pair{"@faint", phosphorFaint()},
          std::pair{"@dim", phosphorDim()}, std::pair{"@bg", bgColor()}})
        sheet.replace(QLatin1String(name), colour.name());
    // The rules put this name in quotes, since it contains spaces.
    sheet.replace(QLatin1String("@family"), fontFamily());
    return sheet;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// With radius 6 the line's centre runs at 5.5 and its outer edge at 6, matching the edge of
// paintPanel's fill.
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

// The outline comes second so that the fill cannot cover it.
void paintPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(rect, radius), fill);
    painter.restore();
    strokeOutline(painter, rect, radius, outline);
}

// A widget holds one graphics effect and owns it, so a second call replaces the first glow.
void addGlow(QWidget* widget, const QColor& color, qreal opacity, qreal radius) {
    auto* glow = new QGraphicsDropShadowEffect(widget);
    glow->setColor(withOpacity(color, opacity));
    // Qt's blur radius is the reach of the blur; a shadow radius reaches
    // about twice as far as its standard deviation.
    glow->setBlurRadius(radius * 2);
    // The effect's default offset is down and to the right; zero spreads the light evenly on all
    // sides.
    glow->setOffset(0, 0);
    widget->setGraphicsEffect(glow);
}

}  // namespace Theme
