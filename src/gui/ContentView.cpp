#include "ContentView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "Accessibility.h"
#include "AdaptiveGridLayout.h"
#include "AudioPlayer.h"
#include "CRTButton.h"
#include "ElidedLabel.h"
#include "Harmony.h"
#include "LinkLabel.h"
#include "MenuItemDelegate.h"
#include "ParamSlider.h"
#include "RoundedPanel.h"
#include "SaveSheet.h"
#include "ScopeView.h"
#include "ShortcutHint.h"
#include "SplitRow.h"
#include "Synth.h"
#include "TextEditor.h"
#include "Theme.h"
#include "VoiceModel.h"

using namespace vantrel;

namespace {

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    Theme::setTextColor(label, color);
    return label;
}

// More than any notice needs at the window's smallest width.
constexpr int noticeLines = 8;

// The widest a saved voice's name is shown in the preset menu.
constexpr int menuTextWidth = 260;

// Marks the preset menu's entries of saved voices.
constexpr int savedVoiceRole = Qt::UserRole + 1;

}  // namespace

ContentView::ContentView(VoiceModel* model, QWidget* parent)
    : QWidget(parent),
      confirmDelete([this](const QString& name) { return deleteQuestion(name, this)->exec() == QMessageBox::Yes; }),
      m_model(model) {
    Accessibility::install();
    // The height is what the rows need at their smallest: the screen and the
    // editor give up height first. On a lower screen the window scrolls.
    setMinimumWidth(minimumWidth);
    setPalette(Theme::darkPalette());
    setAutoFillBackground(true);
    setStyleSheet(Theme::styleSheet());

    auto* scope = new ScopeView(m_model, m_model->player());
    m_readout = new ElidedLabel(2);
    m_readout->setObjectName("readout");
    m_readout->setAccessibleDescription(tr("Phonemes"));
    m_readout->setFont(Theme::font(11));
    Theme::setTextColor(m_readout, Theme::phosphorDim());
    m_readout->setText(m_model->phonemeReadout());
    // Always two lines high, however much or little the text gives, so the
    // rows below do not move while typing.
    m_readout->setFixedHeight(2 * m_readout->fontMetrics().lineSpacing());
    m_saveSheet = new SaveSheet(m_model, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    column->addLayout(buildHeader());
    column->addWidget(scope, 1);
    column->addWidget(buildEditor());
    column->addWidget(m_readout);
    column->addLayout(buildTransport());
    column->addWidget(buildControls());
    column->addLayout(buildFooter());

    connect(m_model, &VoiceModel::textChanged, this, [this] {
        if (m_editor->text() != m_model->text()) m_editor->setText(m_model->text());
    });
    connect(m_model, &VoiceModel::phonemeReadoutChanged, this,
            [this] { m_readout->setText(m_model->phonemeReadout()); });
    connect(m_model, &VoiceModel::paramsChanged, this, [this] {
        showParams();
        dropStalePresetSelection();
    });
    connect(m_model, &VoiceModel::customPresetsChanged, this, &ContentView::rebuildPresetMenu);
    connect(m_model, &VoiceModel::updateAvailableChanged, this, &ContentView::showUpdate);
    connect(m_model, &VoiceModel::renderProgressChanged, this, &ContentView::showRenderProgress);
    connect(m_model, &VoiceModel::failed, this, &ContentView::showNotice);
    connect(m_model, &VoiceModel::unheard, this, &ContentView::showNotice);
    connect(m_model, &VoiceModel::exported, this, [this](const QString& path) { showNotice("WROTE " + path); });
    connect(m_saveSheet, &SaveSheet::saved, this, [this](const QString& name) { setPresetSelection(name, true); });

    rebuildPresetMenu();
    showParams();
    showUpdate();
    showRenderProgress();
}

QLayout* ContentView::buildHeader() {
    auto* title = makeLabel("VANTREL", Theme::font(22, true, 6), Theme::phosphor());
    Theme::addGlow(title, Theme::phosphor(), 0.55, 6);
    auto* subtitle =
        makeLabel("FORMANT SYNTHESIS // NO SAMPLES // NO NEURAL", Theme::font(10, false, 2), Theme::phosphorDim());
    // Bottom-aligned, the subtitle is lifted by the difference of the
    // descents so both texts share the title's baseline.
    subtitle->setContentsMargins(0, 0, 0, title->fontMetrics().descent() - subtitle->fontMetrics().descent());
    auto* row = new QHBoxLayout;
    row->addWidget(title, 0, Qt::AlignBottom);
    row->addStretch(1);
    row->addWidget(subtitle, 0, Qt::AlignBottom);
    return row;
}

QWidget* ContentView::buildEditor() {
    auto* panel = new RoundedPanel(8, Theme::panelColor(), Theme::phosphorFaint());
    panel->setMinimumHeight(48);  // a line of text and its insets
    panel->setMaximumHeight(110);
    m_editor = new TextEditor;
    m_editor->setObjectName("editor");
    m_editor->setAccessibleName(tr("Text to speak"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(Theme::font(15));
    m_editor->document()->setDocumentMargin(10);
    m_editor->viewport()->setAutoFillBackground(false);
    Theme::makeSeeThroughInput(m_editor);
    m_editor->setText(m_model->text());  // laid out once, in its final font
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_editor);
    panel->setFocusOutline(m_editor, Theme::phosphorDim());
    connect(m_editor, &TextEditor::textEdited, m_model, &VoiceModel::setText);
    return panel;
}

QLayout* ContentView::buildTransport() {
    auto* speak = new CRTButton("SPEAK", CRTButtonStyle{true});
    speak->setObjectName("speak");
    speak->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    speak->setAccessibleName(tr("Speak"));
    auto* stop = new CRTButton("STOP", CRTButtonStyle{false});
    stop->setObjectName("stop");
    stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    stop->setAccessibleName(tr("Stop"));
    auto* exportWav = new CRTButton("EXPORT WAV", CRTButtonStyle{false});
    exportWav->setObjectName("exportWav");
    exportWav->setAccessibleName(tr("Export WAV"));
    m_presetMenu = new QComboBox;
    m_presetMenu->setObjectName("presetMenu");
    // On Linux a drop-down reads out its current entry as its name; what it
    // is for goes into its description.
    m_presetMenu->setAccessibleName(tr("Preset"));
    m_presetMenu->setAccessibleDescription(tr("Voice preset"));
    m_presetMenu->setFixedWidth(180);
    m_presetMenu->setFont(Theme::menuFont());
    m_presetMenu->setItemDelegate(new MenuItemDelegate(m_presetMenu));
    auto* saveVoice = new CRTButton("SAVE VOICE", CRTButtonStyle{false});
    m_exportAction = new QAction(tr("&Export WAV\u2026"), this);
    m_exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_saveVoiceAction = new QAction(tr("&Save Voice\u2026"), this);
    m_saveVoiceAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addAction(m_exportAction);
    addAction(m_saveVoiceAction);
    saveVoice->setObjectName("saveVoice");
    saveVoice->setAccessibleName(tr("Save voice"));
    m_delete = new CRTButton("DELETE", CRTButtonStyle{false});
    m_delete->setObjectName("delete");
    m_delete->setAccessibleName(tr("Delete voice"));
    m_delete->setVisible(false);

    // The buttons that act on the text, then the voice's menu and buttons
    // with the hint: one row, or two where the window is too narrow.
    auto* row = new SplitRow(10);
    auto* speechButtons = new QHBoxLayout;
    auto* voiceButtons = new QHBoxLayout;
    for (QBoxLayout* half : {speechButtons, voiceButtons}) half->setSpacing(10);
    for (QWidget* item : std::initializer_list<QWidget*>{speak, stop, exportWav})
        speechButtons->addWidget(item, 0, Qt::AlignVCenter);
    for (QWidget* item : std::initializer_list<QWidget*>{m_presetMenu, saveVoice, m_delete})
        voiceButtons->addWidget(item, 0, Qt::AlignVCenter);
    // The hint fills what the buttons leave, at the right, and gives way
    // first when the row runs short.
    m_hint = new ShortcutHint(QString());
    m_hint->setObjectName("hint");
    m_hint->setFont(Theme::font(10));
    Theme::setTextColor(m_hint, Theme::phosphorDim());
    voiceButtons->addWidget(m_hint, 1, Qt::AlignVCenter);
    // Above the voice's row, the buttons keep their own width at the left.
    speechButtons->addStretch(1);
    row->addLayout(speechButtons);
    row->addLayout(voiceButtons, 1);

    // SPEAK is lit while it is heard; STOP can be used only while there is
    // something to stop. A screen reader hears both states.
    const auto showActivity = [this, speak, stop] {
        const bool playing = m_model->player()->isPlaying();
        speak->setLit(playing);
        speak->setAccessibleDescription(playing ? tr("Speaking") : QString());
        stop->setEnabled(m_model->stoppable());
        stop->setOpacity(stop->isEnabled() ? 1.0 : CRTButtonStyle::disabledOpacity);
    };
    showActivity();
    connect(m_model, &VoiceModel::activityChanged, this, showActivity);
    connect(speak, &QPushButton::clicked, m_model, &VoiceModel::speak);
    connect(stop, &QPushButton::clicked, m_model, &VoiceModel::stop);
    connect(m_exportAction, &QAction::triggered, m_model, &VoiceModel::exportWav);
    connect(m_saveVoiceAction, &QAction::triggered, m_saveSheet, &SaveSheet::present);
    connect(exportWav, &QPushButton::clicked, m_exportAction, &QAction::trigger);
    connect(saveVoice, &QPushButton::clicked, m_saveVoiceAction, &QAction::trigger);
    // Each button's tooltip names it with its shortcut.
    const auto tip = [](CRTButton* button, const QString& name, const QKeySequence& keys) {
        button->setToolTip(QStringLiteral("%1 (%2)").arg(name, keys.toString(QKeySequence::NativeText)));
    };
    tip(speak, tr("Speak"), speak->shortcut());
    tip(stop, tr("Stop"), stop->shortcut());
    tip(exportWav, tr("Export WAV"), m_exportAction->shortcut());
    tip(saveVoice, tr("Save voice"), m_saveVoiceAction->shortcut());
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (!m_presetSelection || !confirmDelete(*m_presetSelection)) return;
        m_model->deleteCustomPreset(*m_presetSelection);
        setPresetSelection(std::nullopt);
    });
    connect(m_presetMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Up or Down on the closed menu changes its entry, which is its
        // name on Linux: a screen reader hears the new voice by that change.
        if (QAccessible::isActive() && !m_presetMenu->view()->isVisible()) {
            QAccessibleEvent renamed(m_presetMenu, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        const QVariant name = m_presetMenu->itemData(index);
        setPresetSelection(name.isValid() ? std::optional<QString>(name.toString()) : std::nullopt,
                           m_presetMenu->itemData(index, savedVoiceRole).toBool());
    });
    return row;
}

QWidget* ContentView::buildControls() {
    auto* panel = new RoundedPanel(10, Theme::panelColor(), Theme::phosphorFaint());
    panel->setObjectName("controls");
    m_grid = new AdaptiveGridLayout(170, 24, 12, panel);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setMinimumColumns(3);  // as many as the window's minimum width holds
    // A slider for every numeric parameter, in the table's order; the
    // harmony menu ends the grid.
    for (const ParamInfo& info : VoiceParameters::table) {
        if (!info.field) continue;
        const auto field = info.field;
        auto* slider = new ParamSlider(info);
        m_sliders.emplace_back(field, slider);
        m_grid->addWidget(slider);
        connect(slider, &ParamSlider::valueChanged, this, [this, field](double value) {
            SynthParams params = m_model->params();
            params.*field = value;
            m_model->setParams(params);
        });
    }
    m_grid->addWidget(buildHarmonyPicker());
    return panel;
}

QWidget* ContentView::buildHarmonyPicker() {
    auto* cell = new QWidget;
    // As the sliders' cells, it tells what it changes: the one row of the
    // table that is no number.
    const auto parameter = std::find_if(VoiceParameters::table.begin(), VoiceParameters::table.end(),
                                        [](const ParamInfo& info) { return !info.field; });
    cell->setToolTip(QString::fromUtf8(parameter->description.data(), qsizetype(parameter->description.size())));
    m_harmony = new QComboBox;
    m_harmony->setObjectName("harmony");
    m_harmony->setAccessibleName(tr("Harmony"));
    m_harmony->setFont(Theme::menuFont());
    m_harmony->setItemDelegate(new MenuItemDelegate(m_harmony));
    for (const Synth::NamedHarmony& row : Synth::harmonies()) {
        const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        m_harmony->addItem(name.toUpper(), name);
    }
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    QLabel* label = makeLabel("HARMONY", Theme::font(10, false, 2), Theme::phosphorDim());
    label->setBuddy(m_harmony);
    row->addWidget(label);
    row->addStretch(1);
    column->addLayout(row);
    column->addWidget(m_harmony);
    connect(m_harmony, &QComboBox::currentIndexChanged, this, [this](int index) {
        SynthParams params = m_model->params();
        params.harmony = m_harmony->itemData(index).toString().toStdString();
        m_model->setParams(params);
    });
    return cell;
}

QLayout* ContentView::buildFooter() {
    m_footerText = makeLabel("VANTREL " VANTREL_VERSION " // RULE-BASED TEXT-TO-SPEECH // CASCADE FORMANT SYNTHESIS",
                             Theme::font(9, false, 2), Theme::phosphorDim());
    m_footerText->setObjectName("footer");
    m_updateLink = new LinkLabel;
    m_updateLink->setObjectName("updateLink");
    m_updateLink->setFont(Theme::font(9, true, 2));
    Theme::setTextColor(m_updateLink, Theme::phosphor());
    // As the Help items: with nothing to open the page, the footer says so.
    connect(m_updateLink, &QLabel::linkActivated, this, [this](const QString& link) {
        if (!QDesktopServices::openUrl(QUrl(link))) showNotice("NO WEB BROWSER TO OPEN " + link);
    });
    // A notice takes the place of the footer text for a while, in the
    // bright colour, across the whole width and on as many lines as it
    // needs (words too long for a line are broken): the reason at its end
    // is never cut off.
    m_notice = new ElidedLabel(noticeLines);
    m_notice->setObjectName("notice");
    m_notice->setFont(Theme::font(9, true, 1));
    m_notice->setAlignment(Qt::AlignHCenter);
    Theme::setTextColor(m_notice, Theme::phosphor());
    m_notice->hide();
    m_noticeTimer.setSingleShot(true);
    m_noticeTimer.setInterval(noticeMs);
    connect(&m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice->hide();
        m_footerText->show();
    });
    m_footer = new QHBoxLayout;
    m_footer->addStretch(1);
    m_footer->addWidget(m_footerText);
    m_footer->addStretch(1);
    m_footer->addWidget(m_updateLink);
    auto* footer = new QVBoxLayout;
    footer->setSpacing(4);
    footer->addWidget(m_notice);
    footer->addLayout(m_footer);
    return footer;
}

