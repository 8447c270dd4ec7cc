#pragma once

// Recordings, their transcripts, and the manifest written next to a take while it is
// being recorded. Plain values; the JSON keys are the field names, absent optionals are
// left out, and decoding applies no defaults.

#include "Common/Clock.h"
#include "Common/Dates.h"
#include "Common/JsonFwd.h"
#include "Common/UuidText.h"
#include "Veltrane/Speech/LessonSpeechCoverage.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

enum class ZaveRecordingPurpose { idea, lesson };

template <>
struct common::json::EnumTable<ZaveRecordingPurpose> {
    static constexpr EnumEntry<ZaveRecordingPurpose> entries[] = {
        {ZaveRecordingPurpose::idea, "idea"},
        {ZaveRecordingPurpose::lesson, "lesson"},
    };
};

struct ZaveTranscript {
    enum class Source { onDeviceSpeech, writtenOrPasted };

    // A new transcript gets a fresh id and the current time unless they are given.
    QUuid id = common::uuids::make();
    std::optional<QUuid> recordingID;
    Source source = Source::onDeviceSpeech;
    QString text;
    std::optional<QString> localeIdentifier;
    QDateTime createdAt = common::Clock::shared().now();
    std::optional<bool> wholeFileProcessed;
    // The words as first recognised, before any automatic correction changed them.
    std::optional<QString> originalText;
    std::optional<std::vector<QString>> recognitionNotes;
    std::optional<LessonSpeechCoverage> speechCoverage;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveTranscript::id),
                          field("recordingID", &ZaveTranscript::recordingID),
                          field("source", &ZaveTranscript::source),
                          field("text", &ZaveTranscript::text),
                          field("localeIdentifier", &ZaveTranscript::localeIdentifier),
                          field("createdAt", &ZaveTranscript::createdAt),
                          field("wholeFileProcessed", &ZaveTranscript::wholeFileProcessed),
                          field("originalText", &ZaveTranscript::originalText),
                          field("recognitionNotes", &ZaveTranscript::recognitionNotes),
                          field("speechCoverage", &ZaveTranscript::speechCoverage)};
    }
    bool operator==(const ZaveTranscript& other) const { return common::json::equalFields(*this, other); }

    static ZaveTranscript fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

template <>
struct common::json::EnumTable<ZaveTranscript::Source> {
    static constexpr EnumEntry<ZaveTranscript::Source> entries[] = {
        {ZaveTranscript::Source::onDeviceSpeech, "onDeviceSpeech"},
        {ZaveTranscript::Source::writtenOrPasted, "writtenOrPasted"},
    };
};

struct ZaveRecording {
    QUuid id;
    QUuid assetID;
    QDateTime createdAt;
    double duration = 0;
    ZaveRecordingPurpose purpose = ZaveRecordingPurpose::idea;
    std::optional<QUuid> lessonID;
    QString title;
    QString note;
    std::vector<ZaveTranscript> transcripts; // oldest first
    std::optional<QDateTime> removedAt;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveRecording::id),
                          field("assetID", &ZaveRecording::assetID),
                          field("createdAt", &ZaveRecording::createdAt),
                          field("duration", &ZaveRecording::duration),
                          field("purpose", &ZaveRecording::purpose),
                          field("lessonID", &ZaveRecording::lessonID),
                          field("title", &ZaveRecording::title),
                          field("note", &ZaveRecording::note),
                          field("transcripts", &ZaveRecording::transcripts),
                          field("removedAt", &ZaveRecording::removedAt)};
    }
    bool operator==(const ZaveRecording& other) const { return common::json::equalFields(*this, other); }

    // The trimmed title, or "Lesson Wrap-up" / "Idea" when nothing is left of it.
    QString displayTitle() const;

    static ZaveRecording fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

struct ZaveCaptureManifest {
    QUuid id = common::uuids::make();
    // Whole seconds, so that the manifest read back from its file compares equal.
    QDateTime createdAt = common::dates::wholeSeconds(common::Clock::shared().now());
    ZaveRecordingPurpose purpose = ZaveRecordingPurpose::idea;
    std::optional<QUuid> lessonID;
    QString title;
    QString note;

    static constexpr auto jsonFields() {
        using common::json::field;
        return std::tuple{field("id", &ZaveCaptureManifest::id),
                          field("createdAt", &ZaveCaptureManifest::createdAt),
                          field("purpose", &ZaveCaptureManifest::purpose),
                          field("lessonID", &ZaveCaptureManifest::lessonID),
                          field("title", &ZaveCaptureManifest::title),
                          field("note", &ZaveCaptureManifest::note)};
    }
    bool operator==(const ZaveCaptureManifest& other) const { return common::json::equalFields(*this, other); }

    static ZaveCaptureManifest fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};

// A take under way, held by the recorder and never stored.
struct ZaveCaptureTicket {
    ZaveCaptureManifest manifest;
    QUrl url; // the audio file to record into
};
