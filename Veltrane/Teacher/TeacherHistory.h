#pragma once

// The paired Mac's lesson history as it arrives: a page of the list and one full lesson.
// Read only, never stored.

#include "Veltrane/Teacher/TeacherResult.h"
#include "Veltrane/Teacher/TeacherStudent.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

struct TeacherHistoryEntry {
    QUuid id;
    TeacherStudent student;
    TeacherDate createdAt;
    QString revision; // opaque; taken over only with exactly 64 characters
    QString resultDigest;
    std::optional<TeacherDate> archivedAt;
    bool audioDeleted = false; // the Mac's view; the device decides from its own files
    std::optional<TeacherResult> result;
    std::optional<std::vector<TeacherResult>> priorResults;

    static TeacherHistoryEntry fromJson(const common::json::Value& v);
};

struct TeacherHistoryPage {
    std::vector<TeacherHistoryEntry> items;
    std::optional<qint64> nextCursor; // none on the last page
    double snapshotAt = 0; // sent back and stored, never interpreted

    static TeacherHistoryPage fromJson(const common::json::Value& v);
};
