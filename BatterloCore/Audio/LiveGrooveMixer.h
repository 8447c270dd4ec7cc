#pragma once

// Plays a groove with kit samples, and optionally a metronome click, as stereo float audio
// at 48000 frames per second, one pulled block at a time.

#include "BatterloCore/Audio/AudioFile.h"
#include "BatterloCore/DrumRole.h"
#include "BatterloCore/Groove.h"

#include <QUuid>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace batterlo {

class LiveGrooveMixer {
public:
    // One candidate sample. Copies share the (immutable) audio.
    class Sample {
    public:
        Sample(int asset, SourceAudio dry, std::optional<SourceAudio> wet = std::nullopt);

        int asset() const { return m_asset; }
        void setAsset(int asset) { m_asset = asset; }
        const SourceAudio& dry() const { return *m_dry; }
        void setDry(SourceAudio dry);
        const SourceAudio* wet() const { return m_wet.get(); }
        void setWet(std::optional<SourceAudio> wet);

    private:
        friend class LiveGrooveMixer;
        int m_asset;
        std::shared_ptr<const SourceAudio> m_dry;
        std::shared_ptr<const SourceAudio> m_wet;
    };

    struct Event {
        std::int64_t frame; // absolute output frame where the sample started
        DrumRole role;
        int asset;
        bool operator==(const Event&) const = default;
    };

    // Uniform 64-bit random source for the sample choice; the default is the system's.
    using RandomSource = std::function<std::uint64_t()>;

    LiveGrooveMixer();

    Groove groove;
    std::map<DrumRole, std::vector<Sample>> samples;
    std::map<QUuid, std::vector<Sample>> gatedHats; // candidates for one open-hat note, by note id
    bool grooveEnabled = true;
    bool clickEnabled = false;
    int subdivision = 1; // clicks per quarter note, used clamped to 1…4

    std::int64_t frame() const { return m_frame; }
    double quarter() const { return m_quarter; }
    const std::vector<Event>& events() const { return m_events; }

    void setRandomSource(RandomSource random) { m_random = std::move(random); }

    // Two channels of `frames` samples at 48000 Hz (a negative count renders nothing).
    SourceAudio render(std::int64_t frames);

private:
    struct Voice {
        std::shared_ptr<const SourceAudio> sample;
        std::int64_t cursor = 0;
        float gain = 0;
        std::optional<DrumRole> role;
        std::optional<int> choke;
        bool finished() const;
    };
    struct Trigger {
        std::int64_t offset;
        const GrooveNote* note;
        float gain;
        std::optional<int> click;
        bool grace;
    };

    void start(const Trigger& trigger, std::int64_t m);
    size_t pick(size_t count);

    std::map<QUuid, Sample> m_flamSamples;
    std::int64_t m_frame = 0;
    double m_quarter = 0;
    std::vector<Event> m_events;
    std::vector<Voice> m_voices;
    std::map<DrumRole, int> m_previous;
    RandomSource m_random;
};

} // namespace batterlo
