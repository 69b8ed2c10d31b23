#pragma once
// A push button drawn with CRTButtonStyle and wrapped in a faint glow.
#include <QPushButton>

#include "CRTButtonStyle.h"

class CRTButton : public QPushButton {
    Q_OBJECT

public:
    CRTButton(const QString& label, CRTButtonStyle style, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The style never dims a button; a caller that disables one dims it here.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // A lit button shows that what it started goes on: drawn as if held down.
    bool isLit() const { return m_lit; }
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CRTButtonStyle m_style;
    qreal m_opacity = 1.0;
    bool m_lit = false;
};
