/*
 * Plays the tracks of a project in step by making their audio a short way ahead of the output. A
 * play opens one channel per source, starts all nodes at one host time and leaves a timer to keep
 * the queued audio topped up. Audio flows from a file cursor through a rate converter into a fifo,
 * and from there in buffers placed at absolute node frames. A seek or a change of speed or pitch
 * begins a new run: the queued remainder of the old one is dropped and every working track
 * restarts at the new place. Public methods do their work in a blocking call on the serial queue,
 * except setReport(), which only posts; State is otherwise touched on that queue alone.
 */
#include "Veltrane/Audio/ZaveStemRenderer.h"

#include "Common/ThreadCheck.h"

#include "Veltrane/AudioGraph/AudioBuffer.h"
#include "Veltrane/AudioGraph/AudioGraphEngine.h"
#include "Veltrane/AudioGraph/AudioNodes.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/internal/StemStreams.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <numbers>

namespace stemrenderer {

using std::chrono::duration_cast;

const QString stoppedStatus = QStringLiteral("Audio stopped");
const QString unavailablePrefix = QStringLiteral("Audio unavailable · ");

common::Clock::Duration seconds(double s) {
    return duration_cast<common::Clock::Duration>(std::chrono::duration<double>(s));
}

// One stretch of playback at one speed and pitch: elapsed time `elapsed` (node frame `frame`)
// hears the region `startOffset` seconds in.
struct Run {
    // With elapsed 3, startOffset 10 and speed 2, the output at elapsed 4 hears the region 12
    // seconds in.
    double elapsed = 0;
    std::int64_t frame = 0;
    double startOffset = 0;
    double speed = 1;
    double semitones = 0;

    // Exact comparison is intended: only an untouched speed and pitch allow cuts on the frame, and
    // any other value brings in the crossfades.
    bool direct() const { return speed == 1.0 && semitones == 0.0; }
};

// What to open for one channel. trackID is empty when the project's original recording plays
// instead of its stems.
struct Source {
    std::optional<QUuid> trackID;
    QUuid audioID;
    stems::TrackPlacement placement;
};

// One open file with its node and the state of its current run. The engine owns the node, so the
// pointer is valid only while that engine exists.
struct Channel {
    std::optional<QUuid> trackID;
    std::unique_ptr<stems::StemFile> file;
    audio::PlayerNode* node = nullptr;
    stems::TrackPlacement placement;
    int channels = 1;
    // The file's own sample rate; the output's is State::rate. Cursor positions count in this one,
    // fifo and node frames in the other.
    double rate = 0;
    // Set by guard() and not cleared while the channel exists, so a later seek does not revive the
    // track.
    bool failed = false;

    // The run now being made.
    std::unique_ptr<stems::TrackCursor> cursor;
    std::unique_ptr<stems::RateConverter> converter;
    // Converted frames at the output rate that have not yet gone into a buffer.
    stems::FrameFifo fifo;
    std::int64_t made = 0; // output frames of the run handed to the node (or skipped as silence)
    // What played before the run began, faded out under its first frames.
    std::vector<std::vector<float>> fadeFrom;
    std::vector<std::vector<float>> scratch;

    // A buffer given to the node, with its absolute node frame. It is kept so that a switch can
    // still read the audio it is about to drop and fade it out.
    struct Scheduled {
        std::int64_t start = 0;
        audio::SharedAudioBuffer buffer;
    };
    std::deque<Scheduled> history;
};

// A file path is played only when it names an entry directly inside the asset folder.
void checkPath(const QString& path, const QString& assetFolder) {
    // The parent folder is compared in canonical form, so a link or ".." in the folder part cannot
    // disguise another place. With the folder /data/assets, /data/assets/a.wav passes and
    // /data/assets/sub/a.wav throws, as does any path when the asset folder is empty or does not
    // exist.
    const QFileInfo file(path);
    const QString folder = assetFolder.isEmpty() ? QString() : QFileInfo(assetFolder).canonicalFilePath();
    if (folder.isEmpty() || !file.isAbsolute() || QFileInfo(file.absolutePath()).canonicalFilePath() != folder ||
        file.fileName().isEmpty())
        throw ZaveStoreError::invalidDocument(QStringLiteral("Unsafe asset reference"));
    // lstat examines the entry itself and does not follow a link. Only ENOENT is reported as a
    // missing asset here; other errors are left to the opening of the file.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && errno == ENOENT)
        throw ZaveStoreError::missingAsset();
}

} // namespace stemrenderer


