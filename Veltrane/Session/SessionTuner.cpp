/*
 * Runs the microphone tuner for the session: hooks and stops pass straight to the owned ZaveTuner,
 * and three of its signals come back as one changed signal.
 */
#include "Veltrane/Session/SessionTuner.h"

#include "Veltrane/Tuner/ZaveTuner.h"

SessionEngineTuner::SessionEngineTuner(platform::AudioSession& session, common::Clock& clock, QObject* parent)
    : SessionTuner(parent), m_tuner(std::make_unique<ZaveTuner>(session, clock)) {
    // The three signals must share one pointer type, or the braced list would not compile.
    for (auto signal : {&ZaveTuner::isActiveChanged, &ZaveTuner::isListeningChanged, &ZaveTuner::statusChanged})
        connect(m_tuner.get(), signal, this, &SessionTuner::changed);
}

// Defined here because deleting the tuner through unique_ptr needs the complete ZaveTuner.
SessionEngineTuner::~SessionEngineTuner() = default;

void SessionEngineTuner::installHooks(Hooks hooks) {
    m_tuner->borrowLessonInput = std::move(hooks.borrowLessonInput);
    m_tuner->beforeInput = std::move(hooks.beforeInput);
    m_tuner->afterInput = std::move(hooks.afterInput);
}

void SessionEngineTuner::stop(const std::optional<QString>& message) { m_tuner->stop(message); }

std::unique_ptr<SessionTuner> makeSessionTuner(platform::AudioSession* session, common::Clock& clock) {
    if (!session)
        return std::make_unique<UnavailableTuner>();
    return std::make_unique<SessionEngineTuner>(*session, clock);
}
