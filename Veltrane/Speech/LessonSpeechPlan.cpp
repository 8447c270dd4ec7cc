/*
 * Works out the time sections of a recording and picks a speech locale, both as plain calculations
 * that keep no state between calls. The cores of the sections meet without gap or overlap, and
 * only the audio windows around them overlap. Locale names are compared in a normalized form but
 * returned as they were listed.
 */
#include "Veltrane/Speech/LessonSpeechPlan.h"

#include <algorithm>
#include <cmath>

namespace LessonSpeechPlan {

namespace {

constexpr double kSection = 25;
constexpr double kMargin = 1.5;
constexpr double kShortestTail = 5;
constexpr double kLongest = 7200;

QString normalized(const QString& identifier) {
    QString text = identifier;
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    return text.toLower();
}

// The first non-empty piece before a "-"; empty when there is none.
QString language(const QString& identifier) {
    for (const QString& piece : normalized(identifier).split(QLatin1Char('-')))
        if (!piece.isEmpty())
            return piece;
    return {};
}

} // namespace

std::vector<LessonSpeechChunk> chunks(double duration) {
    std::vector<LessonSpeechChunk> result;
    if (!std::isfinite(duration) || duration <= 0 || duration > kLongest)
        return result;
    // 52 s gives ceil(2.08) = 3 sections with a tail of 2 s, so the count drops to 2 and the last
    // core is 25–52. At 55 s the tail is exactly 5 s and stays. The test for n >= 2 keeps a
    // recording under 5 s from ending up with no section.
    int n = int(std::ceil(duration / kSection));
    if (n >= 2 && duration - kSection * (n - 1) < kShortestTail)
        --n;
    for (int i = 0; i < n; ++i) {
        LessonSpeechChunk chunk;
        chunk.index = i;
        chunk.coreStart = kSection * i;
        // The last core ends at the duration itself, which takes in a joined tail.
        chunk.coreEnd = i == n - 1 ? duration : kSection * i + kSection;
        chunk.audioStart = std::max(chunk.coreStart - kMargin, 0.0);
        chunk.audioEnd = std::min(chunk.coreEnd + kMargin, duration);
        result.push_back(chunk);
    }
    return result;
}

QString preferredLocale(const QStringList& available, const QStringList& preferred, const QString& fallback) {
    // Sorting makes the choice independent of the order in which the locales were listed.
    QStringList sorted = available;
    std::sort(sorted.begin(), sorted.end());
    const QString fallbackForm = normalized(fallback);
    for (const QString& wanted : preferred) {
        const QString form = normalized(wanted);
        for (const QString& candidate : sorted)
            if (normalized(candidate) == form)
                return candidate;
        // The same language is tried before moving on to the next preference, so an earlier
        // preference with only its language available beats an exact match of a later one.
        const QString lang = language(wanted);
        QStringList sameLanguage;
        for (const QString& candidate : sorted)
            if (language(candidate) == lang)
                sameLanguage.append(candidate);
        if (sameLanguage.isEmpty())
            continue;
        for (const QString& candidate : sameLanguage)
            if (normalized(candidate) == fallbackForm)
                return candidate;
        return sameLanguage.front();
    }
    for (const QString& candidate : sorted)
        if (normalized(candidate) == fallbackForm)
            return candidate;
    return sorted.isEmpty() ? fallback : sorted.front();
}

} // namespace LessonSpeechPlan