// All playback state. After construction its methods run on the renderer's queue, which is why
// nothing here takes a lock.
struct ZaveStemRenderer::State {
    using Channel = stemrenderer::Channel;
    using Run = stemrenderer::Run;
    using Source = stemrenderer::Source;

    State(const Options& options, platform::SerialQueue& queue)
        : assetFolder(options.assetFolder),
          session(options.session ? *options.session : platform::AudioSession::shared()),
          clock(options.clock ? *options.clock : common::Clock::shared()), queue(queue) {
        region = ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("All"), 0, 1, std::nullopt};
    }

    double now() const { return audio::hostSeconds(clock); }
    double regionLength() const { return region.end - region.start; }

    // Each call uses up a sequence number, so it is made once per published snapshot and after the
    // work that the snapshot describes.
    ZaveStemRenderState stateOnQueue() {
        VT_CHECK_THREAD(queue.isCurrent(), "runs on the renderer's queue only");
        ++sequence;
        return {sequence, isPlaying, position, status, projectID, auditionID};
    }

    // ---- playing ----

    void playOnQueue(const ZaveStemProject& project, const std::vector<ZaveAudioItem>& items, const URLs& urls,
                     const std::optional<QUuid>& audition) {
        // The previous play ends first, even if the new project is then refused. The checks that
        // follow come before the session is activated, so a refused project does not take the
        // audio output.
        stopOnQueue();
        try {
            project.validate(items);
            const double duration = project.duration(items);
            ZaveAudioRegion playing = project.region ? *project.region
                                                     : ZaveAudioRegion{QUuid::createUuid(), QStringLiteral("All"), 0,
                                                                       duration, std::nullopt};
            // The end may pass the computed duration by a millionth of a second, to absorb
            // rounding: for 12 seconds of audio, 12.0000005 is accepted and 12.00001 is not.
            if (!std::isfinite(playing.start) || playing.start < 0 || !std::isfinite(playing.end) ||
                playing.start >= playing.end || playing.end > duration + 0.000001)
                throw ZaveStoreError::invalidDocument(QStringLiteral("Invalid audio region"));
            // Just under 0.1 because a difference of doubles can fall short: 0.3 - 0.2 gives
            // 0.09999999999999998, which must still count as 0.1 seconds.
            if (playing.end - playing.start < 0.099999999)
                throw ZaveAudioError::unavailable(QStringLiteral("Choose at least 0.1 seconds of audio"));
            // An audition does not narrow this list. Every track is opened and runs, and the
            // audition acts through the gains set in updateMixOnQueue().
            const std::vector<Source> sources = sourcesOf(project, items);
            if (sources.empty())
                throw ZaveAudioError::unavailable(QStringLiteral("Assign audio to this project first"));

            activateSession();
            rate = session.sampleRate();
            if (!(rate > 0) || !std::isfinite(rate))
                throw ZaveAudioError::unavailable(QStringLiteral("The audio output has no usable sample rate."));
            engine = std::make_unique<audio::AudioGraphEngine>(rate, &session);
            // A track that cannot be opened does not stop the others. The first reason is kept for
            // the status and is thrown only when no track opened; since sources is not empty,
            // there is always an exception to rethrow then.
            std::exception_ptr firstFailure;
            for (const Source& source : sources) {
                try {
                    channels.push_back(openChannel(source, items, urls));
                } catch (const std::exception&) {
                    if (!firstFailure)
                        firstFailure = std::current_exception();
                }
            }
            if (channels.empty())
                std::rethrow_exception(firstFailure);
            if (firstFailure)
                failure = common::errorSentence(firstFailure);
            engine->start();

            // These fields come before updateMixOnQueue(), which returns at once unless projectID
            // matches and reads auditionID for the gains.
            region = playing;
            looping = project.loop;
            projectID = project.id;
            auditionID = audition;
            updateMixOnQueue(project);
            position = region.start;

            // Elapsed time 0 lies startLatency ahead, which leaves time to make and queue the
            // first lookAhead seconds before the nodes begin.
            origin = now() + startLatency;
            scheduledUntil = 0;
            beginRun(0, 0, speed, semitones);
            schedule(lookAhead);
            // Tracks can also fail while their first audio is made. If all did, guard() has left
            // the first reason in failure.
            if (!anyChannelPlays())
                throw ZaveAudioError::unavailable(failure);
            // One common host time for every node keeps the tracks aligned with each other.
            for (auto& channel : channels)
                channel->node->play(origin);
            // Set only now, so guard() does not write a status during the first fill; failures
            // from that stage are picked up from failure just below.
            isPlaying = true;

            if (!failure.isEmpty()) {
                status = stemrenderer::unavailablePrefix + failure;
            } else if (!auditionID) {
                status = QStringLiteral("Playing · ") + project.title;
            } else {
                const auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                                                [&](const ZaveStemTrack& t) { return t.id == *auditionID; });
                status = QStringLiteral("Auditioning · ") +
                         (track != project.tracks.end() ? track->name : QStringLiteral("track"));
            }
            // The first tick comes without delay. The snapshot is taken after feed(), so a stop
            // decided inside feed() is still reported by that same tick.
            feeder = queue.startTimer(common::Clock::Duration::zero(), stemrenderer::seconds(feedInterval), [this] {
                feed();
                const ZaveStemRenderState state = stateOnQueue();
                if (report)
                    report(state);
            });
        } catch (const std::exception& error) {
            // stopOnQueue() writes the plain stopped status, so the error text has to be set after
            // it.
            stopOnQueue();
            status = stemrenderer::unavailablePrefix + common::errorSentence(error);
        }
    }

    // In stems mode each track is a source with its own trim and offset. Otherwise the original
    // plays whole from 0, without a track id. An original that is unset, not among the items or
    // lacking info gives an empty list, which playOnQueue() turns into an error.
    static std::vector<Source> sourcesOf(const ZaveStemProject& project, const std::vector<ZaveAudioItem>& items) {
        std::vector<Source> sources;
        if (project.mode == ZaveStemProject::Mode::stems) {
            for (const auto& track : project.tracks)
                sources.push_back({track.id, track.audioID, {track.sourceStart, track.sourceEnd, track.offset}});
        } else if (project.originalID) {
            const auto item = std::find_if(items.begin(), items.end(),
                                           [&](const ZaveAudioItem& i) { return i.id == *project.originalID; });
            if (item != items.end() && item->info)
                sources.push_back({std::nullopt, *project.originalID, {0, item->info->length(), 0}});
        }
        return sources;
    }

    std::unique_ptr<Channel> openChannel(const Source& source, const std::vector<ZaveAudioItem>& items,
                                         const URLs& urls) {
        const auto url = urls.constFind(source.audioID);
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const ZaveAudioItem& i) { return i.id == source.audioID; });
        // The file must be known in both places: urls gives its path, and the item's info gives
        // the format the file is opened against.
        if (url == urls.constEnd() || item == items.end() || !item->info)
            throw ZaveStoreError::missingAsset();
        item->info->validate();
        stemrenderer::checkPath(*url, assetFolder);
        auto channel = std::make_unique<Channel>();
        channel->file = stems::StemFile::openInspected(*url, *item->info);
        channel->trackID = source.trackID;
        channel->placement = source.placement;
        channel->channels = channel->file->channels();
        channel->rate = channel->file->sampleRate();
        channel->scratch.assign(std::size_t(channel->channels), {});
        channel->node = &engine->attach<audio::PlayerNode>();
        // Connected at the output rate with the file's channel count, because the channel's own
        // converter has already changed the rate: a 44100 Hz file on a 48000 Hz output reaches the
        // node at 48000.
        engine->connect(*channel->node, engine->mainMixerNode(), audio::AudioFormat{rate, channel->channels});
        return channel;
    }

    // ---- stopping and the audio session ----

    void stopOnQueue() {
        // May be called when nothing plays. It leaves position, speed and semitones as they are,
        // so the screen keeps the last place and the next play uses the same speed and pitch.
        if (feeder) {
            feeder->cancel();
            feeder.reset();
        }
        for (auto& channel : channels)
            if (channel->node)
                channel->node->stop();
        if (engine)
            engine->stop();
        // Channels go before the engine because they hold plain pointers to its nodes.
        channels.clear();
        engine.reset();
        isPlaying = false;
        projectID.reset();
        auditionID.reset();
        failure.clear();
        if (ownsSession) {
            ownsSession = false;
            releaseSession();
        }
        status = stemrenderer::stoppedStatus;
    }

    // Under a recording category the session is used as it stands and not owned, so stopping
    // playback will not deactivate it under a recording.
    void activateSession() {
        using Category = platform::AudioSession::Category;
        const Category category = session.category();
        const bool owns = category != Category::playAndRecord && category != Category::record;
        if (owns)
            session.setCategory(Category::playback);
        session.setActive(true);
        ownsSession = owns;
    }

    // Gives the session back if it is still in playback. The session lives on its own thread:
    // while that thread waits for this queue the call is direct, otherwise it is posted there.
    void releaseSession() {
        // The category is checked again when this runs, since it may have changed after playback
        // took the session. The lambda captures the session and not this, so a posted call does
        // not depend on State still existing.
        auto release = [s = &session] {
            if (s->category() == platform::AudioSession::Category::playback)
                s->setActive(false, true);
        };
        if (queue.callerWaits())
            release();
        else
            QMetaObject::invokeMethod(&session, release, Qt::QueuedConnection);
    }

    // ---- the mix ----

    void updateMixOnQueue(const ZaveStemProject& project) {
        // projectID is empty when stopped, so edits made then have no effect here; the next play()
        // brings its own mix.
        if (!projectID || *projectID != project.id || !engine)
            return;
        engine->mainMixerNode().setOutputVolume(float(project.masterLevel));
        for (auto& channel : channels) {
            // The original recording has no track and stays at 1, so only the master level shapes
            // it.
            float volume = 1.0f;
            if (channel->trackID) {
                const auto track = std::find_if(project.tracks.begin(), project.tracks.end(),
                                                [&](const ZaveStemTrack& t) { return t.id == *channel->trackID; });
                if (track != project.tracks.end())
                    volume = project.gain(*track, auditionID);
            }
            channel->node->setVolume(volume);
        }
    }

    // ---- runs and scheduling ----

    bool anyChannelPlays() const {
        return std::any_of(channels.begin(), channels.end(), [](const auto& c) { return !c->failed; });
    }

    // Replaces the current run and restarts each working track in it. A track that fails here is
    // marked by guard() and the others go on.
    void beginRun(double elapsed, double startOffset, double runSpeed, double runSemitones) {
        run = Run{elapsed, std::llround(elapsed * rate), startOffset, runSpeed, runSemitones};
        for (auto& channel : channels)
            if (!channel->failed)
                guard(*channel, [&] { startTrack(*channel); });
    }

    // The cursor starts `priming` frames early and that stretch is pushed through the converter at
    // once. With 512 priming frames it reads -512 to -1, so the next read begins exactly at the
    // run's start.
    void startTrack(Channel& channel) {
        channel.converter = stems::RateConverter::make(channel.channels, channel.rate, rate, run.speed, run.semitones);
        const std::int64_t priming = channel.converter->primingFrames();
        // Counted in file frames, hence channel.rate; switchRun() measures its fade in output
        // frames instead.
        const std::int64_t crossfade = run.direct() ? 0 : std::llround(crossfadeSeconds * channel.rate);
        channel.cursor = std::make_unique<stems::TrackCursor>(
            *channel.file, channel.placement,
            stems::RunPlacement{region.start, regionLength(), looping, run.startOffset}, -priming, crossfade);
        channel.fifo = stems::FrameFifo(channel.channels);
        channel.made = 0;
        if (priming > 0)
            feedConverter(channel, priming);
    }

    // Moves `frames` file frames through the converter into the fifo. The number of output frames
    // gained differs with rate and speed, so callers look at the fifo's size and do not assume it.
    void feedConverter(Channel& channel, std::int64_t frames) {
        std::array<float*, audio::maxChannels> planes{};
        for (int c = 0; c < channel.channels; ++c) {
            auto& scratch = channel.scratch[std::size_t(c)];
            scratch.resize(std::size_t(frames));
            planes[std::size_t(c)] = scratch.data();
        }
        channel.cursor->read(frames, planes.data());
        channel.converter->process(planes.data(), frames, channel.fifo);
    }

    // Runs one track's work; on a failure the track makes nothing more (what it has scheduled
    // still plays) and the reason becomes the status.
    template <class F>
    void guard(Channel& channel, F&& work) {
        try {
            work();
        } catch (const std::exception& error) {
            channel.failed = true;
            // The first reason stays; later failures do not replace it.
            if (failure.isEmpty())
                failure = common::errorSentence(error);
            if (isPlaying)
                status = stemrenderer::unavailablePrefix + failure;
        }
    }

    // Node frame after which a run that does not loop has nothing more to give.
    std::int64_t runEndFrame() const {
        // Region time shrinks with speed: a 10 second region entered at 4 and played at speed 2
        // lasts 3 more seconds. The crossfade length is added on top.
        const double remaining = std::max(0.0, regionLength() - run.startOffset) / run.speed;
        return run.frame + std::llround((remaining + crossfadeSeconds) * rate);
    }

    // Makes audio for every working track up to `until`, in elapsed seconds. What a track still
    // needs follows from its own made count, not from scheduledUntil, so moving scheduledUntil
    // neither repeats nor skips frames.
    void schedule(double until) {
        const double c = scheduledUntil;
        // An empty or non-finite range, or too short a region, makes no audio but still moves
        // scheduledUntil.
        if (!std::isfinite(c) || !std::isfinite(until) || c < 0 || until <= c || regionLength() < 0.099999999) {
            scheduledUntil = until;
            return;
        }
        // The target is an absolute frame, so rounding does not add up over many feeds. At 48000
        // Hz, `until` 0.34 gives 16320; a track of a run from frame 0 that has made 14400 then
        // gets 1920 more.
        std::int64_t target = std::llround(until * rate);
        if (!looping)
            target = std::min(target, runEndFrame());
        for (auto& channel : channels)
            if (!channel->failed)
                guard(*channel, [&] { fill(*channel, target - (run.frame + channel->made)); });
        scheduledUntil = until;
    }

    // Makes the track's next `frames` output frames as one buffer. Zero or less means the track is
    // already far enough, for instance after the end of a run that does not loop.
    void fill(Channel& channel, std::int64_t frames) {
        if (frames <= 0)
            return;
        // One pass may yield fewer frames than needed, so feeding repeats until the fifo holds
        // enough.
        while (channel.fifo.size() < frames)
            feedConverter(channel, channel.converter->wanted(frames - channel.fifo.size()));
        auto buffer = audio::AudioBuffer::make({rate, channel.channels}, std::uint32_t(frames));
        std::array<float*, audio::maxChannels> planes{};
        for (int c = 0; c < channel.channels; ++c)
            planes[std::size_t(c)] = buffer->channel(c);
        channel.fifo.take(frames, planes.data());
        // Must come before made advances, since made is the place within the fade, and before the
        // silence test, since the old audio can be audible over a silent new stretch.
        fadeIn(channel, *buffer);
        const std::int64_t start = run.frame + channel.made;
        channel.made += frames;
        // A buffer of exact zeros is not scheduled. made has already advanced, so the next buffer
        // still lands on its right frame and the gap is heard as silence.
        bool silent = true;
        for (int c = 0; c < channel.channels && silent; ++c)
            silent = std::all_of(planes[std::size_t(c)], planes[std::size_t(c)] + frames, [](float v) { return v == 0.0f; });
        if (silent)
            return;
        channel.node->scheduleBuffer(buffer, start);
        channel.history.push_back({start, buffer});
    }

    // Under a run's first frames, what played before it fades out as the run fades in.
    void fadeIn(Channel& channel, audio::AudioBuffer& buffer) {
        if (channel.fadeFrom.empty())
            return;
        // A fade may span several buffers. With a length of 960 and a first buffer of 400 frames,
        // that buffer covers k 0 to 399 and the next continues at 400; fadeFrom is emptied once
        // the whole length is used.
        const auto length = std::int64_t(channel.fadeFrom[0].size());
        const std::int64_t frames = std::min<std::int64_t>(length - channel.made, buffer.frameLength());
        for (std::int64_t i = 0; i < frames; ++i) {
            const std::int64_t k = channel.made + i;
            // Sine and cosine gains keep the summed power constant, as their squares add up to 1;
            // halfway both are about 0.707. The half frame centres the steps: with length 4, k = 0
            // gives x = 0.125, a gain of 0.195 in and 0.981 out.
            const double x = (double(k) + 0.5) / double(length);
            const auto in = float(std::sin(x * std::numbers::pi / 2));
            const auto out = float(std::cos(x * std::numbers::pi / 2));
            for (int c = 0; c < channel.channels; ++c)
                buffer.channel(c)[i] = buffer.channel(c)[i] * in + channel.fadeFrom[std::size_t(c)][std::size_t(k)] * out;
        }
        if (channel.made + frames >= length)
            channel.fadeFrom.clear();
    }

    // The frames [from, from + count) of what is scheduled on the channel's node.
    std::vector<std::vector<float>> scheduledFrames(const Channel& channel, std::int64_t from, std::int64_t count) const {
        // Starts as zeros, so stretches that were skipped as silence or not yet made read as
        // silence.
        std::vector<std::vector<float>> frames(std::size_t(channel.channels), std::vector<float>(std::size_t(count)));
        for (const auto& entry : channel.history) {
            const std::int64_t length = entry.buffer->frameLength();
            // Copies the overlap of the two ranges. For 480 frames from 1000 and an entry of 200
            // frames at 900, t runs from 1000 to 1099 and reads the entry's frames 100 to 199.
            const std::int64_t a = std::max(from, entry.start);
            const std::int64_t b = std::min(from + count, entry.start + length);
            for (std::int64_t t = a; t < b; ++t)
                for (int c = 0; c < channel.channels; ++c)
                    frames[std::size_t(c)][std::size_t(t - from)] = entry.buffer->channel(c)[t - entry.start];
        }
        return frames;
    }

    // Heard from `elapsed` on: the region `startOffset` seconds in, at the given speed and pitch.
    // Between two runs at speed 1 the change is a cut on the exact frame; otherwise the old
    // output fades into the new.
    void switchRun(double elapsed, double startOffset, double newSpeed, double newSemitones) {
        const bool crossfade = !(run.direct() && newSpeed == 1.0 && newSemitones == 0.0);
        // A switch cannot lie before the current run's start: if that run begins at 5.05 and a
        // quick second request asks for 5.02, the new run also begins at 5.05.
        elapsed = std::max(elapsed, run.elapsed);
        const std::int64_t frame = std::llround(elapsed * rate);
        const auto fadeFrames = std::llround(crossfadeSeconds * rate);
        for (auto& channel : channels) {
            // A failed track takes no part in the new run, but its queued audio belongs to the old
            // place and must go.
            if (channel->failed) {
                channel->node->dropScheduled(frame);
                continue;
            }
            // The old audio is copied before it is dropped from the node and the history, because
            // the new run fades in over it.
            channel->fadeFrom = crossfade ? scheduledFrames(*channel, frame, fadeFrames) : decltype(channel->fadeFrom){};
            channel->node->dropScheduled(frame);
            std::erase_if(channel->history, [frame](const Channel::Scheduled& s) { return s.start >= frame; });
        }
        beginRun(elapsed, startOffset, newSpeed, newSemitones);
        scheduledUntil = elapsed;
        // The switch lies switchLatency ahead of the output, so taking that off gives the same
        // look-ahead from the heard time as feed() uses.
        schedule(elapsed - switchLatency + lookAhead);
        // Shows the target at once, before it is heard. Until the run begins, heardOffset() stays
        // at startOffset, so the next feeds do not move the position back.
        position = region.start + startOffset;
    }

    // Where the region is heard at an elapsed time, in seconds from its start (not wrapped).
    double heardOffset(double elapsed) const {
        // With a run from elapsed 5 at offset 10 and speed 1.5, elapsed 7 gives 13, while 4.9
        // still gives 10.
        return run.startOffset + std::max(0.0, elapsed - run.elapsed) * run.speed;
    }

    // In a looping region of 5 seconds, offset 13 becomes 3 and exactly 5 becomes 0. Without
    // looping, the offset is capped at the region's length.
    double wrapped(double offset) const {
        if (!looping)
            return std::min(offset, regionLength());
        const double h = std::fmod(offset, regionLength());
        return h < 0 ? 0 : h;
    }

    // The elapsed time at which a switch asked for now is heard.
    double switchTime() {
        // Without a render time, or before the origin, nothing has been heard and the count starts
        // from 0.
        const auto rendered = engine ? engine->lastRenderTime() : std::nullopt;
        const double heard = rendered ? std::max(0.0, rendered->hostSeconds - origin) : 0.0;
        return heard + switchLatency;
    }

    void seekOnQueue(double seconds) {
        if (!isPlaying || !std::isfinite(seconds))
            return;
        // Times outside the region are brought to its edges. In a region from 10 to 20, a seek to
        // 25 gives offset 10: a loop wraps that to 0, otherwise feed() finds the end reached and
        // stops.
        const double offset = std::clamp(seconds, region.start, region.end) - region.start;
        switchRun(switchTime(), looping ? wrapped(offset) : offset, speed, semitones);
    }

    void setSpeedAndPitchOnQueue(double newSpeed, double newSemitones) {
        // One non-finite value rejects the pair, so neither half of the request is applied.
        if (!std::isfinite(newSpeed) || !std::isfinite(newSemitones))
            return;
        newSpeed = std::clamp(newSpeed, minimumSpeed, maximumSpeed);
        newSemitones = std::clamp(newSemitones, -transpositionLimit, transpositionLimit);
        if (newSpeed == speed && newSemitones == semitones)
            return;
        // Stored even when stopped, for the next play to begin with.
        speed = newSpeed;
        semitones = newSemitones;
        if (!isPlaying)
            return;
        const double at = switchTime();
        // heardOffset() still works with the old run's speed here, which gives the place the old
        // run will have reached at the switch; the new run takes up from there.
        switchRun(at, wrapped(heardOffset(at)), speed, semitones);
    }

    // ---- the feeder ----

    std::optional<double> renderedElapsed() {
        // Elapsed seconds at the output, or none before the origin and while there is no render
        // time. It can also stop playback itself, so a caller that gets none must not go on as if
        // still playing.
        if (const auto rendered = engine ? engine->lastRenderTime() : std::nullopt) {
            if (rendered->hostSeconds < origin)
                return std::nullopt;
            return rendered->hostSeconds - origin;
        }
        // A hardware stream that is still starting judges itself (and reports a loss).
        if (origin + 1.0 < now() && !(engine && engine->outputWatchesItself())) {
            stopOnQueue();
            status = QStringLiteral("Audio stopped · no output clock");
        }
        return std::nullopt;
    }

    void feed() {
        if (!isPlaying)
            return;
        // Stops and explains the loss; the explanation follows stopOnQueue(), which would
        // overwrite it.
        if (!engine || !engine->isRunning()) {
            stopOnQueue();
            status = QStringLiteral("Audio stopped · output engine unavailable");
            return;
        }
        const auto elapsed = renderedElapsed();
        if (!elapsed)
            return;
        const double heard = heardOffset(*elapsed);
        if (!looping && heard >= regionLength()) {
            // stopOnQueue() does not touch position, so the report shows the region's exact end
            // and not the last feed's place.
            position = region.end;
            stopOnQueue();
            return;
        }
        // Once the output has passed what was made, a gap has already been heard. With audio made
        // up to 2.30 and the output at 2.31, playback stops instead of resuming late.
        if (*elapsed < scheduledUntil) {
            position = region.start + wrapped(heard);
            schedule(*elapsed + lookAhead);
            forgetPlayed(std::llround(*elapsed * rate));
            if (!anyChannelPlays()) {
                // Copied first because stopOnQueue() clears failure.
                const QString reason = failure;
                stopOnQueue();
                status = stemrenderer::unavailablePrefix + reason;
            }
        } else {
            stopOnQueue();
            status = QStringLiteral("Audio stopped · scheduling interrupted");
        }
    }

    // Entries lie in order of start, so only the front needs testing. One that ends at or after
    // the heard frame stays, as a switch may still need it for its fade.
    void forgetPlayed(std::int64_t heardFrame) {
        for (auto& channel : channels)
            while (!channel->history.empty() &&
                   channel->history.front().start + channel->history.front().buffer->frameLength() < heardFrame)
                channel->history.pop_front();
    }

    const QString assetFolder;
    platform::AudioSession& session;
    common::Clock& clock;
    platform::SerialQueue& queue;
    Report report;

    // Raised before each snapshot, so the first carries 1 and passes a receiver that starts from
    // 0.
    std::uint64_t sequence = 0;
    bool isPlaying = false;
    double position = 0;
    QString status = stemrenderer::stoppedStatus;
    std::optional<QUuid> projectID;
    std::optional<QUuid> auditionID;

    std::unique_ptr<audio::AudioGraphEngine> engine;
    // The output's sample rate, read anew at each play; it converts elapsed seconds to node
    // frames.
    double rate = 48000;
    std::vector<std::unique_ptr<Channel>> channels;
    ZaveAudioRegion region;
    bool looping = false;
    double origin = 0;         // host seconds at which elapsed time 0 is heard
    double scheduledUntil = 0; // elapsed seconds made so far
    std::shared_ptr<platform::SerialQueue::Timer> feeder;
    bool ownsSession = false;
    // Why a track fell silent while the others play; empty when none did.
    QString failure;

    // The speed and pitch last asked for, after clamping. They outlive a stop, while run holds the
    // values the current audio is made with.
    double speed = 1;
    double semitones = 0;
    Run run;
};

