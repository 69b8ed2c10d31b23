#pragma once
// The shortcut hint at the end of the transport row. It takes only the room
// the buttons leave and is left out whole where that is too little, so the
// buttons' labels are never cut for it. The return key sign (U+23CE) is drawn
// rather than set: fonts draw it as a tiny mark or not at all.
#include <QLabel>

class ShortcutHint : public QLabel {
    Q_OBJECT

public:
    explicit ShortcutHint(const QString& text, QWidget* parent = nullptr);

    // The width the whole hint needs; narrower, it is not drawn.
    int fullWidth() const;
    bool isShown() const { return width() >= fullWidth(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
