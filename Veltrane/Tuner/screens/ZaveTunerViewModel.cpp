/*
 * Follows the session's tuner and turns its readings into the note, frequency, cents and status
 * shown. Tuner signals lead to readingChanged or statusChanged, and the getters then work from
 * shownFrequency(), which prefers a valid live reading to the held one. start() and stop() also
 * record whether the screen is shown, which follow() uses to start a tuner that arrives later.
 */
#include "Veltrane/Tuner/screens/ZaveTunerViewModel.h"

#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Tuner/ZaveTuner.h"

#include <cmath>

ZaveTunerViewModel::ZaveTunerViewModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveTunerViewModel::follow(ZaveSession* session) {
    m_tuner = session && session->tuner() ? session->tuner()->tuner() : nullptr;
    // A value held from the previous tuner must not show for the new one.
    m_held.reset();
    if (m_tuner) {
        watch(m_tuner.data(), &ZaveTuner::estimateChanged, &ZaveTunerViewModel::estimateChanged);
        watch(m_tuner.data(), &ZaveTuner::isActiveChanged, &ZaveTunerViewModel::activeChanged);
        watch(m_tuner.data(), &ZaveTuner::isListeningChanged, &ZaveTunerViewModel::statusChanged);
        // liveFrequency() depends on isListening as well, so this signal must refresh the reading
        // and not just the status.
        watch(m_tuner.data(), &ZaveTuner::isListeningChanged, &ZaveTunerViewModel::estimateChanged);
        watch(m_tuner.data(), &ZaveTuner::statusChanged, &ZaveTunerViewModel::statusChanged);
    }
    // Once with its value when the screen is first shown.
    holdSteady();
    emit readingChanged();
    emit statusChanged();
    // Nobody waits for the start: its outcome arrives through the tuner's signals.
    if (m_shown && m_tuner)
        m_tuner->start();
}

std::optional<double> ZaveTunerViewModel::liveFrequency() const {
    if (!m_tuner || !m_tuner->isListening() || !m_tuner->estimate())
        return std::nullopt;
    const auto f = m_tuner->estimate()->frequency;
    // A reading may come without a frequency; zero, negative and non-finite values count as none
    // too.
    if (!f || !std::isfinite(*f) || !(*f > 0))
        return std::nullopt;
    return f;
}

void ZaveTunerViewModel::holdSteady() {
    // Only a reading the sound outlasted is held: the windows a note ends in read off pitch.
    if (!m_tuner || !m_tuner->isListening())
        return;
    // A missing steady value leaves m_held untouched; only activeChanged() and follow() clear it.
    if (const auto steady = m_tuner->steadyFrequency(); steady && std::isfinite(*steady) && *steady > 0)
        m_held = steady;
}

void ZaveTunerViewModel::estimateChanged() {
    // An absent live value leaves the held value where it is.
    holdSteady();
    emit readingChanged();
}

void ZaveTunerViewModel::activeChanged() {
    m_held.reset();
    emit readingChanged();
    // canRetry() reads isActive, so the status properties need refreshing too.
    emit statusChanged();
}

std::optional<double> ZaveTunerViewModel::shownFrequency() const {
    if (const auto live = liveFrequency())
        return live;
    // With 440 held and a live reading without a frequency, the screen stays on A and 440.0 Hz.
    return m_held;
}

QString ZaveTunerViewModel::noteLabel() const {
    const auto f = shownFrequency();
    return f ? ZaveTuner::noteName(*f) : QStringLiteral("\u2014");
}

QString ZaveTunerViewModel::frequencyText(double frequency) {
    return QString::asprintf("%.1f Hz", frequency);
}

QString ZaveTunerViewModel::frequencyLabel() const {
    const auto f = shownFrequency();
    return f ? frequencyText(*f) : QStringLiteral("\u2014 Hz");
}

double ZaveTunerViewModel::cents() const {
    const auto f = shownFrequency();
    if (!f)
        return 0;
    // A fresh Estimate lets the held frequency use the same cents calculation as a live one. The
    // fallback 0 is also what an exact note gives; showsReading() tells the two apart.
    ZavePitchDetector::Estimate reading;
    reading.frequency = f;
    return reading.cents().value_or(0);
}

QString ZaveTunerViewModel::displayStatus() const {
    if (!m_tuner)
        return ZaveTuner::offText;
    return m_tuner->isListening() ? ZaveTuner::listeningText : m_tuner->status();
}

bool ZaveTunerViewModel::canRetry() const {
    // The off text is the status after a stop without a message, so a deliberate stop offers no
    // retry. The comparison is by text.
    return m_shown && m_tuner && !m_tuner->isActive() && m_tuner->status() != ZaveTuner::offText;
}

void ZaveTunerViewModel::retry() {
    if (canRetry())
        m_tuner->start();
}

void ZaveTunerViewModel::start() {
    // Set even without a tuner, so that follow() can start one later; canRetry() depends on it
    // too.
    m_shown = true;
    emit statusChanged();
    if (m_tuner)
        m_tuner->start();
}

void ZaveTunerViewModel::stop() {
    m_shown = false;
    if (m_tuner)
        m_tuner->stop();
    emit statusChanged();
}
