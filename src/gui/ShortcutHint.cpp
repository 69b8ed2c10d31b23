/*
 * Draws one line of text flush right, stroking each return sign as a path in a gap one "M" wide.
 * fullWidth and paintEvent split the text at the same sign and add up the same advances, so the
 * width measured is the width drawn.
 */
#include "ShortcutHint.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr char16_t returnSign = u'\u23CE';

}  // namespace

ShortcutHint::ShortcutHint(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// One character cell stands in for the sign, as wide as any other letter of
// the monospaced face.
int ShortcutHint::fullWidth() const {
    const QFontMetrics metrics = fontMetrics();
    int width = 0;
    for (const QString& part : text().split(QChar(returnSign))) width += metrics.horizontalAdvance(part);
    return width + int(text().count(QChar(returnSign))) * metrics.horizontalAdvance(QLatin1Char('M'));
}

// Asking for no width keeps the text from widening the row; the Expanding policy then lets the
// label grow into what is left over.
QSize ShortcutHint::sizeHint() const { return QSize(0, fontMetrics().height()); }

QSize ShortcutHint::minimumSizeHint() const { return sizeHint(); }

void ShortcutHint::paintEvent(QPaintEvent*) {
    if (!isShown()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = palette().color(QPalette::WindowText);
    painter.setPen(colour);
    const QFontMetrics metrics = fontMetrics();
    const int baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    const double cell = metrics.horizontalAdvance(QLatin1Char('M'));
    // Not negative here, as isShown() has made sure the whole hint fits.
    double x = width() - fullWidth();
    const QStringList parts = text().split(QChar(returnSign));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        painter.drawText(QPointF(x, baseline), parts[i]);
        x += metrics.horizontalAdvance(parts[i]);
        // Signs stand only between parts, one fewer than the parts. A text ending in the sign
        // still gets it drawn, since the split then yields an empty last part.
        if (i + 1 == parts.size()) break;
        // The sign: a line down from the top right, then left to an arrowhead,
        // filling the cell up to the capital height.
        const double top = baseline - metrics.capHeight();
        const double bottom = baseline - 1.5;
        const double left = x + 1, right = x + cell - 1.5;
        // With a capital height of 11.5 the stem is 10 long and head is 4, so the arrowhead's
        // lower tip ends 2.5 below the baseline.
        const double head = (bottom - top) * 0.4;
        QPainterPath sign;
        sign.moveTo(right, top);
        sign.lineTo(right, bottom);
        sign.lineTo(left, bottom);
        sign.moveTo(left + head, bottom - head);
        sign.lineTo(left, bottom);
        sign.lineTo(left + head, bottom + head);
        painter.strokePath(sign, QPen(colour, 1.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        x += cell;
    }
}
