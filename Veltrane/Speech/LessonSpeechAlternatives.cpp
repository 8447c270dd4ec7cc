/*
 * Corrects misheard music words by swapping a segment for another reading the recogniser itself
 * offered, so no wording is made up here. resolve works on a copy of the segment texts in three
 * passes: fret and tempo words, note names before a scale, then runs of strum directions. Each
 * pass reads its context from that copy, so it sees the repairs made before it. The strum pass
 * compares tokens, the directions heard, with expected, the directions the description implies;
 * both return an empty list for text they do not cover.
 */
#include "Veltrane/Speech/LessonSpeechAlternatives.h"

#include <QRegularExpression>

#include <algorithm>

namespace LessonSpeechAlternatives {

namespace {

// The bytes are decoded as UTF-8 because one pattern below holds the sharp and flat signs. Unicode
// properties make word boundaries and spaces follow the Unicode classes.
QRegularExpression caseless(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption |
                                                              QRegularExpression::UseUnicodePropertiesOption);
}

const QString kNoteA = QStringLiteral("A music term was recovered from an on-device recognition alternative. Confirm the "
                                      "fret or tempo before sending; recording retained.");
const QString kNoteB = QStringLiteral("A musical note name was recovered from an on-device recognition alternative. "
                                      "Confirm the assignment before sending; recording retained.");
const QString kNoteC = QStringLiteral("Strum directions were recovered from on-device recognition alternatives to match "
                                      "the stated note subdivisions. Confirm the notation before sending; recording "
                                      "retained.");

// Limits for the strum search: alternatives tried per segment, besides the heard text, and partial
// paths kept after each segment. The reach counts UTF-16 code units from the last strum pattern
// mention to the run.
constexpr int kMostOptions = 8;
constexpr std::size_t kMostPaths = 128;
constexpr qsizetype kDescriptionReach = 700;

// Half-open range, clamped at both ends, so a context window near the first or last segment is
// just shorter: from -3 to 1 gives segment 0 only.
QString joined(const QStringList& texts, qsizetype from, qsizetype to) {
    QString out;
    for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, texts.size()); ++i)
        out += texts[i];
    return out;
}

void note(std::vector<QString>& notes, const QString& n) {
    if (std::find(notes.begin(), notes.end(), n) == notes.end())
        notes.push_back(n);
}

// A partial reading of a strum run: one chosen phrase per segment so far, their directions strung
// together, and how many phrases differ from what was heard.
struct Path {
    QStringList words;
    QStringList phrases;
    int changes = 0;
};

} // namespace

// The whole text must be directions before any are picked out: "Use down, up." gives down, up,
// while "sit down" gives nothing and so ends a run in resolve.
QStringList tokens(const QString& text) {
    static const QRegularExpression strumOnly =
        caseless("^\\s*(?:use\\s+)?(?:down|up)\\b(?:[\\s,.!?;]+(?:down|up)\\b)*[\\s,.!?;]*$");
    static const QRegularExpression strumWord = caseless("\\b(down|up)\\b");
    QStringList words;
    if (!strumOnly.match(text).hasMatch())
        return words;
    auto it = strumWord.globalMatch(text);
    while (it.hasNext())
        words.append(it.next().captured(1).toLower());
    return words;
}

