/*
 * Keeps the teacher library as one JSON file under a root folder and guards the steps that could
 * lose it or a recording. Reads pass through decode, and save runs its own output through the same
 * decode before the file is swapped. The methods that change a ledger work on a copy, save that,
 * and only then move it into the caller's, so a throw leaves memory as it was. A recording is
 * deleted on the word of a fresh read of the file, so commit has to come first. The object holds
 * only the root path.
 */
#include "Veltrane/Teacher/TeacherDisk.h"

#include "Common/Json.h"
#include "Common/DataFolder.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Veltrane/Teacher/TeacherError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace cj = common::json;
using common::files::FileError;

namespace {

const QString kLibraryFile = QStringLiteral("Teacher-library.json");
const QString kPreviousFile = QStringLiteral("Teacher-library.previous.json");

// Diagrams and transcripts live inside the file; a library is never near this.
constexpr qint64 kMaximumLibraryBytes = qint64(1) << 30;

TeacherError diskInvalid(const char* sentence) { return TeacherError::invalid(QString::fromUtf8(sentence)); }

// Any type other than PDF and PNG gets "jpg". The extension is part of the stored path, so
// changing this mapping would make attachmentPath look for existing files under another name.
QString diskExtension(const QString& mimeType) {
    if (mimeType == QLatin1String("application/pdf"))
        return QStringLiteral("pdf");
    if (mimeType == QLatin1String("image/png"))
        return QStringLiteral("png");
    return QStringLiteral("jpg");
}

// The pointer leads into ledger.lessons and is good only while that vector is neither resized nor
// replaced. It is null for an unknown id; callers that search a fresh copy skip that test because
// they have just found the id in the source ledger.
TeacherLesson* diskFind(TeacherLedger& ledger, const QUuid& id) {
    const auto it = std::find_if(ledger.lessons.begin(), ledger.lessons.end(),
                                 [&](const TeacherLesson& l) { return l.id == id; });
    return it == ledger.lessons.end() ? nullptr : &*it;
}

// Trimmed before counting, so padding cannot bring a short text up to ten.
bool diskAtLeastTen(const QString& text) { return teachertext::count(teachertext::trimmed(text)) >= 10; }

} // namespace

// cleanPath drops a trailing slash, so "/data/T/" becomes "/data/T" and the paths joined below
// have a single separator.
TeacherDisk::TeacherDisk(QString root) : m_root(QDir::cleanPath(std::move(root))) {}

QString TeacherDisk::defaultRoot() {
    const QString data = common::datafolder::location();
    // An empty location must stay empty: with the suffix added it would name "/VeltraneTeacher", a
    // folder at the top of the file system.
    return data.isEmpty() ? QString() : data + QStringLiteral("/VeltraneTeacher");
}

QString TeacherDisk::libraryPath() const { return m_root + QLatin1Char('/') + kLibraryFile; }

QString TeacherDisk::previousPath() const { return m_root + QLatin1Char('/') + kPreviousFile; }

