#pragma once
// The one button look: tracked label on a dark rounded fill with an outline,
// inverted while pressed. The glow around it is added by the button itself.
#include <QFont>
#include <QMargins>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

struct CRTButtonStyle {
    bool primary = false;  // bright outline for the main action of its group

    static QFont labelFont();
    static QMargins padding();
    // Where room is short the sides give up padding down to this much
    // before the label itself is cut.
    static constexpr int tightSidePadding = 6;
    // The padded size of a label, and the smallest that still shows it whole.
    static QSize sizeFor(const QString& label);
    static QSize tightSizeFor(const QString& label);
    // The style never dims a button; a caller that disables one draws it
    // at this opacity.
    static constexpr qreal disabledOpacity = 0.4;

    // A button with the keyboard focus shows it as a second, bright ring
    // inside its outline.
    void paint(QPainter& painter, const QRectF& rect, const QString& label, bool pressed, bool focused = false) const;
};
