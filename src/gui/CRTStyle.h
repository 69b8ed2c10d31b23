#pragma once
// The application's style: Fusion, with what the style sheet cannot reach
// drawn in the CRT look, so that the dialogs Qt builds itself (message
// boxes, the file dialog's questions) match the window. Every push button is
// drawn with CRTButtonStyle and its glow, primary when it is its dialog's
// default; the message boxes' icons are phosphor signs on the dark glass.
#include <QProxyStyle>

class CRTStyle : public QProxyStyle {
    Q_OBJECT

public:
    CRTStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // A button's text as the look shows it: in capitals, without the
    // ampersands that mark mnemonics.
    static QString buttonLabel(const QString& text);
};
