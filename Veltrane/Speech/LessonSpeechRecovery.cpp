/*
 * Repairs two kinds of doubtful passage in a transcript with the help of a second transcript of
 * the same speech: a picking pattern that seems to have lost a letter, and a scale named without
 * its shape. needsRecovery() tells whether a text has such a passage, and recover() takes
 * replacements from the retry only where it offers a single clear answer. Otherwise the primary
 * wording stays.
 */
#include "Veltrane/Speech/LessonSpeechRecovery.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace LessonSpeechRecovery {

namespace {

QRegularExpression caseless(const char* pattern) {
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption |
                                                              QRegularExpression::UseUnicodePropertiesOption);
}

// Group 1 is the pattern to leave, group 2 the one to play. Each has three or four letters parted
// by single spaces or hyphens.
const QRegularExpression& pickingPattern() {
    static const QRegularExpression re = caseless(
        "\\binstead of\\s+((?:[PIMA][ -]){2,3}[PIMA])\\s*,?\\s*(?:just\\s+)?(?:try|play)\\s+((?:[PIMA][ -]){2,3}[PIMA])\\b");
    return re;
}
const QRegularExpression& scalePattern() {
    static const QRegularExpression re =
        caseless("\\b[A-G](?:\\s*(?:#|\u266F|\u266D|sharp|flat))?\\s+(?:major|minor|minus)\\s+scale\\b");
    return re;
}
const QRegularExpression& shapePattern() {
    static const QRegularExpression re = caseless("\\b[CAGED][ -](?:barre? )?shape\\b");
    return re;
}
const QRegularExpression& usingPattern() {
    static const QRegularExpression re = caseless("\\b(?:using|with) (?:the )?");
    return re;
}

// Reduces "p-i m" to "PIM", so patterns compare equal however they were spaced and their size is
// the number of letters.
QString letters(const QString& text) {
    QString out;
    for (const QChar c : text.toUpper())
        if (c.isLetter())
            out.append(c);
    return out;
}

// Cut at every ".", "!" and "?"; empty pieces count.
QStringList sentences(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[.!?]"));
    return text.split(separators);
}

// "Solo with the A minor scale" is doubtful; adding "C shape" to it settles the matter.
bool sentenceIsDoubtful(const QString& sentence) {
    return scalePattern().match(sentence).hasMatch() && !shapePattern().match(sentence).hasMatch() &&
           usingPattern().match(sentence).hasMatch();
}

QString scaleKey(const QString& sentence) {
    const QRegularExpressionMatch m = scalePattern().match(sentence);
    if (!m.hasMatch())
        return {};
    // "A minus scale" and "A minor scale" give the same key, so a misheard "minus" still finds its
    // counterpart in the retry.
    return m.captured(0).toLower().replace(QStringLiteral("minus"), QStringLiteral("minor"));
}

} // namespace

std::vector<LessonPickingChange> pickingChanges(const QString& text) {
    std::vector<LessonPickingChange> changes;
    auto it = pickingPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart(1) < 0 || m.capturedStart(2) < 0)
            continue;
        // The position and length are those of the second pattern within this very text, and
        // recover() uses them to replace it in place.
        changes.push_back({m.capturedStart(2), m.capturedLength(2), letters(m.captured(1)), letters(m.captured(2))});
    }
    return changes;
}

bool needsRecovery(const QString& text) {
    // Four letters changed to three is taken as one letter lost; four to four or three to three is
    // left alone.
    for (const LessonPickingChange& c : pickingChanges(text))
        if (c.from.size() == 4 && c.to.size() == 3)
            return true;
    for (const QString& sentence : sentences(text))
        if (sentenceIsDoubtful(sentence))
            return true;
    return false;
}

QString recover(const QString& primary, const QString& retry) {
    QString result = primary;
    const std::vector<LessonPickingChange> changes = pickingChanges(primary);
    const std::vector<LessonPickingChange> retried = pickingChanges(retry);
    // Goes from last to first because a replacement lengthens the text: "P-M-I" becoming "P-M-A-I"
    // would shift the stored positions of changes after it.
    for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
        if (c->from.size() != 4 || c->to.size() != 3)
            continue;
        QSet<QString> suggestions;
        for (const LessonPickingChange& r : retried)
            if (r.from == c->from)
                suggestions.insert(r.to);
        // The set merges repeats, so a retry that says the same thing twice still counts as one
        // suggestion. Two different ones, or one that also has three letters, change nothing.
        if (suggestions.size() != 1 || suggestions.begin()->size() != 4)
            continue;
        const QString suggestion = *suggestions.begin();
        QStringList joined;
        for (const QChar letter : suggestion)
            joined.append(QString(letter));
        result.replace(c->start, c->length, joined.join(QLatin1Char('-')));
    }

    const QStringList retrySentences = sentences(retry);
    for (const QString& s : sentences(primary)) {
        // needsRecovery() is also true for a picking change alone, so the scale is tested
        // separately.
        if (!needsRecovery(s) || !scalePattern().match(s).hasMatch())
            continue;
        const QString key = scaleKey(s);
        QStringList candidates;
        for (const QString& r : retrySentences)
            if (scalePattern().match(r).hasMatch() && scaleKey(r) == key && shapePattern().match(r).hasMatch())
                candidates.append(r);
        // Unlike the suggestions above, candidates are not merged: two matching retry sentences,
        // even identical ones, leave the primary as it is. The pieces carry no end mark, so the
        // primary's own punctuation survives the replacement.
        if (candidates.size() == 1)
            result.replace(s, candidates.front());
    }
    return result;
}

} // namespace LessonSpeechRecovery
