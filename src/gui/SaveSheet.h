#pragma once
// The sheet that names the current voice and saves it as a custom voice;
// its hint tells in advance what SAVE will do. It is part of the main
// window, not a window of its own: a fixed-size panel attached to the top
// of the window's content over a dimmed backdrop, modal to that window while
// it is open (the rest of the window takes no clicks, keys, shortcuts or
// focus), closed by CANCEL, Escape or a successful save.
#include <QWidget>

class CRTButton;
class ElidedLabel;
class QLabel;
class QLineEdit;
class VoiceModel;

class SaveSheet : public QWidget {
    Q_OBJECT

public:
    // window: the content the sheet covers while open; it owns the sheet.
    SaveSheet(VoiceModel* model, QWidget* window);

    // What saving the typed name would do.
    static QString saveHint(const VoiceModel& model, const QString& typed);

    // The name as typed, neither trimmed nor upper-cased.
    QString newPresetName() const;
    // Empties the name field and opens the sheet over its window.
    void present();
    void commitSave();
    void cancel();
    QWidget* panel() const { return m_panel; }

    static constexpr int panelWidth = 340;

signals:
    void saved(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void close();
    void fitToWindow();

    VoiceModel* m_model = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_field = nullptr;
    ElidedLabel* m_hint = nullptr;
    CRTButton* m_save = nullptr;
    QWidget* m_focusBefore = nullptr;  // where the keyboard was when it opened
};
