/*
 * Turns renderer snapshots into property changes and signals. Commands that return a snapshot pass
 * it straight to receive(), while snapshots from the renderer's timer get there through the event
 * loop, so the sequence number settles which is newer. Speed and pitch are not part of a snapshot
 * and are read back after their command. System events end in stopForSessionChange(), which posts
 * the stop.
 */
#include "Veltrane/Audio/ZaveStemPlayer.h"

#include "Veltrane/Platform/AudioSession.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPointer>

#include <cmath>

ZaveStemPlayer::ZaveStemPlayer(ZaveStemRenderer::Options options, QObject* parent)
    : QObject(parent), m_renderer(std::make_unique<ZaveStemRenderer>(options)) {
    // Reports come from the renderer's queue; each is applied here, on this object's thread,
    // and only while the player exists.
    QPointer<ZaveStemPlayer> self(this);
    m_renderer->setReport([self](const ZaveStemRenderState& state) {
        QMetaObject::invokeMethod(self.data(), [self, state] {
            if (self)
                self->receive(state);
        }, Qt::QueuedConnection);
    });

    using Session = platform::AudioSession;
    Session* session = options.session ? options.session : &Session::shared();
    connect(session, &Session::interruption, this, [this](Session::InterruptionType type) {
        if (type == Session::InterruptionType::began)
            stopForSessionChange();
    });
    // Starting a play can itself set the session's category, so a route change reported for that
    // reason must not stop the play that caused it.
    connect(session, &Session::routeChanged, this, [this](Session::RouteChangeReason reason) {
        if (reason != Session::RouteChangeReason::categoryChange)
            stopForSessionChange();
    });
    connect(session, &Session::mediaServicesReset, this, &ZaveStemPlayer::stopForSessionChange);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
                stopForSessionChange();
        });
}

ZaveStemPlayer::~ZaveStemPlayer() { m_renderer->shutdown(); }

void ZaveStemPlayer::play(const ZaveStemProject& project, const std::vector<ZaveAudioItem>& items,
                          const ZaveStemRenderer::URLs& urls, const std::optional<QUuid>& audition) {
    receive(m_renderer->play(project, items, urls, audition));
}

void ZaveStemPlayer::stop() { receive(m_renderer->stop()); }

void ZaveStemPlayer::updateMix(const ZaveStemProject& project) { m_renderer->updateMix(project); }

// Both values are read back because the renderer may have clamped or ignored the request. After a
// NaN they read back unchanged and neither signal is sent.
void ZaveStemPlayer::setSpeedAndPitch(double speed, double semitones) {
    receive(m_renderer->setSpeedAndPitch(speed, semitones));
    const double newSpeed = m_renderer->speed();
    const double newSemitones = m_renderer->semitones();
    if (newSpeed != m_speed) {
        m_speed = newSpeed;
        emit speedChanged();
        emit changed();
    }
    if (newSemitones != m_semitones) {
        m_semitones = newSemitones;
        emit semitonesChanged();
        emit changed();
    }
}

void ZaveStemPlayer::seek(double seconds) { receive(m_renderer->seek(seconds)); }

// If play() returns snapshot 8 while report 7 still waits in the event loop, 7 is dropped when it
// arrives. Fields are stored one by one, so a slot called directly by isPlayingChanged still reads
// the previous position and status.
void ZaveStemPlayer::receive(const ZaveStemRenderState& state) {
    if (state.sequence <= m_lastSequence)
        return;
    m_lastSequence = state.sequence;
    if (state.isPlaying != m_isPlaying) {
        m_isPlaying = state.isPlaying;
        emit isPlayingChanged();
        emit changed();
    }
    if (state.position != m_position || std::isnan(state.position)) {
        m_position = state.position;
        emit positionChanged();
        emit changed();
    }
    if (state.status != m_status)
        setStatus(state.status);
    if (state.projectID != m_projectID) {
        m_projectID = state.projectID;
        emit projectIDChanged();
        emit changed();
    }
    if (state.auditionID != m_auditionID) {
        m_auditionID = state.auditionID;
        emit auditionIDChanged();
        emit changed();
    }
}

void ZaveStemPlayer::setStatus(const QString& status) {
    m_status = status;
    emit statusChanged();
    emit changed();
}

void ZaveStemPlayer::stopForSessionChange() {
    QPointer<ZaveStemPlayer> self(this);
    QMetaObject::invokeMethod(this, [self] {
        // Tested when the posted call runs, so a second event in quick succession finds playback
        // stopped and leaves the status alone.
        if (!self || !self->m_isPlaying)
            return;
        self->stop();
        // Set after stop(), whose snapshot brings the plain stopped status. The renderer does not
        // hold this text, so its next applied snapshot replaces it.
        self->setStatus(QStringLiteral("Audio stopped · session changed"));
    }, Qt::QueuedConnection);
}
