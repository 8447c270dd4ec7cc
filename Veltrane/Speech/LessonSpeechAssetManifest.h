#pragma once

// The downloadable English speech model's file list, shipped among the app's resources: each
// file's place in the model folder, its address relative to the model's base URL, its size and
// its SHA-256 digest. The code holds no file list, size or digest of its own.

#include "Common/JsonFwd.h"

#include <QString>

#include <cstdint>
#include <vector>

struct LessonSpeechAssetManifest {
    struct File {
        QString path;   // inside the model folder, under "model/" or "tokenizer/"
        QString url;    // relative to the base URL the model is fetched from
        std::int64_t bytes = 0;
        QString sha256;

        bool operator==(const File&) const = default;
    };

    static constexpr const char* currentVersion = "base-en-v1";

    QString version;
    std::vector<File> files; // in download order

    bool operator==(const LessonSpeechAssetManifest&) const = default;

    // Reads and checks the resource "LessonSpeechAssets.json". Throws LessonTranscriptionError
    // `failed` ("Speech download information is missing. Update Veltrane." / "... is invalid."),
    // or the decoding error unchanged.
    static LessonSpeechAssetManifest bundled();
    // The same checks on given JSON bytes.
    static LessonSpeechAssetManifest parse(const QByteArray& json);

    // The version, the file list and every entry pass the checks.
    bool isValid() const;
    static bool entryIsValid(const File& file);

    static LessonSpeechAssetManifest fromJson(const common::json::Value& v);
    common::json::Value toJson() const;
};
