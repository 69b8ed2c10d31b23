#include "LinkLabel.h"

#include <QKeyEvent>
#include <QPainter>

#include "Theme.h"

namespace {

// The focus ring's corners, as a button's ring inside its outline.
constexpr qreal ringRadius = 3;

}  // namespace

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::TabFocus);
    // Room for the ring, kept while it is not drawn so that nothing moves
    // when the focus comes.
    setContentsMargins(4, 2, 4, 2);
}

void LinkLabel::setLink(const QUrl& url, const QString& text) {
    m_url = url;
    setText(QStringLiteral("<a href=\"%1\" style=\"color: %2; text-decoration: none\">%3</a>")
                .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), palette().color(QPalette::WindowText).name(),
                     text.toHtmlEscaped()));
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !m_url.isEmpty()) {
        emit linkActivated(m_url.toString(QUrl::FullyEncoded));
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    Theme::strokeOutline(painter, QRectF(rect()), ringRadius, Theme::phosphor());
}
