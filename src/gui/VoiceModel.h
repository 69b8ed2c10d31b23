#pragma once
// The application state the window observes: text, voice, readout, the
// last SPEAK's samples (growing while it is rendered), saved voices, the progress of a long rendering and the update
// announcement. Every change of text, voice or saved voices reaches the
// preferences store at once (when the model persists). The work is done by
// the parts the model owns: the speech service renders and exports, the
// player plays, the update check asks for a newer version.
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "G2P.h"
#include "Preferences.h"
#include "Presets.h"
#include "SpeechService.h"
#include "SpokenSamples.h"
#include "SynthParams.h"

class AudioPlayer;
class QFileSystemWatcher;
class QThreadPool;
class QTimer;
class UpdateCheck;

class VoiceModel : public QObject {
    Q_OBJECT

public:
    // updateUrl: where the update manifest is fetched from (tests point it at
    // a local server); defaults to updateURL().
    VoiceModel(bool checkForUpdates, bool persists, QObject* parent = nullptr,
               const QUrl& updateUrl = VoiceModel::updateURL());
    ~VoiceModel() override;

    static const QString defaultText;
    static const std::vector<vantrel::Preset>& presets();
    static QString siteHost();
    static QUrl updateURL();
    static QUrl pageURL();
    // A typed voice name as it is saved (trimmed, in capitals), or why it
    // cannot be: empty, longer than longestName characters, starting with
    // the star that marks saved voices in the menu, or a stock or saved
    // voice's name but for spaces or case (a saved voice's very name
    // replaces it).
    struct TypedName {
        std::optional<QString> name;
        QString refusal;  // for the user, when there is no name
    };
    TypedName checkName(const QString& raw) const;
    std::optional<QString> savableName(const QString& raw) const { return checkName(raw).name; }
    static constexpr int longestName = 40;

    QString text() const { return m_text; }
    void setText(const QString& text);
    const vantrel::SynthParams& params() const { return m_params; }
    void setParams(const vantrel::SynthParams& params);
    QString phonemeReadout() const { return m_phonemeReadout; }
    const SpokenSamples& lastBuffer() const { return *m_lastBuffer; }
    void setLastBuffer(const std::vector<float>& samples);
    const vantrel::PresetMap& customPresets() const { return m_customPresets; }
    std::optional<QUrl> updateAvailable() const { return m_updateAvailable; }
    AudioPlayer* player() const { return m_player; }
    bool persists() const { return m_persists; }
    // What a rendering that takes longer than a moment has done so far.
    std::optional<SpeechService::Progress> renderProgress() const { return m_speech->progress(); }
    // A SPEAK or EXPORT WAV is under way.
    bool rendering() const { return m_speech->busy(); }
    // Something STOP would end: a playback or a rendering.
    bool stoppable() const;

    // Renders the text off this thread and plays it as it comes; a SPEAK
    // while one runs replaces it.
    void speak();
    // Asks for a file, then renders and writes it off this thread.
    void exportWav();
    // Ends the rendering in progress and the playback.
    void stop();
    // Transcribes the text for the readout now, on this thread.
    void updatePhonemes();
    // The readout is shown on two lines at most, and no screen is wide enough
    // for this many characters on them: it holds the start of the
    // transcription up to this length, and a long text is transcribed only
    // as far as that takes.
    static constexpr qsizetype readoutLength = 64 * 1024;
    // A text longer than this is transcribed for the readout on a worker
    // thread when it changes, so typing in it never waits for the whole
    // transcription; the readout follows as soon as it is done.
    static constexpr qsizetype inlineReadoutLimit = 64 * 1024;
    bool readoutPending() const { return m_readoutRunning; }
    // Edits of a text that long are stored together once typing pauses for
    // this many milliseconds (and at the latest when the model goes), not
    // at every keystroke: each store rewrites the whole text.
    static constexpr int longTextStoreDelayMs = 300;

    // A stock voice of that name, else a saved one.
    std::optional<vantrel::SynthParams> paramsForPreset(const QString& name) const;
    // The saved voice of that name, even where a stock voice has it too.
    std::optional<vantrel::SynthParams> paramsForCustomPreset(const QString& name) const;
    std::optional<QString> saveCustomPreset(const QString& typed);
    void deleteCustomPreset(const QString& name);

    // Asks the user for a WAV file; returns the chosen path or an empty string.
    // Replaceable so tests can answer without a dialog.
    std::function<QString()> chooseSavePath;
    // Where the save dialog opens: the folder of the last export, at first
    // the user's music folder, or the home folder without one.
    QString exportFolder() const;

signals:
    void textChanged();
    void paramsChanged();
    void phonemeReadoutChanged();
    // A new SPEAK's samples, or the last one's all rendered.
    void lastBufferChanged();
    void customPresetsChanged();
    void updateAvailableChanged();
    void renderProgressChanged();
    // Playing or rendering began or ended.
    void activityChanged();
    // Something the user asked for did not happen, or not in full: what,
    // and why.
    void failed(const QString& message);
    // What SPEAK renders cannot be heard, and why.
    void unheard(const QString& reason);
    // EXPORT WAV has written its file.
    void exported(const QString& path);

private:
    static QString readoutFor(const QString& text);
    void refreshReadout();
    void setPhonemeReadout(QString readout);
    void persist();
    // Saves params under name, or with none deletes name.
    void changeCustomPreset(const std::string& name, const std::optional<vantrel::SynthParams>& params);
    // Takes the saved voices as the store now holds them, when another
    // process changed them.
    void reloadCustomPresets();
    void watchStore();
    // Says what went wrong with the store, once until it works again.
    void noteStoreProblem(const std::string& problem);
    void setUpdateAvailable(const QUrl& url);

    QString m_text;
    vantrel::SynthParams m_params;
    QString m_phonemeReadout;
    // Shared with the speech service, which fills it, and the player, which
    // reads it while it plays.
    std::shared_ptr<SpokenSamples> m_lastBuffer = SpokenSamples::finishedWith({});
    vantrel::PresetMap m_customPresets;
    std::optional<QUrl> m_updateAvailable;
    AudioPlayer* m_player = nullptr;       // owned
    SpeechService* m_speech = nullptr;     // owned
    UpdateCheck* m_updateCheck = nullptr;  // owned; none without a check
    bool m_persists = false;
    Preferences m_preferences;
    QFileSystemWatcher* m_storeWatcher = nullptr;  // owned; none without persistence
    std::string m_storeProblem;
    QThreadPool* m_readoutWorker = nullptr;  // owned; one thread
    QTimer* m_storeLongText = nullptr;       // owned
    bool m_readoutRunning = false;
    QString m_lastExport;  // the path of the last file written, if any
};
