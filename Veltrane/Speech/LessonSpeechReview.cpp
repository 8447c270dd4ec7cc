/*
 * Screens recognised text with regular expressions and fixed word lists, keeping no state beyond
 * patterns built on first use. The doubts are sought in a lower-cased copy, so their patterns are
 * written in lower case. A doubt adds one sentence however often it occurs, and the text itself
 * stays as it was.
 */
#include "Veltrane/Speech/LessonSpeechReview.h"

#include <QRegularExpression>
#include <QStringList>

namespace LessonSpeechReview {

namespace {

// With this option \b and \s follow Unicode properties, so an accented letter counts as part of a
// word and makes no word boundary.
QRegularExpression unicode(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString cleaned(const QString& text) {
    static const QRegularExpression markers(QStringLiteral("\\[(?:BLANK_AUDIO|MUSIC|SILENCE)\\]"));
    QString result = text;
    result.remove(markers);
    return result.trimmed();
}

bool hasWords(const QString& text) {
    // Whole code points are tested rather than UTF-16 units, so a letter stored as a surrogate
    // pair counts too.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isLetterOrNumber(c) || category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing)
            return true;
    }
    return false;
}

std::vector<QString> warnings(const QString& text) {
    static const QRegularExpression endOf =
        unicode(QStringLiteral("\\bend\\s+of\\s+(?:one|two|three|four|[1-4])\\b"));
    static const QRegularExpression rhythmWord =
        unicode(QStringLiteral("\\b(?:hi.?hat|snare|kick|ride|strum|beat|rhythm)\\b"));
    // A run is four hand words or more. "ride" is let in as a hand word, so "ride left right
    // right" is examined, and it matches neither list below.
    static const QRegularExpression hands =
        unicode(QStringLiteral("\\b(?:right|left|ride)\\b(?:[\\s,.-]+(?:right|left|ride)\\b){3,}"));
    static const QRegularExpression nonLetter = unicode(QStringLiteral("[^\\p{L}]+"));
    static const QStringList single = {QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("right"),
                                       QStringLiteral("right"), QStringLiteral("left"), QStringLiteral("right"),
                                       QStringLiteral("left"),  QStringLiteral("left")};
    static const QStringList mirrored = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("left"),
                                         QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("left"),
                                         QStringLiteral("right"), QStringLiteral("right")};

    const QString lower = text.toLower();
    std::vector<QString> result;
    // The two may stand anywhere in the text: "end of two" alone gives no warning, "strum on the
    // end of two" does.
    if (endOf.match(lower).hasMatch() && rhythmWord.match(lower).hasMatch())
        result.push_back(QStringLiteral("Check the rhythm offbeat: speech heard \u2018end of\u2019 a beat, which may "
                                        "mean \u2018and of\u2019. Confirm the exact subdivision before sending."));
    if (lower.contains(QStringLiteral("paradiddle"))) {
        auto it = hands.globalMatch(lower);
        while (it.hasNext()) {
            // The whole run is compared in order, so four words alone never equal the eight-word
            // lists.
            const QStringList words = it.next().captured(0).split(nonLetter, Qt::SkipEmptyParts);
            if (words != single && words != mirrored) {
                result.push_back(QStringLiteral(
                    "Check the paradiddle sticking against the recording. The spoken hand sequence is unclear or "
                    "differs from a single paradiddle; no hand pattern was corrected automatically."));
                break;
            }
        }
    }
    return result;
}

} // namespace LessonSpeechReview
