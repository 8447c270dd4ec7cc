#pragma once

// Plays one stem project at a time on an audio graph of its own, apart from the practice
// engine: one player per track, the project's region (or the whole project) laid out on a
// timeline that may loop, and the tracks' audio made and scheduled a little ahead of the output
// clock by a 50 ms feeder. All of its state lives on its own serial queue ("stems"); the
// operations below run there synchronously, so they return the state they leave behind.
//
// At speed 1 without transposition every file frame lands on its exact output frame (files at
// another rate are resampled); other speeds and transpositions go through the real-time time
// stretcher on the same queue, and loop wraps, seeks and changes of speed or pitch then fade
// over a short cross-fade instead of cutting.
//
// A track whose file is missing, refused or unreadable falls silent and its reason becomes the
// status, while the other tracks play on; only when no track can play does the project stop.

#include "Common/Clock.h"
#include "Veltrane/Audio/ZaveStemRenderState.h"
#include "Veltrane/AudioLibrary/ZaveAudioItem.h"
#include "Veltrane/AudioLibrary/ZaveStemProject.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class AudioSession;
class SerialQueue;
} // namespace platform

class ZaveStemRenderer {
public:
    // Seconds of audio kept scheduled past the heard position.
    static constexpr double lookAhead = 0.8;
    // Seconds from a play command to its first sound.
    static constexpr double startLatency = 0.15;
    // Seconds between feeder ticks.
    static constexpr double feedInterval = 0.05;
    // Seconds from a seek or a change of speed or pitch to where it is heard.
    static constexpr double switchLatency = 0.05;
    // Length of the cross-fades away from speed 1, in seconds.
    static constexpr double crossfadeSeconds = 0.02;
    // Speeds and transpositions (semitones) the renderer plays; others are brought inside.
    static constexpr double minimumSpeed = 0.25;
    static constexpr double maximumSpeed = 2.0;
    static constexpr double transpositionLimit = 12.0;

    struct Options {
        // The folder every file played must lie in (the store's Assets folder). Files anywhere
        // else are refused.
        QString assetFolder;
        // The audio session (the process's shared one when null).
        platform::AudioSession* session = nullptr;
        // Host time and the feeder's timer (the shared clock when null).
        common::Clock* clock = nullptr;
    };

    using Report = std::function<void(const ZaveStemRenderState&)>;
    using URLs = QHash<QUuid, QString>;

    explicit ZaveStemRenderer(Options options);
    // Shuts down: the report is removed, then playback stops.
    ~ZaveStemRenderer();
    ZaveStemRenderer(const ZaveStemRenderer&) = delete;
    ZaveStemRenderer& operator=(const ZaveStemRenderer&) = delete;

    // Receives a state after each feeder tick, on the renderer's queue, from the work queued
    // after this call on.
    void setReport(Report report);

    // Stops what plays, then plays the project (or only the auditioned track) from the files in
    // `urls` (audio-item id → file path). Never throws: a failure ends in a stopped state whose
    // status begins "Audio unavailable · ".
    ZaveStemRenderState play(const ZaveStemProject& project, const std::vector<ZaveAudioItem>& items, const URLs& urls,
                             const std::optional<QUuid>& audition);
    ZaveStemRenderState stop();
    // Applies the mix of the project that plays (master level, track levels, mute, solo); a
    // project that is not playing changes nothing.
    void updateMix(const ZaveStemProject& project);
    // Removes the report, then stops.
    void shutdown();

    // Playback speed (1: as recorded) and transposition in semitones. Kept for later plays and
    // heard at once while playing. Values that are not finite are ignored.
    ZaveStemRenderState setSpeedAndPitch(double speed, double semitones);
    // Moves playback to a time of the project, brought inside the region. Nothing while stopped.
    ZaveStemRenderState seek(double seconds);

    double speed() const;
    double semitones() const;

    platform::SerialQueue& queue();

    struct State; // everything the queue owns; internal

private:
    std::unique_ptr<platform::SerialQueue> m_queue;
    std::unique_ptr<State> m_state;
};
