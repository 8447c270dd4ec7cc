#pragma once

// The teacher library's files: "Teacher-library.json", lesson recordings under "Audio" and
// charts and images under "LessonFiles". The library file is only ever written by the
// verified save; results, device transcripts and recording removal are guarded here.

#include "Veltrane/Teacher/TeacherLedger.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

class TeacherDisk {
public:
    explicit TeacherDisk(QString root);

    // "VeltraneTeacher" in the app's data folder; empty when no data folder is known.
    static QString defaultRoot();

    const QString& root() const { return m_root; }
    QString libraryPath() const;
    // "Teacher-library.previous.json": the library as it was before the last save.
    QString previousPath() const;
    // "Audio/<lower-case lesson id>.m4a"
    QString audioPath(const QUuid& lessonID) const;
    // Removes what a recording's store or an import left half-written when the app ended
    // mid-way: regular files in "Audio" named ".<lesson id>.m4a.<32 hex>.tmp", nothing else.
    // The recording they were made from stays under its own name until they are complete.
    void removeLeftoverAudio() const;
    // "LessonFiles/<lesson id>/<attachment id>.<pdf|png|jpg>", ids in lower case; touches no file.
    QString attachmentPath(const QUuid& lessonID, const TeacherFileAttachment& attachment) const;

    // The library file as it is: none when nothing exists at its path (only "no such file"
    // counts); a link, folder, pipe or unreadable entry throws, so it is never taken for an
    // empty library.
    std::optional<TeacherLedger> readIfPresent() const;
    // As readIfPresent, with the empty library when there is no file.
    TeacherLedger read() const;
    // The reader's rules on bytes: nesting limit, strict decoding, version 1 only.
    static TeacherLedger decode(const QByteArray& bytes);

    // Encodes and checks the ledger in memory, replaces the file atomically, reads it back and
    // compares. A ledger that would not read back equal, or not as version 1, is refused before
    // the file is touched. The file it replaces stays as the previous save.
    void save(const TeacherLedger& ledger) const;

    // Whether a previous save exists that reads as a library.
    bool hasPreviousSave() const;
    // Puts the previous save in place of the library file; a library file that is there is
    // kept beside it as "Teacher-library.damaged-<time>.json", whose path is returned (empty
    // when there was none). Throws, touching nothing, when the previous save does not read.
    QString restorePreviousSave() const;

    // Checks the result against its lesson, stores it ("saved", receipt flag, no message) and
    // saves; the caller's ledger changes only after the save succeeded.
    void commit(const TeacherResult& result, const QUuid& lessonID, TeacherLedger& ledger,
                const std::vector<TeacherMaterial>& allowedAutomatic, bool requiresReceipt) const;
    void saveDeviceTranscript(const TeacherDeviceTranscript& transcript, const QUuid& lessonID,
                              TeacherLedger& ledger) const;
    // Deletes the lesson's recording only when the library file itself holds its saved result
    // with this digest and nothing needs review.
    void removeAudioAfterSavedReceipt(const QUuid& lessonID, const QString& digest) const;

private:
    QString m_root;
};