void ContentView::showNotice(const QString& message) {
    m_notice->setText(message);
    m_footerText->hide();
    m_notice->show();
    m_noticeTimer.start();
    if (QAccessible::isActive()) {
        QAccessibleEvent alert(m_notice, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void ContentView::setPresetSelection(const std::optional<QString>& name, bool saved) {
    saved = saved && name;
    if (name == m_presetSelection && saved == m_presetSelectionSaved) return;
    m_presetSelection = name;
    m_presetSelectionSaved = saved;
    showPresetSelection();
    emit presetSelectionChanged();
    applyPresetSelection();
}

std::unique_ptr<QMessageBox> ContentView::deleteQuestion(const QString& name, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, tr("Delete voice"),
                                             tr("Delete your voice %1? This cannot be undone.").arg(name),
                                             QMessageBox::Yes | QMessageBox::Cancel, parent);
    box->button(QMessageBox::Yes)->setText(tr("Delete"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

bool ContentView::showSaveSheet() const { return m_saveSheet->isVisible(); }

int ContentView::gridColumns() const { return m_grid->columns(); }

void ContentView::rebuildPresetMenu() {
    {
        const QSignalBlocker blocker(m_presetMenu);
        m_presetMenu->clear();
        m_presetMenu->addItem("PRESET");
        for (const Preset& preset : VoiceModel::presets()) {
            const QString name = QString::fromStdString(preset.name);
            m_presetMenu->addItem(name, name);
        }
        // The map keeps its UTF-8 keys in byte order, which is code point order.
        const PresetMap& custom = m_model->customPresets();
        if (!custom.empty()) m_presetMenu->insertSeparator(m_presetMenu->count());
        // A long name is cut short with an ellipsis; its tooltip has it whole.
        const QFontMetrics metrics(m_presetMenu->font());
        for (const auto& entry : custom) {
            const QString name = QString::fromStdString(entry.first);
            const QString shown = "\u2605 " + name;
            m_presetMenu->addItem(metrics.elidedText(shown, Qt::ElideRight, menuTextWidth), name);
            m_presetMenu->setItemData(m_presetMenu->count() - 1, true, savedVoiceRole);
            m_presetMenu->setItemData(m_presetMenu->count() - 1, shown, Qt::ToolTipRole);
        }
    }
    showPresetSelection();
}

void ContentView::showPresetSelection() {
    {
        const QSignalBlocker blocker(m_presetMenu);
        // A selection that is no longer listed shows as "PRESET".
        int index = 0;
        for (int i = 1; m_presetSelection && i < m_presetMenu->count() && !index; ++i) {
            if (m_presetMenu->itemData(i) == *m_presetSelection &&
                m_presetMenu->itemData(i, savedVoiceRole).toBool() == m_presetSelectionSaved)
                index = i;
        }
        m_presetMenu->setCurrentIndex(index);
    }
    m_delete->setVisible(m_presetSelectionSaved && m_model->customPresets().count(m_presetSelection->toStdString()));
}

void ContentView::showParams() {
    const SynthParams& params = m_model->params();
    for (const auto& [field, slider] : m_sliders) slider->setValue(params.*field);
    const QSignalBlocker blocker(m_harmony);
    m_harmony->setCurrentIndex(m_harmony->findData(QString::fromStdString(params.harmony)));
}

void ContentView::showUpdate() {
    const auto url = m_model->updateAvailable();
    m_updateLink->setVisible(url.has_value());
    if (url) m_updateLink->setLink(*url, "UPDATE AVAILABLE \u2192");
    // Centred alone; with the link, the text moves to the left edge.
    m_footer->setStretch(0, url ? 0 : 1);
}

// A long rendering takes the hint's place with how far it has come; while
// it is played, how far it is ahead of what is heard.
void ContentView::showRenderProgress() {
    const auto progress = m_model->renderProgress();
    if (!progress) {
        m_hint->setText("CTRL+\u23CE TO SPEAK");
        m_hint->setAccessibleName(tr("Ctrl+Return to speak"));
        return;
    }
    using Stage = SpeechService::Progress::Stage;
    QString text = progress->stage == Stage::writing
                       ? QStringLiteral("WRITING WAV")
                       : QStringLiteral("RENDERING %1%").arg(int(progress->fraction * 100));
    if (const auto playhead = m_model->player()->playheadFrame(); playhead && progress->stage == Stage::speaking) {
        const double ahead = double(qint64(progress->rendered) - *playhead) / Synth::sampleRate;
        text += QStringLiteral(" // %1 S AHEAD").arg(std::max(ahead, 0.0), 0, 'f', 1);
    }
    m_hint->setText(text);
    m_hint->setAccessibleName(text);
}

void ContentView::applyPresetSelection() {
    if (const auto params = selectedParams()) m_model->setParams(*params);
}

void ContentView::dropStalePresetSelection() {
    if (!m_presetSelection) return;
    const auto params = selectedParams();
    if (!params || !(*params == m_model->params())) setPresetSelection(std::nullopt);
}

std::optional<SynthParams> ContentView::selectedParams() const {
    if (!m_presetSelection) return std::nullopt;
    // A saved voice may share a stock voice's name; its ★ entry gives its own values.
    return m_presetSelectionSaved ? m_model->paramsForCustomPreset(*m_presetSelection)
                                  : m_model->paramsForPreset(*m_presetSelection);
}
