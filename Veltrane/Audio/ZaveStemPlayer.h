#pragma once

// The observable front of stem-project playback, on the GUI thread: projects of separated
// stems, single-track auditions and slice previews play through it. It publishes what the
// screens show (playing or not, position, a one-line status, which project and which track)
// and hands every command to its renderer, which does the work on its own queue and never
// waits for this thread. Playback stops when the audio session is interrupted, its route
// changes (other than by a change of category), its media services reset, or the app goes to
// the background.

#include "Veltrane/Audio/ZaveStemRenderState.h"
#include "Veltrane/Audio/ZaveStemRenderer.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

class ZaveStemPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    // Seconds of project time: the region's start plus what has been heard, wrapped when looping.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The project that plays (a UUID), or null when stopped.
    Q_PROPERTY(QVariant projectID READ projectIDValue NOTIFY projectIDChanged)
    // The track auditioned alone (a UUID), or null when the whole project plays.
    Q_PROPERTY(QVariant auditionID READ auditionIDValue NOTIFY auditionIDChanged)
    // Playback speed (1: as recorded) and transposition in semitones.
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(double semitones READ semitones NOTIFY semitonesChanged)

public:
    explicit ZaveStemPlayer(ZaveStemRenderer::Options options, QObject* parent = nullptr);
    // Shuts the renderer down (its report is removed, then playback stops).
    ~ZaveStemPlayer() override;

    bool isPlaying() const { return m_isPlaying; }
    double position() const { return m_position; }
    const QString& status() const { return m_status; }
    const std::optional<QUuid>& projectID() const { return m_projectID; }
    const std::optional<QUuid>& auditionID() const { return m_auditionID; }
    double speed() const { return m_speed; }
    double semitones() const { return m_semitones; }

    // Plays a project, or with `audition` one of its tracks alone, from the files in `urls`
    // (audio-item id → path inside the store's asset folder). Never throws: a failure shows as a
    // stopped state whose status begins "Audio unavailable · ".
    void play(const ZaveStemProject& project, const std::vector<ZaveAudioItem>& items,
              const ZaveStemRenderer::URLs& urls, const std::optional<QUuid>& audition = std::nullopt);
    void stop();
    // Hands an edited project's mix to the renderer (it ignores a project that is not playing).
    void updateMix(const ZaveStemProject& project);
    // Speed and transposition for this and later plays; values outside what the renderer plays
    // are brought inside, values that are not finite are ignored.
    void setSpeedAndPitch(double speed, double semitones);
    // Moves the playing project to a time inside its region.
    void seek(double seconds);

    // Applies a renderer state unless a newer one was applied already.
    void receive(const ZaveStemRenderState& state);

    // For the session's own calls onto the renderer's queue (their states come back through
    // receive()).
    ZaveStemRenderer& renderer() { return *m_renderer; }

signals:
    void isPlayingChanged();
    void positionChanged();
    void statusChanged();
    void projectIDChanged();
    void auditionIDChanged();
    void speedChanged();
    void semitonesChanged();
    // Any of the published values changed.
    void changed();

private:
    QVariant projectIDValue() const { return m_projectID ? QVariant(*m_projectID) : QVariant(); }
    QVariant auditionIDValue() const { return m_auditionID ? QVariant(*m_auditionID) : QVariant(); }
    // A system event that stops what plays: stops on this thread, after the event.
    void stopForSessionChange();
    void setStatus(const QString& status);

    std::unique_ptr<ZaveStemRenderer> m_renderer;
    bool m_isPlaying = false;
    double m_position = 0;
    QString m_status = QStringLiteral("Audio stopped");
    std::optional<QUuid> m_projectID;
    std::optional<QUuid> m_auditionID;
    double m_speed = 1;
    double m_semitones = 0;
    std::uint64_t m_lastSequence = 0;
};
