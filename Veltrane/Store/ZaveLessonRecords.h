#pragma once

// The student's lesson notebook as the document keeps it: questions for the next lesson,
// wrap-ups being written and wrap-ups kept.

#include "Common/Clock.h"
#include "Common/JsonFwd.h"
#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveLessonMaterial.h"
#include "Veltrane/Speech/ZaveRecording.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct ZaveLessonQuestion {
    static constexpr qsizetype maximumTextCharacters = 4000;
    static constexpr qsizetype maximumAnswerCharacters = 4000;
    static constexpr qsizetype maximumSourceTitleCharacters = 500;
    static constexpr qsizetype maximumIdeaIDCharacters = 200;

    QUuid id = common::uuids::make();
    QDateTime createdAt = common::Clock::shared().now();
    QString text;
    QString answer;
    std::optional<QUuid> practiceRunID;
    std::optional<QString> ideaID;
    std::optional<QString> sourceTitle;
    std::optional<QDateTime> discussedAt;
    std::optional<QDateTime> removedAt;

    bool operator==(const ZaveLessonQuestion&) const = default;

    // Throws ZaveStoreError::invalidDocument("Invalid lesson question") unless the text is
    // not blank and every text is within its limit (user-perceived characters).
    void validate() const;

    static ZaveLessonQuestion fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct LessonTaskDraft {
    QUuid id = common::uuids::make();
    QString text;
    bool keep = false;
    bool isDone = false;

    bool operator==(const LessonTaskDraft&) const = default;

    static LessonTaskDraft fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The notes and tasks last proposed from a recap, with the recap they were built from.
struct LessonProposal {
    QString sourceText;
    QString notes;
    std::vector<LessonTaskDraft> tasks;

    bool operator==(const LessonProposal&) const = default;

    static LessonProposal fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct LessonWrapUpDraft {
    QUuid id = common::uuids::make();
    QString title;
    QString recap;
    QString notes;
    bool keepNotes = false;
    std::vector<LessonTaskDraft> tasks;
    std::optional<QUuid> recordingID;
    std::optional<ZaveTranscript> transcript;
    std::optional<QUuid> pendingTranscriptID;
    std::optional<LessonProposal> proposal;
    std::optional<bool> simpleEditorMigrated;

    bool operator==(const LessonWrapUpDraft&) const = default;

    // Kept notes that are not blank, or a kept task whose text is not blank.
    bool canKeep() const;
    // Once the recap no longer reads as the proposal's source, the proposal stops claiming
    // what it produced: untouched proposed notes and tasks go, every selection is cleared.
    void invalidateChangedProposals();

    // Puts the reviewed transcript's words into the recap, only while it is this draft's
    // pending on-device transcript of its recording and the recap still reads `expectedRecap`
    // exactly. True when the recap was replaced.
    bool useReviewedTranscript(const ZaveTranscript& transcript, const QString& expectedRecap);

    static LessonWrapUpDraft fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct KeptLessonWrapUp {
    QUuid id;
    QString title;
    QString writtenRecap;
    std::optional<QString> notes;
    std::vector<LessonTaskDraft> tasks;
    QDateTime keptAt;
    std::optional<ZaveLessonMaterial> assignedMaterial;

    bool operator==(const KeptLessonWrapUp&) const = default;

    static KeptLessonWrapUp fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
