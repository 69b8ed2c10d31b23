#pragma once
// A web link in a line of text: one stop for Tab, opened by a click or by
// Return, Enter or Space, its keyboard focus shown as the theme's bright
// ring around it. A plain label stops twice on the way (the label, then its
// anchor) and marks the anchor with the platform's dotted rectangle.
#include <QLabel>
#include <QUrl>

class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    // Shows text as a link to url, in the label's text colour, not underlined.
    void setLink(const QUrl& url, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl m_url;
};
