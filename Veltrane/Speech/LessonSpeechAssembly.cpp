#include "Veltrane/Speech/LessonSpeechAssembly.h"

#include <algorithm>
#include <cmath>

namespace LessonSpeechAssembly {

namespace {

constexpr std::size_t kMostWords = 30;
constexpr double kMidpointDistance = 0.35;

QString normalized(const QString& text) {
    QString result;
    for (const char32_t c : text.toLower().toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing ||
            category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing)
            result.append(QString::fromUcs4(&c, 1));
    }
    return result;
}

std::size_t overlappingWordCount(const LessonSpeechPass& previous, const LessonSpeechPass& next) {
    const double windowStart = std::max(previous.chunk.audioStart, next.chunk.audioStart);
    const double windowEnd = std::min(previous.chunk.audioEnd, next.chunk.audioEnd);
    if (!(windowEnd > windowStart))
        return 0;
    const std::size_t largest = std::min({kMostWords, previous.words.size(), next.words.size()});
    for (std::size_t k = largest; k >= 1; --k) {
        bool all = true;
        for (std::size_t j = 0; j < k && all; ++j) {
            const LessonSpeechWord& a = previous.words[previous.words.size() - k + j];
            const LessonSpeechWord& b = next.words[j];
            const QString na = normalized(a.text);
            const double aStart = previous.chunk.audioStart + a.start;
            const double bStart = next.chunk.audioStart + b.start;
            const double aMid = aStart + a.duration / 2;
            const double bMid = bStart + b.duration / 2;
            all = !na.isEmpty() && na == normalized(b.text) && std::abs(aMid - bMid) <= kMidpointDistance &&
                  std::min(aStart + a.duration, bStart + b.duration) > std::max(aStart, bStart) &&
                  aMid >= windowStart && aMid <= windowEnd && bMid >= windowStart && bMid <= windowEnd;
        }
        if (all)
            return k;
    }
    return 0;
}

} // namespace

QString text(const std::vector<LessonSpeechPass>& passes) {
    QString result;
    const LessonSpeechPass* previous = nullptr;
    for (const LessonSpeechPass& pass : passes) {
        QString t = pass.text.trimmed();
        if (previous && previous->chunk.index + 1 == pass.chunk.index) {
            const std::size_t k = overlappingWordCount(*previous, pass);
            if (k > 0 && k == pass.words.size()) {
                t.clear();
            } else if (k > 0) {
                const int cut = pass.words[k].rangeStart;
                if (cut >= 0 && cut <= pass.text.size())
                    t = pass.text.mid(cut).trimmed();
            }
        }
        if (!t.isEmpty()) {
            if (!result.isEmpty())
                result.append(QLatin1Char(' '));
            result.append(t);
        }
        previous = &pass;
    }
    return result;
}

} // namespace LessonSpeechAssembly
