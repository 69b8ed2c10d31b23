#pragma once
// The CRT look shared by every view: five phosphor colours, the one
// monospaced face, and the rounded, outlined panel shape.
#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>

class QPainter;
class QWidget;

namespace Theme {

QColor phosphor();
QColor phosphorDim();
QColor phosphorFaint();
QColor bgColor();
QColor panelColor();

// A named colour with its opacity multiplied by opacity.
QColor withOpacity(QColor color, qreal opacity);

// The one monospaced face of the look; the generic monospaced family stands
// in only where it is not installed.
QString fontFamily();

// The theme's face at a size; sizes are in points, one point being one
// logical pixel, tracking is extra space between letters in points.
QFont font(int size, bool bold = false, qreal tracking = 0);

// Dark palette for the standard controls, with phosphor as accent.
QPalette darkPalette();

// Gives the running application the look: the dark palette, the CRT style
// for what Qt draws itself and the style sheet over every window.
void installStyle();

// The standard controls in the look: drop-downs and their lists, sliders,
// scroll bars and menus in phosphor on the panel colour, outlined like the
// buttons and brighter while they have the keyboard focus; menus and
// message boxes in the theme's face.
QString styleSheet();

// The face of the drop-downs and their entries.
QFont menuFont();

// Sets the colour a widget draws its text in.
void setTextColor(QWidget* widget, const QColor& color);

// A text input drawn without a background of its own, so the rounded panel
// behind it shows through, with its text in phosphor.
void makeSeeThroughInput(QWidget* input);

QPainterPath roundedRect(const QRectF& rect, qreal radius);

// Strokes the rounded shape of rect with a 1-point line kept inside rect.
void strokeOutline(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);

// Fills rect with fill clipped to the rounded shape, then strokes its outline.
void paintPanel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& outline);

// Soft light around a widget's drawing: a shadow of color at opacity with
// the given blur radius and no offset.
void addGlow(QWidget* widget, const QColor& color, qreal opacity, qreal radius);

}  // namespace Theme
