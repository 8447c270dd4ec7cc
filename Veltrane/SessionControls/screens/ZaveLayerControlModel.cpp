/*
 * Backs one layer's power, solo and tone controls without keeping any playback state of its own.
 * Each getter works its answer out from the session when asked, and session changes are funnelled
 * into the single `changed` signal, which makes QML read everything again. The name selects the
 * mixer layer for power and tone, while the separate keys flag selects which sound solo plays.
 * Actions go to the session, and their effect comes back through its signals.
 */
#include "Veltrane/SessionControls/screens/ZaveLayerControlModel.h"

#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

namespace {

const QString kKeysLayer = QStringLiteral("Progression");

// Returns null for an unknown id. The pointer leads into the session's own layer list, so use it
// at once and do not store it.
const VTAudioLayer* findLayer(const ZaveSession& session, const QString& id) {
    for (const VTAudioLayer& layer : session.core().mixer.layers)
        if (layer.id == id)
            return &layer;
    return nullptr;
}

} // namespace

ZaveLayerControlModel::ZaveLayerControlModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveLayerControlModel::follow(ZaveSession* s) {
    if (s) {
        coreslice::follow(this, s, coreslice::position | coreslice::keyboard, [this] { emit changed(); });
        for (auto signal : {&ZaveSession::standaloneSoundChanged, &ZaveSession::enginesChanged,
                            &ZaveSession::didLoadChanged, &ZaveSession::storageStateChanged})
            connect(s, signal, this, &ZaveLayerControlModel::changed);
        // The recorder reports its changes itself, and canSolo depends on whether it is busy.
        watch(s->recorder(), &SessionRecorder::changed, &ZaveLayerControlModel::changed);
    }
    emit changed();
}

QString ZaveLayerControlModel::toneLabel(double tone) {
    // Both limits are exclusive, so 0.48 and 0.52 themselves read "Open".
    if (tone < 0.48)
        return QStringLiteral("Low-pass");
    if (tone > 0.52)
        return QStringLiteral("High-pass");
    return QStringLiteral("Open");
}

void ZaveLayerControlModel::setName(const QString& name) {
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void ZaveLayerControlModel::setKeys(bool keys) {
    if (keys == m_keys)
        return;
    m_keys = keys;
    emit changed();
}

QString ZaveLayerControlModel::displayName() const { return m_name == kKeysLayer ? QStringLiteral("Keys") : m_name; }

bool ZaveLayerControlModel::running() const { return session() && session()->isTransportRunning(); }

// An enabled layer counts as on only while the transport runs; a missing layer counts as off.
bool ZaveLayerControlModel::powerOn() const {
    const VTAudioLayer* layer = session() ? findLayer(*session(), m_name) : nullptr;
    return layer && layer->enabled && running();
}

bool ZaveLayerControlModel::soloOn() const {
    using Sound = ZaveSession::StandaloneSound;
    return running() && session()->standaloneSound() == (m_keys ? Sound::keys : Sound::drone);
}

bool ZaveLayerControlModel::canSolo() const {
    const ZaveSession* s = session();
    return s && s->didLoad() && s->storageState() != ZaveSession::StorageState::recoveryRequired
        && !(s->recorder() && s->recorder()->isBusy()) && !s->core().microphoneActive;
}

double ZaveLayerControlModel::tone() const {
    const VTAudioLayer* layer = session() ? findLayer(*session(), m_name) : nullptr;
    // With no session or no such layer, the middle value is returned, which is labelled "Open".
    return layer ? layer->tone : 0.5;
}

// Goes by powerOn, not by the enabled flag alone. A layer that is enabled while the transport is
// stopped therefore takes the second path: it is enabled again and playback starts. Switching a
// layer off leaves the transport running.
void ZaveLayerControlModel::togglePower() {
    ZaveSession* s = session();
    if (!s)
        return;
    if (powerOn()) {
        if (m_name == kKeysLayer)
            s->setProgressionKeysEnabled(false);
        else
            s->toggleLayer(m_name, &VTAudioLayer::enabled);
        return;
    }
    if (m_name == kKeysLayer)
        s->setProgressionKeysEnabled(true);
    else
        s->enableLayer(m_name);
    if (!running())
        s->play(false);
}

void ZaveLayerControlModel::toggleSolo() {
    ZaveSession* s = session();
    // Checked here as well as in QML, so a call made while solo is unavailable does nothing, even
    // if it would stop the sound.
    if (!s || !canSolo())
        return;
    if (soloOn())
        s->stop();
    else
        s->playStandalone(m_keys ? ZaveSession::StandaloneSound::keys : ZaveSession::StandaloneSound::drone);
}

void ZaveLayerControlModel::setTone(double value) {
    if (session())
        session()->setLayerTone(m_name, value);
}