ZaveStemRenderer::ZaveStemRenderer(Options options)
    : m_queue(std::make_unique<platform::SerialQueue>(QStringLiteral("com.zentorra.veltrane.stems"),
                                                      options.clock ? *options.clock : common::Clock::shared())),
      m_state(std::make_unique<State>(options, *m_queue)) {}

// The queue goes before the state because work posted to it, such as setReport()'s, holds a plain
// pointer to the state.
ZaveStemRenderer::~ZaveStemRenderer() {
    shutdown();
    m_queue.reset();
    m_state.reset();
}

void ZaveStemRenderer::setReport(Report report) {
    // Queued, not waited for: the player sets it as the session is made, when the queue's
    // thread has only just started. Reports come from work queued later, which runs after it.
    m_queue->async([state = m_state.get(), report = std::move(report)]() mutable { state->report = std::move(report); });
}

ZaveStemRenderState ZaveStemRenderer::play(const ZaveStemProject& project, const std::vector<ZaveAudioItem>& items,
                                           const URLs& urls, const std::optional<QUuid>& audition) {
    ZaveStemRenderState state;
    // Work and snapshot share one queued block, so no feeder tick can come between them and the
    // snapshot shows this command's result. stop(), seek() and setSpeedAndPitch() do the same.
    m_queue->sync([&] {
        m_state->playOnQueue(project, items, urls, audition);
        state = m_state->stateOnQueue();
    });
    return state;
}

