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

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveLessonQuestion::id),
                          field("createdAt", &ZaveLessonQuestion::createdAt),
                          field("text", &ZaveLessonQuestion::text),
                          field("answer", &ZaveLessonQuestion::answer),
                          field("practiceRunID", &ZaveLessonQuestion::practiceRunID),
                          field("ideaID", &ZaveLessonQuestion::ideaID),
                          field("sourceTitle", &ZaveLessonQuestion::sourceTitle),
                          field("discussedAt", &ZaveLessonQuestion::discussedAt),
                          field("removedAt", &ZaveLessonQuestion::removedAt)};
    }
    bool operator==(const ZaveLessonQuestion& other) const { return common::json::equalFields(*this, other); }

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

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &LessonTaskDraft::id),
                          field("text", &LessonTaskDraft::text),
                          field("keep", &LessonTaskDraft::keep),
                          field("isDone", &LessonTaskDraft::isDone)};
    }
    bool operator==(const LessonTaskDraft& other) const { return common::json::equalFields(*this, other); }

    static LessonTaskDraft fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// The notes and tasks last proposed from a recap, with the recap they were built from.
struct LessonProposal {
    QString sourceText;
    QString notes;
    std::vector<LessonTaskDraft> tasks;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("sourceText", &LessonProposal::sourceText),
                          field("notes", &LessonProposal::notes),
                          field("tasks", &LessonProposal::tasks)};
    }
    bool operator==(const LessonProposal& other) const { return common::json::equalFields(*this, other); }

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

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &LessonWrapUpDraft::id),
                          field("title", &LessonWrapUpDraft::title),
                          field("recap", &LessonWrapUpDraft::recap),
                          field("notes", &LessonWrapUpDraft::notes),
                          field("keepNotes", &LessonWrapUpDraft::keepNotes),
                          field("tasks", &LessonWrapUpDraft::tasks),
                          field("recordingID", &LessonWrapUpDraft::recordingID),
                          field("transcript", &LessonWrapUpDraft::transcript),
                          field("pendingTranscriptID", &LessonWrapUpDraft::pendingTranscriptID),
                          field("proposal", &LessonWrapUpDraft::proposal),
                          field("simpleEditorMigrated", &LessonWrapUpDraft::simpleEditorMigrated)};
    }
    bool operator==(const LessonWrapUpDraft& other) const { return common::json::equalFields(*this, other); }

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

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &KeptLessonWrapUp::id),
                          field("title", &KeptLessonWrapUp::title),
                          field("writtenRecap", &KeptLessonWrapUp::writtenRecap),
                          field("notes", &KeptLessonWrapUp::notes),
                          field("tasks", &KeptLessonWrapUp::tasks),
                          field("keptAt", &KeptLessonWrapUp::keptAt),
                          field("assignedMaterial", &KeptLessonWrapUp::assignedMaterial)};
    }
    bool operator==(const KeptLessonWrapUp& other) const { return common::json::equalFields(*this, other); }

    static KeptLessonWrapUp fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
