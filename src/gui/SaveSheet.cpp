#include "SaveSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CRTButton.h"
#include "RoundedPanel.h"
#include "Theme.h"
#include "VoiceModel.h"

SaveSheet::SaveSheet(VoiceModel* model, QWidget* parent)
    : QDialog(parent, Qt::Sheet), m_model(model) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle("SAVE THIS VOICE");
    setFixedWidth(340);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Theme::bgColor());
    setPalette(background);

    auto* title = new QLabel("SAVE THIS VOICE");
    title->setFont(Theme::font(13, true, 3));
    Theme::setTextColor(title, Theme::phosphor());

    auto* fieldPanel = new RoundedPanel(6, Theme::panelColor(), Theme::phosphorDim());
    m_field = new QLineEdit;
    m_field->setObjectName("name");
    m_field->setPlaceholderText("VOICE NAME");
    m_field->setFrame(false);
    m_field->setFont(Theme::font(14));
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    Theme::makeSeeThroughInput(m_field);
    auto* fieldLayout = new QVBoxLayout(fieldPanel);
    fieldLayout->setContentsMargins(10, 10, 10, 10);
    fieldLayout->addWidget(m_field);
    fieldPanel->setFocusOutline(m_field, Theme::phosphor());

    m_hint = new QLabel;
    m_hint->setObjectName("hint");
    m_hint->setFont(Theme::font(10));
    Theme::setTextColor(m_hint, Theme::phosphorDim());

    auto* cancel = new CRTButton("CANCEL", CRTButtonStyle{false});
    cancel->setObjectName("cancel");
    m_save = new CRTButton("SAVE", CRTButtonStyle{true});
    m_save->setObjectName("save");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addWidget(fieldPanel);
    column->addWidget(m_hint);
    column->addLayout(buttons);

    // Escape reaches QDialog::reject, which cancels like CANCEL.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SaveSheet::commitSave);
    connect(m_field, &QLineEdit::returnPressed, this, &SaveSheet::commitSave);
    connect(m_field, &QLineEdit::textChanged, this, &SaveSheet::refresh);
    connect(m_model, &VoiceModel::customPresetsChanged, this, &SaveSheet::refresh);
    refresh();
}

QString SaveSheet::saveHint(const VoiceModel& model, const QString& typed) {
    if (typed.trimmed().isEmpty()) return "NAME IT, THEN PRESS SAVE";
    const auto name = VoiceModel::savableName(typed.trimmed());
    if (!name) return "A STOCK VOICE HAS THAT NAME";
    if (model.customPresets().count(name->toStdString())) return "REPLACES YOUR VOICE " + *name;
    return "SAVES AS " + *name;
}

QString SaveSheet::newPresetName() const { return m_field->text(); }

void SaveSheet::present() {
    m_field->clear();
    open();
}

void SaveSheet::commitSave() {
    if (!VoiceModel::savableName(newPresetName())) return;
    if (const auto name = m_model->saveCustomPreset(newPresetName())) emit saved(*name);
    accept();
}

void SaveSheet::refresh() {
    m_hint->setText(saveHint(*m_model, newPresetName()));
    const bool savable = VoiceModel::savableName(newPresetName()).has_value();
    m_save->setEnabled(savable);
    m_save->setOpacity(savable ? 1.0 : 0.4);
}
