/*
 * Combines the session's separate sources of sound and recording into one answer, playing(), which
 * decides both the primary key's face and what pressing it does. A source added there also needs
 * its signal connected in follow(), or the key would show a stale state. The tool of the current
 * page keeps route() from reopening that page and takes part in primary()'s choice of what to
 * play. One test, saveFailed(), governs the failure strip, its message and the retry.
 */
#include "ZaveTransportRailModel.h"

#include "Common/JsonFwd.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"


// Teacher mode does not belong to a session, so its signal is connected once here; in follow()
// another connection would be added with each session.
ZaveTransportRailModel::ZaveTransportRailModel(QObject* parent) : SessionViewModel(parent) {
    // The entry to the students comes and goes with teacher mode wherever it is switched.
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &ZaveTransportRailModel::changed);
}

void ZaveTransportRailModel::follow(ZaveSession* session) {
    if (session) {
        coreslice::follow(this, session, coreslice::playingParts, [this] { emit changed(); });
        for (auto signal : {&ZaveSession::pendingAudioPlaybackChanged,
                            &ZaveSession::presentedToolChanged, &ZaveSession::storageStateChanged,
                            &ZaveSession::storageMessageChanged})
            connect(session, signal, this, &ZaveTransportRailModel::changed);
        // The audio engine, the stem player, the recorder and the take player, as the session
        // re-announces their changes.
        connect(session, &ZaveSession::enginesChanged, this, &ZaveTransportRailModel::changed);
    }
    emit changed();
}

void ZaveTransportRailModel::setCurrentTool(const QString& tool) {
    // An unchanged tool emits nothing, which spares the bindings a needless refresh.
    if (tool == m_currentTool)
        return;
    m_currentTool = tool;
    emit changed();
}

bool ZaveTransportRailModel::playing() const {
    if (!session())
        return false;
    if (session()->isAudioSounding())
        return true;
    // The stem player, the recorder and the recording player may each be null, so each is tested
    // before it is asked.
    if (session()->stemPlayer() && session()->stemPlayer()->isPlaying())
        return true;
    // Playback that is still pending counts too, so a second press of the primary key calls stop()
    // rather than play() again.
    if (session()->pendingAudioPlayback())
        return true;
    if (const SessionRecorder* recorder = session()->recorder()) {
        using State = SessionRecorder::State;
        // A recording counts from the permission request until saving ends, not only while it
        // captures. Without a default branch, the compiler can warn when a new state is not
        // handled here.
        switch (recorder->state()) {
        case State::requestingPermission:
        case State::preparing:
        case State::recording:
        case State::stopping:
        case State::saving: return true;
        case State::idle:
        case State::saved:
        case State::failed: break;
        }
    }
    // An active microphone counts even when the recorder is idle.
    if (session()->core().microphoneActive)
        return true;
    return session()->recordingPlayer() && session()->recordingPlayer()->playingID().has_value();
}

QString ZaveTransportRailModel::mixerLabel() const {
    const int count = session() ? session()->enabledLayerCount() : 0;
    return QStringLiteral("Mixer, ") + QString::number(count) + QStringLiteral(" playable layers enabled");
}

int ZaveTransportRailModel::tempo() const {
    // Truncated like the tempo tool's text, so both show 119 for 119.8.
    return session() ? static_cast<int>(session()->core().transport.tempoBPM) : 0;
}

QString ZaveTransportRailModel::engineMessage() const {
    return session() ? session()->audioMessage() : QString();
}

bool ZaveTransportRailModel::teacherMode() const { return TeacherExperience::teacherMode(); }

void ZaveTransportRailModel::primary() {
    if (!session())
        return;
    if (playing()) {
        session()->stop();
        return;
    }
    // All three conditions must hold: a tool presented over the Rhythm page, or a rail standing on
    // a tool's own page, gets ordinary playback.
    const bool onRhythmPage = m_currentTool.isEmpty() && !session()->presentedTool() &&
                              session()->core().destination == VTDestination::rhythm;
    session()->play(onRhythmPage);
}

void ZaveTransportRailModel::stop() {
    if (session())
        session()->stop();
}

void ZaveTransportRailModel::route(const QString& toolName) {
    if (!session() || (!m_currentTool.isEmpty() && m_currentTool == toolName))
        return;
    // A name that matches no tool parses to nothing and the key press is ignored.
    const auto tool = common::json::fromRawValue<ZaveTool>(toolName);
    if (!tool)
        return;
    // The session's one routing rule: the tool's own window where it has one, else the sheet.
    session()->presentTool(*tool);
}

void ZaveTransportRailModel::toggleStudentPanel() {
    if (!session())
        return;
    // The tool is closed in both directions, whether the panel is about to show or to hide.
    session()->setPresentedTool(std::nullopt);
    session()->setShowsStudentPanel(!session()->showsStudentPanel());
}

bool ZaveTransportRailModel::saveFailed() const {
    // The failure text stays until a save succeeds, so the strip stays through the retries.
    return session() && session()->didLoad() && session()->storageMessage().has_value()
           && session()->storageState() != ZaveSession::StorageState::recoveryRequired;
}

QString ZaveTransportRailModel::saveMessage() const {
    return saveFailed() ? session()->storageMessage().value_or(QString()) : QString();
}

void ZaveTransportRailModel::retrySave() {
    // Tested again at the press, so nothing is saved if the failure has cleared meanwhile.
    if (saveFailed())
        session()->saveNow();
}
