#include "Veltrane/WrapUps/LessonDraftBuilder.h"

#include "Common/UuidText.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <unicode/ubrk.h>

#include <memory>

namespace LessonDraftBuilder {

namespace {

// Case-insensitive searches over the whole sentence; with Unicode properties, \s and \b mean
// what they mean to the ICU engine the patterns were written for.
constexpr auto patternOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

const QRegularExpression& hedgePattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(\b(?:maybe|perhaps|possibly|might|could|not sure|if)\b)"),
                                            patternOptions);
    return pattern;
}

const QRegularExpression& descriptionPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:practice|practise|play|sing|tap|count|clap|review)\s+)"
                       R"((?:is|was|were|are|has|had|felt|feels|seems|seemed|went|sounded|sounds|will|would|should)\b)"),
        patternOptions);
    return pattern;
}

const QRegularExpression& taskPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:(?:I|we|you)\s+(?:will|should|need to|must)\s+|(?:please|remember to|homework:|next time,)\s+)?)"
                       R"((?:practice|practise|work on|focus on|repeat|review|try|listen to|play|sing|tap|count|clap|slow down)\b)"),
        patternOptions);
    return pattern;
}

bool isLineBreak(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool isTaskSentence(const QString& sentence) {
    if (hedgePattern().match(sentence).hasMatch())
        return false;
    if (descriptionPattern().match(sentence).hasMatch())
        return false;
    if (sentence.contains(QLatin1Char('?')))
        return false;
    return taskPattern().match(sentence).hasMatch();
}

// Texts compare as canonically equivalent strings, as the recap's own text type does.
QString equalityKey(const QString& text) { return text.normalized(QString::NormalizationForm_C); }

struct BreakIteratorCloser {
    void operator()(UBreakIterator* iterator) const { ubrk_close(iterator); }
};

} // namespace

std::vector<QString> sentences(const QString& text) {
    std::vector<QString> result;
    // The root rules: no locale tailoring.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> iterator(ubrk_open(UBRK_SENTENCE, "", nullptr, 0, &status));
    const auto addTrimmed = [&](const QString& piece) {
        QString sentence = piece.trimmed();
        if (!sentence.isEmpty())
            result.push_back(std::move(sentence));
    };
    const auto splitLine = [&](qsizetype start, qsizetype end) {
        if (start == end)
            return;
        const QString line = text.mid(start, end - start);
        if (U_FAILURE(status) || !iterator) {
            addTrimmed(line); // no rules to split by: the line is one sentence
            return;
        }
        UErrorCode textStatus = U_ZERO_ERROR;
        ubrk_setText(iterator.get(), reinterpret_cast<const UChar*>(line.utf16()), static_cast<int32_t>(line.size()),
                     &textStatus);
        if (U_FAILURE(textStatus)) {
            addTrimmed(line);
            return;
        }
        int32_t from = ubrk_first(iterator.get());
        for (int32_t to = ubrk_next(iterator.get()); to != UBRK_DONE; to = ubrk_next(iterator.get())) {
            addTrimmed(line.mid(from, to - from));
            from = to;
        }
    };
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            splitLine(lineStart, i);
            lineStart = i + 1;
        }
    }
    splitLine(lineStart, text.size());
    return result;
}

LessonProposal build(const QString& text, const std::vector<LessonTaskDraft>& reusing) {
    LessonProposal proposal;
    proposal.sourceText = text;

    // The reusable tasks for each text, in list order.
    QHash<QString, std::vector<std::size_t>> reusable;
    for (std::size_t i = 0; i < reusing.size(); ++i)
        reusable[equalityKey(reusing[i].text)].push_back(i);
    // A draft and its saved entry can hold one task id under two texts; a proposal that took
    // it over twice would hold a duplicate id, which the document refuses to save.
    QSet<QUuid> usedIDs;

    QStringList notes;
    QSet<QString> collected;
    for (QString& sentence : sentences(text)) {
        if (!isTaskSentence(sentence)) {
            notes.append(std::move(sentence));
            continue;
        }
        const QString key = equalityKey(sentence);
        if (collected.contains(key))
            continue; // said twice: one task, and no note either
        collected.insert(key);
        const LessonTaskDraft* takenOver = nullptr;
        if (const auto found = reusable.constFind(key); found != reusable.constEnd())
            for (const std::size_t i : *found)
                if (!usedIDs.contains(reusing[i].id)) {
                    takenOver = &reusing[i];
                    break;
                }
        LessonTaskDraft task = takenOver ? *takenOver : LessonTaskDraft{common::uuids::make(), std::move(sentence), false, false};
        task.keep = false;
        usedIDs.insert(task.id);
        proposal.tasks.push_back(std::move(task));
    }
    proposal.notes = notes.join(QStringLiteral("\n\n"));
    return proposal;
}

} // namespace LessonDraftBuilder
