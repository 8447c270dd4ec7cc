#include "Veltrane/Speech/LessonSpeechAssembly.h"

#include <algorithm>
#include <cmath>

namespace LessonSpeechAssembly {

namespace {

// Words of each pass compared at one boundary.
constexpr std::size_t kMostWords = 30;
// How far apart two hearings of one word may lie on the time line. Two recognitions of the same
// audio place a word near a section's edge up to a few tenths of a second differently.
constexpr double kMidpointDistance = 1.0;
// A word time may lie this far outside its section and still be believed.
constexpr double kTimeSlack = 0.05;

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

double midpoint(const LessonSpeechPass& pass, const LessonSpeechWord& word) {
    return pass.chunk.audioStart + word.start + word.duration / 2;
}

// Whether every word time lies inside the pass's own audio: only then are the times compared
// with another pass's. (A recogniser that counts from the wrong frame puts words past the end.)
bool timesHold(const LessonSpeechPass& pass) {
    const double length = pass.chunk.audioEnd - pass.chunk.audioStart;
    return std::all_of(pass.words.begin(), pass.words.end(), [&](const LessonSpeechWord& w) {
        return std::isfinite(w.start) && std::isfinite(w.duration) && w.start >= -kTimeSlack && w.duration >= 0 &&
               w.start + w.duration <= length + kTimeSlack;
    });
}

// Where the earlier pass stops and the later one starts: the earlier keeps its words before
// `earlierEnd`, the later its words from `laterStart`.
struct Seam {
    std::size_t earlierEnd = 0;
    std::size_t laterStart = 0;
};

// Neighbouring sections both hear their shared audio, and each hears worst what lies at its
// own edge: a word cut off there, or one made up. So the longest run of words that the end of
// the earlier pass and the start of the later one have in common is taken once, from the
// earlier pass; what the earlier pass heard after it and the later one before it are dropped.
// Where the times hold, the run's words must lie where both heard them; a run of one word is
// only believed then. Without a common run, where the times hold, each pass keeps the words
// on its side of the middle of the shared audio. Otherwise nothing is dropped.
Seam seam(const LessonSpeechPass& earlier, const LessonSpeechPass& later) {
    const Seam keepAll{earlier.words.size(), 0};
    const double windowStart = std::max(earlier.chunk.audioStart, later.chunk.audioStart);
    const double windowEnd = std::min(earlier.chunk.audioEnd, later.chunk.audioEnd);
    if (!(windowEnd > windowStart) || earlier.words.empty() || later.words.empty())
        return keepAll;
    const bool timed = timesHold(earlier) && timesHold(later);
    const std::size_t from = earlier.words.size() - std::min(kMostWords, earlier.words.size());
    const std::size_t to = std::min(kMostWords, later.words.size());
    std::vector<QString> a, b;
    for (std::size_t i = from; i < earlier.words.size(); ++i)
        a.push_back(normalized(earlier.words[i].text));
    for (std::size_t j = 0; j < to; ++j)
        b.push_back(normalized(later.words[j].text));
    auto same = [&](std::size_t i, std::size_t j) {
        if (a[i].isEmpty() || a[i] != b[j])
            return false;
        if (!timed)
            return true;
        const double ma = midpoint(earlier, earlier.words[from + i]);
        const double mb = midpoint(later, later.words[j]);
        return std::abs(ma - mb) <= kMidpointDistance && ma >= windowStart - kMidpointDistance &&
               ma <= windowEnd + kMidpointDistance && mb >= windowStart - kMidpointDistance &&
               mb <= windowEnd + kMidpointDistance;
    };
    // A run must fit in the shared audio from the earlier pass's last word back and from the
    // later pass's first word on: distances within one pass hold even where its times do not.
    const double reach = windowEnd - windowStart + kMidpointDistance;
    const LessonSpeechWord& lastHeard = earlier.words.back();
    const double earlierEnd = lastHeard.start + lastHeard.duration;
    const double laterStart = later.words.front().start;
    // The longest run; of equally long ones, the one with the fewest words dropped around it.
    std::size_t bestLength = 0, bestEnd = 0, bestStart = 0, bestDropped = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::size_t length = 0;
            while (i + length < a.size() && j + length < b.size() && same(i + length, j + length))
                ++length;
            if (length == 0 || earlierEnd - earlier.words[from + i].start > reach)
                continue;
            const LessonSpeechWord& runEnd = later.words[j + length - 1];
            if (runEnd.start + runEnd.duration - laterStart > reach)
                continue;
            const std::size_t dropped = (a.size() - (i + length)) + j;
            if (length > bestLength || (length == bestLength && dropped < bestDropped)) {
                bestLength = length;
                bestEnd = from + i + length;
                bestStart = j + length;
                bestDropped = dropped;
            }
        }
    if (bestLength >= 2 || (bestLength == 1 && timed))
        return {bestEnd, bestStart};
    if (!timed)
        return keepAll;
    const double middle = later.chunk.coreStart > windowStart && later.chunk.coreStart < windowEnd
                              ? later.chunk.coreStart
                              : (windowStart + windowEnd) / 2;
    Seam cut{0, 0};
    while (cut.earlierEnd < earlier.words.size() && midpoint(earlier, earlier.words[cut.earlierEnd]) < middle)
        ++cut.earlierEnd;
    while (cut.laterStart < later.words.size() && midpoint(later, later.words[cut.laterStart]) < middle)
        ++cut.laterStart;
    return cut;
}

// The pass's text from its word `first` to the end of its word `last − 1` (with what is written
// right after it, a comma or a full stop), trimmed; all of it where a word's place in the text
// is not known.
QString between(const LessonSpeechPass& pass, std::size_t first, std::size_t last) {
    const std::size_t count = pass.words.size();
    if (first == 0 && last >= count)
        return pass.text.trimmed();
    if (first >= last)
        return {};
    const auto length = int(pass.text.size());
    int begin = 0, end = length;
    if (first > 0) {
        begin = pass.words[first].rangeStart;
        if (begin < 0 || begin > length)
            return pass.text.trimmed();
    }
    if (last < count) {
        const LessonSpeechWord& w = pass.words[last - 1];
        end = w.rangeStart + w.rangeLength;
        if (w.rangeStart < 0 || w.rangeLength < 0 || end > length || end < begin)
            return pass.text.trimmed();
        while (end < length && !pass.text.at(end).isSpace())
            ++end;
    }
    return pass.text.mid(begin, end - begin).trimmed();
}

} // namespace

QString text(const std::vector<LessonSpeechPass>& passes) {
    // First the words each pass keeps, then their texts.
    std::vector<std::size_t> first(passes.size(), 0), last(passes.size());
    for (std::size_t i = 0; i < passes.size(); ++i)
        last[i] = passes[i].words.size();
    for (std::size_t i = 1; i < passes.size(); ++i) {
        if (passes[i - 1].chunk.index + 1 != passes[i].chunk.index)
            continue;
        const Seam cut = seam(passes[i - 1], passes[i]);
        last[i - 1] = std::min(last[i - 1], cut.earlierEnd);
        first[i] = cut.laterStart;
    }
    QString result;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const QString t = between(passes[i], first[i], last[i]);
        if (t.isEmpty())
            continue;
        if (!result.isEmpty())
            result.append(QLatin1Char(' '));
        result.append(t);
    }
    return result;
}

} // namespace LessonSpeechAssembly
