#pragma once
// The modal sheet that names the current voice and saves it as a custom
// voice; its hint tells in advance what SAVE will do.
#include <QDialog>

class CRTButton;
class QLabel;
class QLineEdit;
class VoiceModel;

class SaveSheet : public QDialog {
    Q_OBJECT

public:
    SaveSheet(VoiceModel* model, QWidget* parent);

    // What saving the typed name would do.
    static QString saveHint(const VoiceModel& model, const QString& typed);

    // The name as typed, neither trimmed nor upper-cased.
    QString newPresetName() const;
    // Empties the name field and shows the sheet over its window.
    void present();
    void commitSave();

signals:
    void saved(const QString& name);

private:
    void refresh();

    VoiceModel* m_model = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_hint = nullptr;
    CRTButton* m_save = nullptr;
};