// Works on four beats. When both note values are named, the word alternating is required, and the
// value named first takes beats one and three. An excluded word such as rest or triplet gives an
// empty list, and resolve then leaves the run as heard.
QStringList expected(const QString& description) {
    static const QRegularExpression excluded = caseless("\\b(?:rest|mute|muted|palm|triplet|swing)\\b");
    static const QRegularExpression eighths = caseless("\\b(?:eighth|8th)\\b");
    static const QRegularExpression sixteenths = caseless("\\b(?:sixteenth|16th)\\b");
    static const QRegularExpression alternating = caseless("\\balternating\\b");
    const QString text = description.toLower();
    if (excluded.match(text).hasMatch())
        return {};
    const QRegularExpressionMatch e = eighths.match(text);
    const QRegularExpressionMatch s = sixteenths.match(text);
    std::vector<int> beats;
    if (!e.hasMatch() && !s.hasMatch())
        return {};
    if (e.hasMatch() && !s.hasMatch())
        beats = {2, 2, 2, 2};
    else if (s.hasMatch() && !e.hasMatch())
        beats = {4, 4, 4, 4};
    else if (!alternating.match(text).hasMatch())
        return {};
    else if (e.capturedStart() < s.capturedStart())
        beats = {2, 4, 2, 4};
    else
        beats = {4, 2, 4, 2};
    const bool namesSixteenths = s.hasMatch();
    QStringList words;
    for (int b = 0; b < 4; ++b) {
        const int n = beats[std::size_t(b)];
        const int step = 4 / n;
        for (int i = 0; i < n; ++i) {
            // Slots count sixteenths, even ones down and odd ones up. Beats of 2 and 4 give slots
            // 0, 2, then 4, 5, 6, 7: down down, down up down up. With eighths alone every slot
            // would be even, so halving turns 0, 2, 4, 6 into 0, 1, 2, 3: down up down up.
            int slot = 4 * b + i * step;
            if (!namesSixteenths)
                slot /= 2;
            words.append(slot % 2 == 0 ? QStringLiteral("down") : QStringLiteral("up"));
        }
    }
    return words;
}

