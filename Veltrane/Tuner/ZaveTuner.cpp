#include "Veltrane/Tuner/ZaveTuner.h"

#include "Common/Error.h"
#include "Veltrane/Model/ZaveChord.h"
#include "Veltrane/Platform/AudioDevice.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/MicrophoneAccess.h"
#include "Veltrane/Tuner/ZavePitchWorker.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <array>
#include <chrono>
#include <cmath>

// Gathers the first input channel into tap-sized buffers for the worker, on the stream's
// real-time thread: no allocation, lock, log or wait.
class ZaveTuner::Tap final : public platform::AudioIOCallback {
public:
    Tap(ZavePitchWorker& worker, double sampleRate) : m_worker(worker), m_rate(sampleRate) {}

    void process(const platform::AudioBlockTime&, const float* const* input, int inputChannels, float* const*, int,
                 int frames) noexcept override {
        if (!input || inputChannels < 1 || !input[0])
            return;
        int at = 0;
        while (at < frames) {
            const int take = std::min(frames - at, ZaveTuner::tapFrames - m_fill);
            std::copy(input[0] + at, input[0] + at + take, m_buffer.begin() + m_fill);
            m_fill += take;
            at += take;
            if (m_fill == ZaveTuner::tapFrames) {
                const float* channels[] = {m_buffer.data()};
                m_worker.submit(channels, 1, m_fill, m_rate);
                m_fill = 0;
            }
        }
    }

private:
    ZavePitchWorker& m_worker;
    const double m_rate;
    std::array<float, ZaveTuner::tapFrames> m_buffer{};
    int m_fill = 0;
};

namespace zavetuner {

using namespace std::chrono_literals;

// Once a second: a listening attempt that has heard nothing for more than two seconds stops.
QCoro::Task<> watch(QPointer<ZaveTuner> tuner, common::Clock& clock, QUuid token,
                    std::function<bool(const QUuid&)> stalled) {
    for (;;) {
        co_await clock.sleep(1s);
        if (!tuner || !tuner->isListening() || stalled(token))
            co_return;
    }
}

} // namespace zavetuner

ZaveTuner::ZaveTuner(platform::AudioSession& session, common::Clock& clock, QObject* parent)
    : QObject(parent), m_session(session), m_clock(clock) {
    using AS = platform::AudioSession;
    // Each event hops to a turn of its own, as the platform's notifications do.
    connect(&session, &AS::interruption, this, [this](AS::InterruptionType type) {
        if (type != AS::InterruptionType::began)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_isActive)
                    stop(interruptedText);
            },
            Qt::QueuedConnection);
    });
    connect(&session, &AS::routeChanged, this, [this](AS::RouteChangeReason reason) {
        if (reason == AS::RouteChangeReason::categoryChange)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_isListening)
                    stop(deviceChangedText);
            },
            Qt::QueuedConnection);
    });
    connect(&session, &AS::mediaServicesReset, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_isActive)
                    stop(restartedText);
            },
            Qt::QueuedConnection);
    });
}

ZaveTuner::~ZaveTuner() {
    // The stream stops before the tap and the worker it calls go.
    m_device.reset();
}

QString ZaveTuner::noteName(double frequency) {
    if (!std::isfinite(frequency) || !(frequency > 0))
        return QString();
    // std::round takes halves away from zero, as the note rule asks.
    const double midi = std::round(12.0 * std::log2(frequency / 440.0) + 69.0);
    const int pitchClass = int(std::fmod(midi, 12.0));
    return pitchnames::notes()[std::size_t((pitchClass + 12) % 12)];
}

