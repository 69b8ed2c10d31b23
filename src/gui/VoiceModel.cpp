#include "VoiceModel.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <string_view>

#include "AudioPlayer.h"
#include "G2P.h"
#include "Synth.h"
#include "Unicode.h"
#include "UpdateCheck.h"
#include "WavWriter.h"

namespace {

std::vector<float> renderText(const QString& text, const SynthParams& params) {
    return Synth::render(G2P::convert(text.toStdString()), params);
}

QString askForWavPath() {
    QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Export WAV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QObject::tr("WAV files (*.wav)"));
    dialog.setDefaultSuffix(QStringLiteral("wav"));
    dialog.selectFile(QStringLiteral("vantrel.wav"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

const QString VoiceModel::defaultText =
    QStringLiteral("Greetings, human. I am Vantrel, a completely synthesized voice.");

VoiceModel::VoiceModel(bool checkForUpdates, bool persists, QObject* parent,
                       const QUrl& updateUrl)
    : QObject(parent),
      chooseSavePath(askForWavPath),
      m_player(new AudioPlayer(this)),
      m_persists(persists) {
    m_text = m_preferences.text().value_or(defaultText);
    if (const auto params = m_preferences.params()) m_params = *params;
    m_customPresets = m_preferences.customPresets();
    updatePhonemes();
    if (checkForUpdates) checkUpdate(updateUrl);
}

VoiceModel::~VoiceModel() = default;

const std::vector<Preset>& VoiceModel::presets() { return Presets::stock(); }

QString VoiceModel::siteHost() { return QStringLiteral(VANTREL_SITE_HOST); }

QUrl VoiceModel::updateURL() {
    return QUrl(QStringLiteral("https://%1/updates/vantrel.json").arg(siteHost()));
}

QUrl VoiceModel::pageURL() { return QUrl(QStringLiteral("https://%1/apps/vantrel/").arg(siteHost())); }

std::optional<QString> VoiceModel::savableName(const QString& raw) {
    const std::string name = Unicode::toUpper(Unicode::trim(raw.toStdString()));
    if (name.empty() || Presets::findStock(name)) return std::nullopt;
    return QString::fromStdString(name);
}

bool VoiceModel::isVersion(const QString& a, const QString& newerThan) {
    return UpdateCheck::isVersion(a, newerThan);
}

void VoiceModel::setText(const QString& text) {
    m_text = text;
    emit textChanged();
    updatePhonemes();
    persist();
}

void VoiceModel::setParams(const SynthParams& params) {
    m_params = params;
    emit paramsChanged();
    persist();
}

void VoiceModel::setLastBuffer(std::vector<float> samples) {
    m_lastBuffer = std::move(samples);
    emit lastBufferChanged();
}

void VoiceModel::setUpdateAvailable(const QUrl& url) {
    m_updateAvailable = url;
    emit updateAvailableChanged();
}

void VoiceModel::speak() {
    setLastBuffer(renderText(m_text, m_params));
    m_player->play(m_lastBuffer);
}

void VoiceModel::exportWav() {
    const QString path = chooseSavePath ? chooseSavePath() : QString();
    if (path.isEmpty()) return;
    // A failed write changes nothing and, like the window, says nothing.
    WavWriter::write(renderText(m_text, m_params), QFile::encodeName(path).toStdString());
}

void VoiceModel::updatePhonemes() {
    QStringList clauses;
    for (const PhonemeClause& clause : G2P::convert(m_text.toStdString())) {
        QStringList symbols;
        for (const std::string& symbol : clause.phonemes) {
            if (symbol != "_") symbols << QString::fromStdString(symbol);
        }
        if (!symbols.isEmpty()) clauses << symbols.join(u' ');
    }
    m_phonemeReadout = clauses.join(QStringLiteral("  //  "));
    emit phonemeReadoutChanged();
}

void VoiceModel::persist() {
    if (m_persists) m_preferences.setTextAndParams(m_text, m_params);
}

// A persisting model takes the saved voices back as the store then holds
// them, with what other windows saved meanwhile.
void VoiceModel::changeCustomPreset(const std::string& name, const std::optional<SynthParams>& params) {
    if (m_persists) {
        m_customPresets = m_preferences.changeCustomPreset(name, params);
    } else if (params) {
        m_customPresets[name] = *params;
    } else {
        m_customPresets.erase(name);
    }
    emit customPresetsChanged();
}

std::optional<SynthParams> VoiceModel::paramsForPreset(const QString& name) const {
    if (const SynthParams* stock = Presets::findStock(name.toStdString())) return *stock;
    return paramsForCustomPreset(name);
}

std::optional<SynthParams> VoiceModel::paramsForCustomPreset(const QString& name) const {
    if (const auto custom = m_customPresets.find(name.toStdString()); custom != m_customPresets.end())
        return custom->second;
    return std::nullopt;
}

std::optional<QString> VoiceModel::saveCustomPreset(const QString& typed) {
    const auto name = savableName(typed);
    if (!name) return std::nullopt;
    changeCustomPreset(name->toStdString(), m_params);
    return name;
}

void VoiceModel::deleteCustomPreset(const QString& name) { changeCustomPreset(name.toStdString(), std::nullopt); }

void VoiceModel::checkUpdate(const QUrl& url) {
    UpdateCheck::start(url, QStringLiteral(VANTREL_VERSION), pageURL(), this,
                       [this](const QUrl& target) { setUpdateAvailable(target); });
}