Resolved resolve(const std::vector<LessonSpeechAlternative>& segments) {
    static const QRegularExpression fretContext = caseless("\\b(?:pattern|scale|shape|position|starting|start)\\b");
    static const QRegularExpression fred = caseless(
        "^\\s*fred\\s+(?:[0-9]+|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\\b");
    static const QRegularExpression numberAtEnd = caseless("\\b[0-9]+\\s*$");
    static const QRegularExpression beaks = caseless("^\\s*beaks\\s*$");
    static const QRegularExpression tempoUnit = caseless("^\\s*per\\s+minute\\b");
    static const QRegularExpression noteScale =
        caseless("^\\s*[A-G](?:\\s*(?:#|\u266F|\u266D|sharp|flat))?\\s+(?:major|minor)\\s+scale\\b");
    static const QRegularExpression strumMention = caseless("\\bstrum(?:ming)?\\s+pattern\\b");
    static const QRegularExpression fredWord = caseless("fred");
    static const QRegularExpression beaksWord = caseless("beaks");

    // Repairs replace entries one for one and never add or remove any, which keeps texts[i] paired
    // with segments[i] in all three phases.
    QStringList texts;
    for (const auto& s : segments)
        texts.append(s.text);
    const qsizetype n = texts.size();
    std::vector<QString> notes;

    // Phase 1: fret and tempo words.
    for (qsizetype i = 0; i < n; ++i) {
        // Up to four segments before and three after, since a phrase may be split over several
        // segments.
        const QString before = joined(texts, i - 4, i);
        const QString after = joined(texts, i + 1, i + 4);
        QString candidate;
        if (fretContext.match(before).hasMatch() && fred.match(texts[i]).hasMatch())
            candidate = QString(texts[i]).replace(fredWord, QStringLiteral("fret"));
        else if (numberAtEnd.match(before).hasMatch() && beaks.match(texts[i]).hasMatch() &&
                 tempoUnit.match(after).hasMatch())
            candidate = QString(texts[i]).replace(beaksWord, QStringLiteral("beats"));
        else
            continue;
        // The candidate is only a key: without an alternative equal to it, case aside, the segment
        // stays as heard. After "scale starting", " fred 5" gives the candidate " fret 5", and an
        // alternative " Fret 5" is taken with its own capital.
        for (const QString& alternative : segments[std::size_t(i)].alternatives)
            if (alternative.compare(candidate, Qt::CaseInsensitive) == 0) {
                texts[i] = alternative;
                note(notes, kNoteA);
                break;
            }
    }

    // Phase 2: a note name before "major scale" or "minor scale".
    for (qsizetype i = 0; i < n; ++i) {
        const QString following = joined(texts, i + 1, i + 5);
        // The heard text already reads as a scale name, so it stands whatever the alternatives
        // say.
        if (noteScale.match(texts[i] + following).hasMatch())
            continue;
        QStringList candidates;
        for (const QString& a : segments[std::size_t(i)].alternatives)
            if (noteScale.match(a + following).hasMatch() && !candidates.contains(a))
                candidates.append(a);
        // Sorting makes the pick below independent of the recogniser's order.
        std::sort(candidates.begin(), candidates.end());
        if (candidates.isEmpty())
            continue;
        QStringList keys;
        for (const QString& c : candidates)
            keys.append(noteScale.match(c + following).captured(0).toLower().trimmed());
        // The candidates must agree on note and scale. Before " major scale", "B" and "b" agree
        // and the first in order, "B", is taken; "B" and "D" disagree, so nothing changes.
        if (std::all_of(keys.begin(), keys.end(), [&](const QString& k) { return k == keys.front(); })) {
            texts[i] = candidates.front();
            note(notes, kNoteB);
        }
    }

    // Phase 3: strum directions against the stated subdivisions.
    qsizetype i = 0;
    while (i < n) {
        if (tokens(texts[i]).isEmpty()) {
            ++i;
            continue;
        }
        // A run is the longest stretch of neighbouring strum segments. It is judged as a whole,
        // and every exit below moves i to its end, so the loop always advances.
        const qsizetype start = i;
        qsizetype end = start + 1;
        while (end < n && !tokens(texts[end]).isEmpty())
            ++end;
        const QString prefix = joined(texts, 0, start);
        qsizetype mention = -1;
        auto it = strumMention.globalMatch(prefix);
        // Keeps the last mention, so the nearest description governs the run.
        while (it.hasNext())
            mention = it.next().capturedStart();
        if (mention < 0 || prefix.size() - mention > kDescriptionReach) {
            i = end;
            continue;
        }
        const QStringList wanted = expected(prefix.mid(mention));
        if (wanted.isEmpty()) {
            i = end;
            continue;
        }
        QStringList current;
        for (qsizetype k = start; k < end; ++k)
            current += tokens(texts[k]);
        // Already right, so no note is added. It also means that a complete path found below holds
        // at least one change.
        if (current == wanted) {
            i = end;
            continue;
        }
        std::vector<Path> paths{Path{}};
        for (qsizetype k = start; k < end; ++k) {
            QStringList options{texts[k]};
            const QStringList& alternatives = segments[std::size_t(k)].alternatives;
            for (qsizetype a = 0; a < std::min<qsizetype>(kMostOptions, alternatives.size()); ++a)
                if (!options.contains(alternatives[a]))
                    options.append(alternatives[a]);
            std::vector<Path> next;
            for (const Path& path : paths)
                for (const QString& option : options) {
                    const QStringList words = tokens(option);
                    if (words.isEmpty())
                        continue;
                    const QStringList grown = path.words + words;
                    // Only paths that are still a prefix of the wanted directions survive. If no
                    // option fits a segment, paths becomes empty and stays so, and the run is left
                    // as heard.
                    if (grown.size() > wanted.size() || grown != wanted.mid(0, grown.size()))
                        continue;
                    next.push_back({grown, path.phrases + QStringList{option},
                                    path.changes + (option == texts[k] ? 0 : 1)});
                }
            // The stable sort keeps ties as generated, heard text before alternatives. The cut
            // therefore drops the most changed paths, and the first complete match has the fewest
            // changes of those kept.
            std::stable_sort(next.begin(), next.end(), [](const Path& a, const Path& b) { return a.changes < b.changes; });
            if (next.size() > kMostPaths)
                next.resize(kMostPaths);
            paths = std::move(next);
        }
        // A path can end too short, say six directions where eight are wanted, hence the full
        // comparison.
        const auto found = std::find_if(paths.begin(), paths.end(), [&](const Path& p) { return p.words == wanted; });
        if (found != paths.end()) {
            for (qsizetype j = 0; j < end - start; ++j)
                texts[start + j] = found->phrases[j];
            note(notes, kNoteC);
        }
        i = end;
    }
    return {joined(texts, 0, n), notes};
}

} // namespace LessonSpeechAlternatives
