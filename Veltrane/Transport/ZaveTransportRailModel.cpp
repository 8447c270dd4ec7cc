/*
 * Drives a transport rail: one primary button that starts or stops, a separate stop, tool routing
 * and the student panel. playing() gathers every kind of activity it knows of, from the transport
 * to the recorder, and primary() uses it to decide between stopping and starting. The tool on show
 * is told to the model through setCurrentTool() and affects both routing and how playback starts.
 * Signals from the session and its audio parts all lead to changed(), so the rail reads its state
 * again.
 */
#include "ZaveTransportRailModel.h"

#include "Common/JsonFwd.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Session/SessionAudio.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include <QSettings>

QObject* ZaveTransportRailModel::sessionObject() const { return m_session; }

void ZaveTransportRailModel::setSession(QObject* session) {
    auto* typed = qobject_cast<ZaveSession*>(session);
    if (typed == m_session)
        return;
    if (m_session) {
        m_session->disconnect(this);
        // The parts share QObject as their base, so one loop can disconnect them all; those the
        // session does not have are null and skipped.
        for (QObject* part : {static_cast<QObject*>(m_session->audio()), static_cast<QObject*>(m_session->stemPlayer()),
                              static_cast<QObject*>(m_session->recorder()),
                              static_cast<QObject*>(m_session->recordingPlayer())})
            if (part)
                part->disconnect(this);
        // The engine belongs to the audio rather than to the list above, and may be null too.
        if (auto* engine = m_session->audio()->engine())
            engine->disconnect(this);
    }
    m_session = typed;
    if (typed) {
        for (auto signal : {&ZaveSession::coreChanged, &ZaveSession::pendingAudioPlaybackChanged,
                            &ZaveSession::presentedToolChanged})
            connect(typed, signal, this, &ZaveTransportRailModel::changed);
        connect(typed->audio(), &SessionAudio::changed, this, &ZaveTransportRailModel::changed);
        // The stem player, recorder and recording player are optional, and each is connected only
        // where it exists.
        if (auto* stems = typed->stemPlayer())
            connect(stems, &SessionStemPlayer::changed, this, &ZaveTransportRailModel::changed);
        if (auto* recorder = typed->recorder())
            connect(recorder, &SessionRecorder::changed, this, &ZaveTransportRailModel::changed);
        if (auto* player = typed->recordingPlayer())
            connect(player, &SessionRecordingPlayer::changed, this, &ZaveTransportRailModel::changed);
        if (auto* engine = typed->audio()->engine()) {
            for (auto signal : {&ZaveAudioEngine::isTransportRunningChanged, &ZaveAudioEngine::isAuditioningChanged,
                                &ZaveAudioEngine::soundingKeyboardNotesChanged, &ZaveAudioEngine::messageChanged})
                connect(engine, signal, this, &ZaveTransportRailModel::changed);
        }
    }
    emit sessionChanged();
    emit changed();
}

void ZaveTransportRailModel::setCurrentTool(const QString& tool) {
    if (tool == m_currentTool)
        return;
    m_currentTool = tool;
    emit changed();
}

// True for any activity the primary button should stop, not just a running transport. The checks
// run in turn and the first hit answers.
bool ZaveTransportRailModel::playing() const {
    if (!m_session)
        return false;
    SessionAudio* audio = m_session->audio();
    if (audio->isTransportRunning())
        return true;
    if (const ZaveAudioEngine* engine = audio->engine()) {
        // An audition or a held keyboard note sounds without the transport running.
        if (engine->isAuditioning() || !engine->soundingKeyboardNotes().empty())
            return true;
    }
    if (m_session->stemPlayer() && m_session->stemPlayer()->isPlaying())
        return true;
    // Playback that is still pending counts already, so a second press of the primary button stops
    // it instead of starting again.
    if (m_session->pendingAudioPlayback())
        return true;
    if (const SessionRecorder* recorder = m_session->recorder()) {
        using State = SessionRecorder::State;
        // The recorder counts from the permission request until saving is done, not only while it
        // records. The switch names each state without a default, so a compiler can warn when a
        // new one is not sorted into either group.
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
    if (m_session->core().microphoneActive)
        return true;
    return m_session->recordingPlayer() && m_session->recordingPlayer()->playingID().has_value();
}

QString ZaveTransportRailModel::mixerLabel() const {
    const int count = m_session ? m_session->enabledLayerCount() : 0;
    return QStringLiteral("Mixer, ") + QString::number(count) + QStringLiteral(" playable layers enabled");
}

int ZaveTransportRailModel::tempo() const {
    // The fraction is cut off, not rounded: 119.9 gives 119.
    return m_session ? static_cast<int>(m_session->core().transport.tempoBPM) : 0;
}

QString ZaveTransportRailModel::engineMessage() const {
    if (!m_session)
        return {};
    // No engine and an engine without a message both give an empty text.
    if (const ZaveAudioEngine* engine = m_session->audio()->engine())
        return engine->message().value_or(QString());
    return {};
}

// Read from the settings on each call, so no copy here can go stale; a missing key counts as off.
bool ZaveTransportRailModel::teacherMode() const { return QSettings().value(TeacherExperience::teacherModeKey, false).toBool(); }

void ZaveTransportRailModel::primary() {
    if (!m_session)
        return;
    if (playing()) {
        m_session->stop();
        return;
    }
    // The flag is true only when the rhythm page itself is in view: no current tool, no presented
    // tool, and rhythm as the destination. A tool open over that page makes it false.
    const bool onRhythmPage = m_currentTool.isEmpty() && !m_session->presentedTool() &&
                              m_session->core().destination == VTDestination::rhythm;
    m_session->play(onRhythmPage);
}

// Unlike primary(), this asks the session to stop whatever playing() says, and never starts
// anything.
void ZaveTransportRailModel::stop() {
    if (m_session)
        m_session->stop();
}

void ZaveTransportRailModel::route(const QString& toolName) {
    // Choosing the tool already on show does nothing. With no current tool the names are not
    // compared.
    if (!m_session || (!m_currentTool.isEmpty() && m_currentTool == toolName))
        return;
    const auto tool = common::json::fromRawValue<ZaveTool>(toolName);
    // A name that matches no tool is ignored.
    if (!tool)
        return;
    // The session's one routing rule: the tool's own window where it has one, else the sheet.
    m_session->presentTool(*tool);
}

void ZaveTransportRailModel::toggleStudentPanel() {
    if (!m_session)
        return;
    // The presented tool is cleared on both showing and hiding the panel.
    m_session->setPresentedTool(std::nullopt);
    m_session->setShowsStudentPanel(!m_session->showsStudentPanel());
}
