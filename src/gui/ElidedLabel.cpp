#include "ElidedLabel.h"

#include <QPainter>
#include <QTextLayout>

ElidedLabel::ElidedLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(maxLines) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    // Read out as far as a screen could show it.
    setAccessibleName(visiblePart(maxHintWidth));
    updateGeometry();
    update();
}

void ElidedLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    update();
}

// No character is narrower than a pixel, so no line holds more characters
// than it is wide: the lines shown come from this many characters at most,
// however long the text. Laying out only those keeps a long text cheap.
QString ElidedLabel::visiblePart(int width) const { return m_text.left(qsizetype(m_maxLines) * width + 1); }

QStringList ElidedLabel::lines(int width) const {
    QStringList result;
    if (m_text.isEmpty() || width <= 0) return result;
    const QString text = visiblePart(width);
    QTextLayout layout(text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (result.size() == m_maxLines - 1) {
            // The last line holds the rest, cut off at the end.
            result.append(fontMetrics().elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

int ElidedLabel::heightForWidth(int width) const {
    return static_cast<int>(std::max<qsizetype>(1, lines(width).size())) * fontMetrics().lineSpacing();
}

// As wide as the text on one line, up to the width of any screen.
QSize ElidedLabel::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(visiblePart(maxHintWidth)), heightForWidth(width()));
}

QSize ElidedLabel::minimumSizeHint() const { return QSize(0, fontMetrics().lineSpacing()); }

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const int step = fontMetrics().lineSpacing();
    int y = fontMetrics().ascent();
    for (const QString& line : lines(width())) {
        const int room = width() - fontMetrics().horizontalAdvance(line);
        const int x = (m_alignment & Qt::AlignRight) ? room : (m_alignment & Qt::AlignHCenter) ? room / 2 : 0;
        painter.drawText(x, y, line);
        y += step;
    }
}