ZaveStemRenderState ZaveStemRenderer::stop() {
    ZaveStemRenderState state;
    m_queue->sync([&] {
        m_state->stopOnQueue();
        state = m_state->stateOnQueue();
    });
    return state;
}

// Returns no snapshot because none of its fields depend on the mix.
void ZaveStemRenderer::updateMix(const ZaveStemProject& project) {
    m_queue->sync([&] { m_state->updateMixOnQueue(project); });
}

void ZaveStemRenderer::shutdown() {
    if (!m_queue)
        return;
    // The report is removed in the same block that stops playback, so none is sent once this
    // returns. A second call, as when the player shuts down and then destroys the renderer, finds
    // nothing left to stop.
    m_queue->sync([&] {
        m_state->report = {};
        m_state->stopOnQueue();
    });
}

ZaveStemRenderState ZaveStemRenderer::setSpeedAndPitch(double speed, double semitones) {
    ZaveStemRenderState state;
    m_queue->sync([&] {
        m_state->setSpeedAndPitchOnQueue(speed, semitones);
        state = m_state->stateOnQueue();
    });
    return state;
}

ZaveStemRenderState ZaveStemRenderer::seek(double seconds) {
    ZaveStemRenderState state;
    m_queue->sync([&] {
        m_state->seekOnQueue(seconds);
        state = m_state->stateOnQueue();
    });
    return state;
}

// Waits for the queue and gives the clamped value, which may differ from the one passed in.
double ZaveStemRenderer::speed() const {
    double value = 1;
    m_queue->sync([&] { value = m_state->speed; });
    return value;
}

double ZaveStemRenderer::semitones() const {
    double value = 0;
    m_queue->sync([&] { value = m_state->semitones; });
    return value;
}

platform::SerialQueue& ZaveStemRenderer::queue() { return *m_queue; }
