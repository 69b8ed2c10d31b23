#pragma once
// The main window's content: title, oscilloscope, text, phoneme readout,
// transport row with the preset menu, the parameter grid and the footer.
// Every control reads and writes the shared voice model.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "SynthParams.h"
#include "VoiceParameters.h"

class AdaptiveGridLayout;
class QAction;
class QMessageBox;
class CRTButton;
class ElidedLabel;
class ParamSlider;
class QBoxLayout;
class QComboBox;
class QLabel;
class LinkLabel;
class SaveSheet;
class TextEditor;
class ShortcutHint;
class VoiceModel;

class ContentView : public QWidget {
    Q_OBJECT

public:
    explicit ContentView(VoiceModel* model, QWidget* parent = nullptr);

    // Three slider columns and the window's padding: the window fits a
    // screen of 683 logical pixels (1366 at twice the scale).
    static constexpr int minimumWidth = 640;

    // The chosen menu entry's voice name; saved tells a saved voice's ★
    // entry from a stock voice of the same name.
    std::optional<QString> presetSelection() const { return m_presetSelection; }
    void setPresetSelection(const std::optional<QString>& name, bool saved = false);
    bool showSaveSheet() const;
    int gridColumns() const;

    // Tells the user of something that happened or did not, in the footer,
    // for noticeMs milliseconds.
    void showNotice(const QString& message);
    static constexpr int noticeMs = 10000;

    // EXPORT WAV and SAVE VOICE as actions with their shortcuts, active in
    // the window; the application puts them in its menu too.
    QAction* exportAction() const { return m_exportAction; }
    QAction* saveVoiceAction() const { return m_saveVoiceAction; }

    // Asks whether the saved voice of that name may be deleted; the default
    // answer is no. Replaceable so tests answer without a dialog.
    std::function<bool(const QString& name)> confirmDelete;
    // The question it asks, Cancel its default button.
    static std::unique_ptr<QMessageBox> deleteQuestion(const QString& name, QWidget* parent);

signals:
    void presetSelectionChanged();

private:
    QLayout* buildHeader();
    QWidget* buildEditor();
    QLayout* buildTransport();
    QWidget* buildControls();
    QWidget* buildHarmonyPicker();
    QLayout* buildFooter();

    void rebuildPresetMenu();
    void showPresetSelection();
    void showParams();
    void showUpdate();
    void showRenderProgress();
    void applyPresetSelection();
    void dropStalePresetSelection();
    std::optional<vantrel::SynthParams> selectedParams() const;

    VoiceModel* m_model = nullptr;
    std::optional<QString> m_presetSelection;
    bool m_presetSelectionSaved = false;

    TextEditor* m_editor = nullptr;
    ElidedLabel* m_readout = nullptr;
    QComboBox* m_presetMenu = nullptr;
    CRTButton* m_delete = nullptr;
    ShortcutHint* m_hint = nullptr;
    // One per numeric parameter, in the table's order.
    std::vector<std::pair<double vantrel::SynthParams::*, ParamSlider*>> m_sliders;
    QComboBox* m_harmony = nullptr;
    AdaptiveGridLayout* m_grid = nullptr;
    QBoxLayout* m_footer = nullptr;  // the row of the footer text and the update link
    LinkLabel* m_updateLink = nullptr;
    QLabel* m_footerText = nullptr;
    ElidedLabel* m_notice = nullptr;
    QTimer m_noticeTimer;
    SaveSheet* m_saveSheet = nullptr;
    QAction* m_exportAction = nullptr;     // owned by this view
    QAction* m_saveVoiceAction = nullptr;  // owned by this view
};