void ZaveTuner::setActive(bool active) {
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void ZaveTuner::setListening(bool listening) {
    if (m_isListening == listening)
        return;
    m_isListening = listening;
    emit isListeningChanged();
}

void ZaveTuner::setStatus(const QString& status) {
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void ZaveTuner::setEstimate(std::optional<ZavePitchDetector::Estimate> estimate) {
    if (m_estimate == estimate)
        return;
    m_estimate = std::move(estimate);
    emit estimateChanged();
}

QCoro::Task<> ZaveTuner::start() {
    if (m_isActive)
        co_return;
    const QUuid token = QUuid::createUuid();
    m_token = token;
    setActive(true);
    setStatus(permissionText);
    m_unconfirmed.clear();
    m_steady.reset();
    setEstimate(std::nullopt);

    QPointer<ZaveTuner> self(this);
    const bool granted = co_await platform::MicrophoneAccess::requestAccess(m_session);
    if (!self || m_token != token)
        co_return;
    if (!granted) {
        setActive(false);
        setStatus(deniedText);
        co_return;
    }

    if (borrowLessonInput && borrowLessonInput()) {
        // A lesson recording holds the audio session: listen alongside it.
    } else if (beforeInput && beforeInput()) {
        m_ownsInput = true;
        m_session.setCategory(platform::AudioSession::Category::record);
        m_session.setPreferredIOBufferDuration(0.005);
        m_session.setActive(true);
    } else {
        setActive(false);
        setStatus(inUseText);
        co_return;
    }

    const auto route = m_session.currentInput();
    if (!route || route->channels < 1 || !(route->sampleRate > 0)) {
        fail(noInputText);
        co_return;
    }
    try {
        m_device = m_session.makeInput(route->sampleRate, 1);
    } catch (const platform::AudioDeviceError&) {
        // The device went between the permission answer and now.
        fail(noInputText);
        co_return;
    }
    const double rate = m_device->format().sampleRate;
    m_worker = std::make_unique<ZavePitchWorker>(ZavePitchWorker::PlacedResult(
        [this, token](const ZavePitchDetector::Estimate& estimate, const ZavePitchWorker::Window& window) {
            // On the worker's thread. The worker goes before the tuner, so `this` is still there
            // to post to; a posted reading is dropped if the tuner goes first.
            QMetaObject::invokeMethod(
                this, [this, token, estimate, window] { receive(token, estimate, window); }, Qt::QueuedConnection);
        }));
    m_tap = std::make_unique<Tap>(*m_worker, rate);
    m_hasTap = true;
    watchDevice(token);
    try {
        m_device->start(m_tap.get());
    } catch (const platform::AudioDeviceError&) {
        // The device exists but will not open for us (another program holds it): on this
        // system that is the same as a refused permission.
        fail(deniedText);
        co_return;
    }

    m_reopened = false;
    setListening(true);
    setStatus(listeningText);
    m_readings = 0;
    m_liveness.emplace(m_clock.uptime(), readingSilence);
    startWatchdog(token);
}

void ZaveTuner::watchDevice(const QUuid& token) {
    m_device->setFailureHandler([this, token](const QString&) {
        QMetaObject::invokeMethod(
            this,
            [this, token] {
                if (m_token == token && m_isListening)
                    inputLost();
            },
            Qt::QueuedConnection);
    });
}

void ZaveTuner::inputLost() {
    // A lost input is opened again once, at the rate the detector runs at, before anyone is
    // told; readings go on from the new stream.
    if (!std::exchange(m_reopened, true) && m_tap) {
        // The windows that span the change mix two inputs: none of them may be kept.
        m_unconfirmed.clear();
        const double rate = m_device ? m_device->format().sampleRate : 0;
        m_device.reset();
        try {
            m_device = m_session.makeInput(rate, 1);
            watchDevice(m_token);
            m_device->start(m_tap.get());
            return;
        } catch (const platform::AudioDeviceError&) {
        }
    }
    stop(deviceChangedText);
}

void ZaveTuner::fail(const QString& message) { stop(message); }

void ZaveTuner::receive(const QUuid& token, const ZavePitchDetector::Estimate& estimate,
                        const ZavePitchWorker::Window& window) {
    if (m_token != token || !m_isListening)
        return;
    ++m_readings;
    if (estimate.frequency) {
        // This window heard the sound, so it still sounded after every earlier window that
        // ended before this one began: those readings were taken on the sound alone.
        auto confirmed = std::find_if(m_unconfirmed.begin(), m_unconfirmed.end(),
                                      [&](const Unconfirmed& u) { return u.windowEnd > window.first; });
        if (confirmed != m_unconfirmed.begin()) {
            m_steady = std::prev(confirmed)->frequency;
            m_unconfirmed.erase(m_unconfirmed.begin(), confirmed);
        }
        m_unconfirmed.push_back({*estimate.frequency, window.end});
    } else {
        // The sound stopped somewhere in the windows still waiting.
        m_unconfirmed.clear();
    }
    if (m_liveness)
        m_liveness->judge(m_clock.uptime(), m_readings);
    // Every reading is published, also one without a frequency: readers look at it themselves.
    m_estimate = estimate;
    emit estimateChanged();
    setStatus(listeningText);
}

void ZaveTuner::startWatchdog(const QUuid& token) {
    zavetuner::watch(QPointer<ZaveTuner>(this), m_clock, token, [this](const QUuid& current) {
        if (m_token != current)
            return true; // a later start or a stop: this watchdog ends
        // Not before the input has had its start; then more than two seconds without a reading
        // (or longer than the bursts this input has shown) is a stall.
        if (!m_liveness ||
            m_liveness->judge(m_clock.uptime(), m_readings) == platform::StreamLiveness::State::lost) {
            stop(stalledText);
            return true;
        }
        return false;
    });
}

void ZaveTuner::stop(const std::optional<QString>& message) {
    m_token = QUuid::createUuid();
    if (m_device)
        m_device->stop();
    m_device.reset();
    m_tap.reset();
    m_hasTap = false;
    // Readings still on their way carry the old token and are dropped.
    m_worker.reset();
    m_liveness.reset();
    m_unconfirmed.clear();
    m_steady.reset();
    setEstimate(std::nullopt);
    setListening(false);
    setActive(false);
    if (m_ownsInput) {
        m_ownsInput = false;
        m_session.setActive(false, true);
        if (afterInput)
            afterInput();
    }
    setStatus(message.value_or(offText));
}

void ZaveTuner::drainInput() {
    if (m_worker)
        m_worker->drain();
}
