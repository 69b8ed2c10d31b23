#pragma once
// Plain text wrapped over at most a few lines, the last one cut off with an
// ellipsis when the text does not fit.
#include <QWidget>

class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(int maxLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Horizontal placement of each line: left by default, right or centred.
    void setAlignment(Qt::Alignment alignment);
    void setText(const QString& text);
    // The lines as shown at the given width.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int maxHintWidth = 4096;
    QString visiblePart(int width) const;

    int m_maxLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_text;
};