bool TeacherDisk::hasPreviousSave() const {
    const auto read = common::files::readRegularFile(previousPath(), kMaximumLibraryBytes);
    if (!read.bytes)
        return false;
    try {
        // Decoded in full and thrown away: the answer has to match what restorePreviousSave would
        // meet, which a test for mere existence could not promise.
        decode(*read.bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString TeacherDisk::restorePreviousSave() const {
    const auto read = common::files::readRegularFile(previousPath(), kMaximumLibraryBytes);
    if (!read.bytes)
        throw FileError(common::files::describe(read.failure, read.code), read.code);
    // Called only for its throw. It has to run before the rename below, or a damaged previous save
    // would cost the library file its place.
    decode(*read.bytes);
    QString kept;
    const QByteArray library = QFile::encodeName(libraryPath());
    struct stat st {};
    // lstat does not follow links, so even a dangling link at this path is seen and moved aside,
    // where stat would report nothing there.
    if (::lstat(library.constData(), &st) == 0) {
        // The time is UTC to the second: a restore at 14:07:09 UTC gives a name ending in
        // "-140709.json".
        kept = m_root + QStringLiteral("/Teacher-library.damaged-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json");
        // Both names lie in m_root, so this moves the entry without copying its bytes. A failure
        // stops the restore before anything is written.
        if (::rename(library.constData(), QFile::encodeName(kept).constData()) != 0)
            throw FileError(QStringLiteral("The damaged teacher library could not be set aside: ")
                            + QString::fromLocal8Bit(std::strerror(errno)));
    }
    // Writes the bytes that were just decoded, not a new encoding of them, so what lands is what
    // was checked.
    common::files::writeAtomically(libraryPath(), *read.bytes);
    return kept;
}

// The lower-case id matters: the pattern in removeLeftoverAudio accepts only lower-case hex, so
// the two must change together.
QString TeacherDisk::audioPath(const QUuid& lessonID) const {
    return m_root + QStringLiteral("/Audio/") + common::uuids::lower(lessonID) + QStringLiteral(".m4a");
}

void TeacherDisk::removeLeftoverAudio() const {
    namespace files = common::files;
    const QString folder = m_root + QStringLiteral("/Audio");
    const auto st = files::entryStatus(folder);
    if (!st || st->kind != files::EntryInfo::Kind::folder)
        return;
    // A finished recording has neither the leading dot nor the ".tmp" ending, so it cannot match.
    // Static, so the pattern is built once.
    static const QRegularExpression ours(QStringLiteral(
        "^\\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.m4a\\.[0-9a-f]{32}\\.tmp$"));
    for (const files::FolderEntry& entry : files::listFolder(folder)) {
        if (entry.isFolder || !ours.match(entry.name).hasMatch() || !files::isLeftoverTemporary(entry.name))
            continue;
        const QString path = folder + QLatin1Char('/') + entry.name;
        // An entry that is not a folder may still be a pipe or another special file, so its kind
        // is asked for just before the delete.
        const auto file = files::entryStatus(path);
        if (file && file->kind == files::EntryInfo::Kind::file)
            files::removeFile(path);
    }
}

// The name is built from ids and the MIME type, not from attachment.filename, so slashes in a
// file's own name cannot change the path.
QString TeacherDisk::attachmentPath(const QUuid& lessonID, const TeacherFileAttachment& attachment) const {
    return m_root + QStringLiteral("/LessonFiles/") + common::uuids::lower(lessonID) + QLatin1Char('/')
        + common::uuids::lower(attachment.id) + QLatin1Char('.') + diskExtension(attachment.mimeType);
}

TeacherLedger TeacherDisk::decode(const QByteArray& bytes) {
    // The view borrows the bytes without copying, so they must stay alive until parsing ends.
    TeacherLedger ledger = TeacherLedger::fromJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (ledger.version != 1)
        throw diskInvalid("This teacher library needs a newer app.");
    return ledger;
}

std::optional<TeacherLedger> TeacherDisk::readIfPresent() const {
    const auto read = common::files::readRegularFile(libraryPath(), kMaximumLibraryBytes);
    if (!read.bytes) {
        if (read.failure == common::files::ReadFailure::missing)
            return std::nullopt;
        throw FileError(common::files::describe(read.failure, read.code), read.code);
    }
    return decode(*read.bytes);
}

TeacherLedger TeacherDisk::read() const { return readIfPresent().value_or(TeacherLedger{}); }

// The order is: encode and compare in memory, link the old file, swap, read back. A throw before
// the swap leaves the library file as it was; one from the read-back comes when the new file is
// already in place.
void TeacherDisk::save(const TeacherLedger& ledger) const {
    // A missing root is made (0700); an existing one keeps its mode; anything else is refused.
    common::files::ensurePrivateDirectory(m_root);

    // Checked in memory first, so a value that cannot round-trip never replaces the only copy.
    // Room for about the last file's size, so the text is never copied while it grows.
    const qint64 lastSize = std::min(QFileInfo(libraryPath()).size(), kMaximumLibraryBytes);
    std::string text;
    try {
        // The hint is the last size plus an eighth: 8,000,000 bytes ask for room for 9,000,000.
        // With no file yet the size is 0 and so is the hint.
        text = ledger.toJsonText(std::size_t(lastSize + lastSize / 8));
    } catch (const common::DecodingError&) {
        throw diskInvalid("The teacher library could not be verified. Recording retained.");
    }
    // fromRawData makes no copy: bytes points into text, so text must stay unchanged until the
    // last comparison below.
    const QByteArray bytes = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
    if (!(decode(bytes) == ledger))
        throw diskInvalid("The teacher library could not be verified. Recording retained.");

    // The file being replaced stays reachable as the previous save: a second name for it,
    // made before the swap, costs no copy. A library that did not read is never saved over,
    // so that file is one this app wrote and read back.
    if (QFileInfo::exists(libraryPath())) {
        try {
            common::files::linkAtomically(libraryPath(), previousPath(), common::files::FolderSync::byCaller);
        } catch (const FileError&) {
            // Without a previous save the library still saves; only the way back is missing.
        }
    }

    try {
        common::files::writeAtomically(libraryPath(), bytes);
    } catch (const FileError& e) {
        // In this case the new file already has the library's name, so it gets a sentence of its
        // own; other write errors pass on unchanged.
        if (e.replacedButNotDurable())
            throw diskInvalid("The saved teacher library could not be confirmed. Recording retained.");
        throw;
    }

    // Read through the path again, so the check covers the file that the next read will open and
    // not the buffer in memory.
    const auto back = common::files::readRegularFile(libraryPath(), kMaximumLibraryBytes);
    if (!back.bytes)
        throw diskInvalid("The teacher library could not be verified. Recording retained.");
    // The same bytes decode to the value already compared above.
    if (*back.bytes != bytes && !(decode(*back.bytes) == ledger))
        throw diskInvalid("The teacher library could not be verified. Recording retained.");
}

// All checks run before the copy is made, so a refused result changes neither the file nor the
// caller's ledger.
void TeacherDisk::commit(const TeacherResult& result, const QUuid& lessonID, TeacherLedger& ledger,
                         const std::vector<TeacherMaterial>& allowedAutomatic, bool requiresReceipt) const {
    const TeacherLesson* lesson = diskFind(ledger, lessonID);
    if (!lesson)
        throw diskInvalid("Lesson not found.");

    const auto mismatched = [] { return diskInvalid("The result was incomplete or mismatched. Recording retained."); };
    // The id may come in either case, but the address must equal the student's exactly. Only the
    // digest's length is checked here; its value counts later, in removeAudioAfterSavedReceipt.
    if (result.id.toLower() != common::uuids::lower(lessonID) || result.emailTo != lesson->student.email
        || !diskAtLeastTen(result.wrapUp) || !diskAtLeastTen(result.emailBody) || result.emailSubject.isEmpty()
        || result.emailSubject.contains(QLatin1Char('\n')) || teachertext::count(result.digest) != 64)
        throw mismatched();
    std::vector<TeacherMaterial> allowed = lesson->materials;
    allowed.insert(allowed.end(), allowedAutomatic.begin(), allowedAutomatic.end());
    // A material passes if it matches one of the lesson's own or an automatic one; failing that,
    // verifiedSpoken must accept it against the transcript.
    for (const TeacherMaterial& material : result.materials) {
        const bool known = std::any_of(allowed.begin(), allowed.end(),
                                       [&](const TeacherMaterial& a) { return a.matchesCatalogue(material); });
        if (!known && !material.verifiedSpoken(result.transcript))
            throw mismatched();
    }

    // value_or returns a new vector; binding it to a const reference keeps it alive to the end of
    // the function. Absent diagrams are treated as an empty list.
    const auto& diagrams = result.diagrams.value_or(std::vector<TeacherDiagramAttachment>{});
    if (diagrams.size() > 24)
        throw diskInvalid("Too many lesson diagrams. Recording retained.");
    // Each attachment must belong to a material of this result that has a diagram. png() is called
    // only so that a bad image throws here, before saving.
    for (const TeacherDiagramAttachment& attachment : diagrams) {
        const bool matches = std::any_of(result.materials.begin(), result.materials.end(), [&](const TeacherMaterial& m) {
            return m.id == attachment.materialID && m.diagram;
        });
        if (!matches)
            throw diskInvalid("Diagram does not match this lesson. Recording retained.");
        (void)attachment.png();
    }
    // The other direction: with diagram materials A and B and one attachment for A, the loop above
    // passes and this one refuses because of B.
    for (const TeacherMaterial& m : result.materials) {
        if (!m.diagram)
            continue;
        const bool drawn = std::any_of(diagrams.begin(), diagrams.end(),
                                       [&](const TeacherDiagramAttachment& d) { return d.materialID == m.id; });
        if (!drawn)
            throw diskInvalid("Lesson diagrams are not saved yet. Recording retained.");
    }

    TeacherLedger copy = ledger;
    TeacherLesson& target = *diskFind(copy, lessonID);
    target.result = result;
    target.state = teacherstate::saved;
    target.cleanupPending = requiresReceipt;
    target.message.reset();
    save(copy);
    ledger = std::move(copy);
}

void TeacherDisk::saveDeviceTranscript(const TeacherDeviceTranscript& transcript, const QUuid& lessonID,
                                       TeacherLedger& ledger) const {
    // A stored result closes the lesson to device transcripts. Until then a later transcript
    // replaces the earlier one.
    const TeacherLesson* lesson = diskFind(ledger, lessonID);
    if (!lesson || lesson->result)
        throw diskInvalid("Lesson not found or already saved.");
    TeacherLedger copy = ledger;
    diskFind(copy, lessonID)->deviceTranscript = transcript;
    save(copy);
    ledger = std::move(copy);
}

// With no library file, read() gives an empty ledger, the lookup finds nothing and the recording
// stays.
void TeacherDisk::removeAudioAfterSavedReceipt(const QUuid& lessonID, const QString& digest) const {
    // Only the file counts: the ledger in memory may hold a result that never reached storage.
    TeacherLedger stored = read();
    const TeacherLesson* lesson = diskFind(stored, lessonID);
    // The digest ties the request to one result: if a different one has been stored since, the
    // digests differ and nothing is deleted.
    if (!lesson || !lesson->result || lesson->state != teacherstate::saved || lesson->result->digest != digest
        || lesson->result->wrapUp.isEmpty() || lesson->result->emailBody.isEmpty())
        throw diskInvalid("Written results are not saved. Recording retained.");
    // An absent list and an empty one both mean no gaps, just as an absent review flag below
    // counts as false. Any single sign of doubt is enough to keep the recording.
    const bool gaps = lesson->recordingGaps && !lesson->recordingGaps->empty();
    if (lesson->recordingNeedsReview.value_or(false) || gaps
        || (lesson->deviceTranscript && lesson->deviceTranscript->requiresAudioReview())
        || lesson->result->requiresAudioReview())
        throw diskInvalid("Recovered speech needs review. Recording retained.");
    common::files::removeFile(audioPath(lessonID));
}
