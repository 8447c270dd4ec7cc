// The teacher's edits of a lesson outside recording: materials for the next lesson or for one
// lesson, attached charts, the e-mail draft, the finished notes, and deleting or restoring.

#include "Veltrane/Teacher/TeacherStore.h"

#include "Common/Base64.h"
#include "Common/Files.h"
#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/TeacherPreviewRenderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

const QString kTooManyMaterials = QStringLiteral("This lesson already has 24 materials.");
const QString kNoDiagram = QStringLiteral("This material could not be added with its diagram.");
const QString kFileLimits =
    QStringLiteral("Choose a file under 10 MB. A lesson can hold up to 20 MB of attached charts and images.");
// Decimal limits, both inclusive: with 15,000,000 bytes attached, a file of 5,000,000 still fits
// and one of 5,000,001 does not.
constexpr qint64 kMaximumFileBytes = 10'000'000;
constexpr qint64 kMaximumLessonFileBytes = 20'000'000;

TeacherError lessonsInvalid(const QString& sentence) { return TeacherError::invalid(sentence); }

// The link is what identifies a material in these lists; two entries with different ids and the
// same link count as one.
bool lessonsHasURL(const std::vector<TeacherMaterial>& list, const QString& url) {
    return std::any_of(list.begin(), list.end(), [&](const TeacherMaterial& m) { return m.url == url; });
}

// The list without the material's link, followed by the material when it is included.
std::vector<TeacherMaterial> lessonsWith(std::vector<TeacherMaterial> list, const TeacherMaterial& material,
                                         bool include) {
    // Removing first makes adding a replacement: a link already in the list moves to the end with
    // its new details, and a full list of 24 stays at 24.
    std::erase_if(list, [&](const TeacherMaterial& m) { return m.url == material.url; });
    if (include)
        list.push_back(material);
    return list;
}

// Omitted ids, kept sorted by their text.
void lessonsSetOmitted(TeacherLesson& lesson, const QUuid& id, bool omitted) {
    // A missing list counts as empty. Erasing before the optional append keeps the id from
    // appearing twice, however often a material is omitted.
    std::vector<QUuid> ids = lesson.omittedMaterialIDs.value_or(std::vector<QUuid>{});
    std::erase(ids, id);
    if (omitted)
        ids.push_back(id);
    std::sort(ids.begin(), ids.end(),
              [](const QUuid& a, const QUuid& b) { return common::uuids::upper(a) < common::uuids::upper(b); });
    lesson.omittedMaterialIDs = std::move(ids);
}

// Reads exactly the bytes fstat reported from the descriptor; more or fewer means the file
// changed on the way in.
std::optional<QByteArray> lessonsReadAll(int fd, qint64 size) {
    // One spare byte reveals growth: for a reported size of 5 the loop asks for 6. Reading 5 and
    // then the end is a match, a sixth byte means the file grew, and fewer than 5 that it shrank.
    QByteArray bytes(qsizetype(size + 1), Qt::Uninitialized);
    qint64 total = 0;
    while (total < size + 1) {
        const ssize_t n = ::read(fd, bytes.data() + total, size_t(size + 1 - total));
        if (n < 0) {
            // A signal interrupted the call before any byte arrived; the same read is tried again.
            if (errno == EINTR)
                continue;
            common::files::throwPlatformError(errno);
        }
        // End of file. A short read is no reason to stop, as read() may return fewer bytes than
        // asked for.
        if (n == 0)
            break;
        total += n;
    }
    if (total != size)
        return std::nullopt;
    // Drops the spare byte, which was never filled.
    bytes.truncate(qsizetype(size));
    return bytes;
}

// PNG or JPEG content that decodes. The formats are named: an installed plugin (a PDF or
// BMP reader) must not make other content pass as a chart image.
bool decodesAsChartImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "png" && format != "jpeg")
        return false;
    // The decoder has to start at the first byte, wherever the format probe left the buffer.
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    // Keeps the reader to the format just checked instead of letting it pick another by content.
    reader.setAutoDetectImageFormat(false);
    // Decodes the picture itself, so a correct signature followed by unreadable data is refused.
    return !reader.read().isNull();
}

// The MIME type its name promises, when the content lives up to it.
std::optional<QString> lessonsChartType(const QString& filename, const QByteArray& bytes) {
    // Only the part after the last dot counts, in any case: "scale.v2.PDF" is checked as a pdf.
    const QString extension = QFileInfo(filename).suffix().toLower();
    if (extension == QLatin1String("pdf")) {
        // Declared before the document so that it outlives it; QPdfDocument reads from the device
        // while it is open.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        // A PDF that needs a password does not become Ready without one, so it is refused like a
        // damaged one.
        if (document.status() == QPdfDocument::Status::Ready && document.pageCount() >= 1)
            return QStringLiteral("application/pdf");
        return std::nullopt;
    }
    const bool png = extension == QLatin1String("png");
    const bool jpeg = extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")
        || extension == QLatin1String("jpe");
    if ((png || jpeg) && decodesAsChartImage(bytes))
        return png ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
    return std::nullopt;
}

} // namespace

// Returns a pointer into m_ledger, or null for an unknown id. write() replaces the ledger, so the
// pointer must not be used after a change().
const TeacherLesson* TeacherStore::findLesson(const QUuid& id) const {
    const auto it = std::find_if(m_ledger.lessons.begin(), m_ledger.lessons.end(),
                                 [&](const TeacherLesson& l) { return l.id == id; });
    return it == m_ledger.lessons.end() ? nullptr : &*it;
}

std::vector<TeacherMaterial> TeacherStore::currentMaterials() const {
    // During a recording the choice belongs to that lesson, and the pending list for the next one
    // is not shown.
    if (m_recordingID) {
        const TeacherLesson* recording = findLesson(*m_recordingID);
        return recording ? recording->materials : std::vector<TeacherMaterial>{};
    }
    return m_ledger.pendingMaterials.value_or(std::vector<TeacherMaterial>{});
}

bool TeacherStore::included(const TeacherMaterial& material, const std::optional<QUuid>& lessonID) const {
    // An id that matches no lesson is treated like no id, and the next-lesson list answers.
    const TeacherLesson* lesson = lessonID ? findLesson(*lessonID) : nullptr;
    if (!lesson)
        return lessonsHasURL(m_ledger.pendingMaterials.value_or(std::vector<TeacherMaterial>{}), material.url);
    // Once a wrap-up exists its visible materials decide, so what the teacher added or omitted
    // afterwards counts; before that the lesson's own list does.
    if (const auto visible = lesson->visibleResult())
        return lessonsHasURL(visible->materials, material.url);
    return lessonsHasURL(lesson->materials, material.url);
}

// Checks a material for a saved wrap-up and draws its diagram. It changes nothing in the library
// and throws on any refusal, so the caller can run it before its edit.
TeacherDiagramAttachment TeacherStore::diagramAttachment(const TeacherMaterial& material,
                                                         const TeacherResult& visible) const {
    // Counts what is visible, not what is stored: with 23 materials showing one more is accepted,
    // with 24 it is refused.
    if (visible.materials.size() >= 24)
        throw lessonsInvalid(kNoDiagram);
    if (!QUrl(material.url, QUrl::StrictMode).isValid())
        throw lessonsInvalid(kNoDiagram);
    const ZaveSharedLesson lesson = ZaveSharedLesson::readLink(material.url);
    // The link may carry its target in either of two fields; the plain one is preferred.
    const auto& target = lesson.material ? lesson.material : lesson.extendedMaterial;
    if (!target || !material.diagram)
        throw lessonsInvalid(kNoDiagram);
    const auto& catalogue = TeacherMaterialCatalog::all();
    // The diagram must equal the one the catalogue derives from the title and target, or the
    // material must match a catalogue entry. A diagram that merely came with the material is not
    // drawn.
    const bool drawnByTheApp = *material.diagram == TeacherMaterialCatalog::diagram(material.title, *target, false)
        || std::any_of(catalogue.begin(), catalogue.end(),
                       [&](const TeacherMaterial& entry) { return entry.matchesCatalogue(material); });
    if (!drawnByTheApp)
        throw lessonsInvalid(kNoDiagram);
    // A failed rendering and an image for which no PNG could be kept both end as empty bytes and
    // are refused together.
    const auto image = TeacherPreviewRenderer::render(*material.diagram);
    const QByteArray png = image ? TeacherPreviewRenderer::keptPng(*image) : QByteArray();
    if (png.isEmpty())
        throw lessonsInvalid(kNoDiagram);
    TeacherDiagramAttachment attachment{common::uuids::make(), material.id,
                                        QStringLiteral("Lesson-") + common::uuids::upper(material.id)
                                            + QStringLiteral(".png"),
                                        QString::fromLatin1(common::base64::encode(png))};
    (void)attachment.png();
    return attachment;
}

// Takes one of three routes: the next-lesson list, the list of a lesson without a result, or the
// additions and omissions laid over a saved result. Failures are thrown inside and become the
// status line at the end.
bool TeacherStore::setMaterial(const TeacherMaterial& material, const std::optional<QUuid>& lessonID, bool include) {
    try {
        if (!lessonID) {
            // While a lesson records, currentMaterials() shows that lesson's list, so a change
            // without a lesson id would land in a list the teacher is not looking at.
            if (m_recordingID)
                throw lessonsInvalid(
                    QStringLiteral("A recording has started. Reopen its lesson materials to make changes."));
            TeacherLedger copy = m_ledger;
            const auto list = copy.pendingMaterials.value_or(std::vector<TeacherMaterial>{});
            // A full list still accepts a link it already holds, because that replaces an entry
            // and the count stays at 24.
            if (include && list.size() >= 24 && !lessonsHasURL(list, material.url))
                throw lessonsInvalid(kTooManyMaterials);
            copy.pendingMaterials = lessonsWith(list, material, include);
            write(std::move(copy));
        } else {
            const TeacherLesson* lesson = findLesson(*lessonID);
            if (!lesson)
                throw lessonsInvalid(QStringLiteral("Lesson not found."));
            if (!lesson->result) {
                // In other states, such as queued or processing, the list stays fixed, so it does
                // not change under a run that is using it.
                static const QStringList editable{teacherstate::recording, teacherstate::ready,
                                                  teacherstate::transcriptionFailed, teacherstate::failed};
                if (!editable.contains(lesson->state))
                    throw lessonsInvalid(
                        QStringLiteral("This lesson is processing. Review its materials when the wrap-up is saved."));
                if (include && lesson->materials.size() >= 24 && !lessonsHasURL(lesson->materials, material.url))
                    throw lessonsInvalid(kTooManyMaterials);
                const auto list = lessonsWith(lesson->materials, material, include);
                change(*lessonID, [&](TeacherLesson& l) { l.materials = list; });
            } else {
                // Materials of a finished lesson stay closed to edits until its cleanup is done.
                if (lesson->cleanupPending)
                    throw lessonsInvalid(QStringLiteral("Wait for the saved lesson receipt before editing materials."));
                const auto added = lesson->addedMaterials.value_or(std::vector<TeacherMaterial>{});
                if (!include) {
                    // Nothing is deleted from the result or from the additions; the material's id
                    // is only listed as omitted, so adding it again needs no new drawing.
                    change(*lessonID, [&](TeacherLesson& l) { lessonsSetOmitted(l, material.id, true); });
                } else if (lessonsHasURL(lesson->result->materials, material.url) || lessonsHasURL(added, material.url)) {
                    change(*lessonID, [&](TeacherLesson& l) { lessonsSetOmitted(l, material.id, false); });
                } else {
                    // Drawn before change() is called, so a refused diagram leaves the lesson
                    // unchanged and the edit below only stores finished data.
                    const TeacherDiagramAttachment attachment = diagramAttachment(material, *lesson->visibleResult());
                    change(*lessonID, [&](TeacherLesson& l) {
                        l.addedMaterials = lessonsWith(l.addedMaterials.value_or(std::vector<TeacherMaterial>{}),
                                                       material, true);
                        auto diagrams = l.addedDiagrams.value_or(std::vector<TeacherDiagramAttachment>{});
                        // Keeps one diagram per material: an older one for the same id gives way
                        // to the new drawing.
                        std::erase_if(diagrams, [&](const TeacherDiagramAttachment& d) {
                            return d.materialID == attachment.materialID;
                        });
                        diagrams.push_back(attachment);
                        l.addedDiagrams = std::move(diagrams);
                        // An omission left from earlier would hide the material just added.
                        lessonsSetOmitted(l, material.id, false);
                    });
                }
            }
        }
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return false;
    }
    setMessage((include ? QStringLiteral("Added to lesson: ") : QStringLiteral("Removed from lesson: ")) + material.title);
    return true;
}

// Copies a chart into the lesson's folder and then records it. The file is written first, so the
// ledger does not name a file that was never stored.
bool TeacherStore::attachFile(const QString& path, const QUuid& lessonID) {
    try {
        const TeacherLesson* lesson = findLesson(lessonID);
        if (!lesson)
            throw lessonsInvalid(QStringLiteral("Lesson not found."));
        // Size and content both come from this one descriptor, so a file swapped in at the same
        // path between the two steps is not picked up.
        common::files::OpenedFile file = common::files::openRegularFile(path);
        if (!file.isOpen())
            throw common::files::FileError(file.failureText(), file.errorCode());
        const auto& files = lesson->files.value_or(std::vector<TeacherFileAttachment>{});
        qint64 attached = 0;
        for (const auto& f : files)
            attached += f.byteCount;
        const qint64 size = file.size();
        // Tested before any byte is read, which also bounds the read buffer at 10,000,001 bytes.
        // Ten files already attached refuse an eleventh, whatever its size.
        if (files.size() >= 10 || size < 1 || size > kMaximumFileBytes || size + attached > kMaximumLessonFileBytes)
            throw lessonsInvalid(kFileLimits);
        const auto bytes = lessonsReadAll(file.descriptor(), size);
        if (!bytes)
            throw lessonsInvalid(QStringLiteral("The file changed while importing. Please try again."));
        const QString filename = QFileInfo(path).fileName();
        const auto mimeType = lessonsChartType(filename, *bytes);
        if (!mimeType)
            throw lessonsInvalid(QStringLiteral("Choose a readable PDF, PNG or JPEG chart."));

        const TeacherFileAttachment attachment{common::uuids::make(), filename, *mimeType, size};
        const QString stored = m_disk.attachmentPath(lessonID, attachment);
        common::files::ensurePrivateDirectory(QFileInfo(stored).absolutePath());
        common::files::writeAtomically(stored, *bytes);
        try {
            // The list is taken from the copy being edited, and a lesson without attachments
            // starts a new one.
            change(lessonID, [&](TeacherLesson& l) {
                auto list = l.files.value_or(std::vector<TeacherFileAttachment>{});
                list.push_back(attachment);
                l.files = std::move(list);
            });
        } catch (...) {
            // The ledger was not saved, so the stored file would belong to nothing. The inner try
            // keeps a failed deletion from replacing the original error, which is rethrown for the
            // status line.
            try {
                common::files::removeFile(stored);
            } catch (const std::exception&) {
            }
            throw;
        }
        setMessage(QStringLiteral("Attached to lesson: ") + filename);
        return true;
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return false;
    }
}

// Works in the opposite order to attachFile(): the record goes first, and if that cannot be saved
// the file stays, so a recorded attachment does not lose its content.
void TeacherStore::removeFile(const TeacherFileAttachment& attachment, const QUuid& lessonID) {
    try {
        change(lessonID, [&](TeacherLesson& l) {
            if (l.files)
                std::erase_if(*l.files, [&](const TeacherFileAttachment& f) { return f.id == attachment.id; });
        });
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return;
    }
    // The record is gone; a file that cannot be deleted is only an orphan.
    try {
        common::files::removeFile(m_disk.attachmentPath(lessonID, attachment));
    } catch (const std::exception&) {
    }
}

void TeacherStore::updateDraft(const QUuid& lessonID, const std::optional<QString>& subject,
                               const std::optional<QString>& body) {
    try {
        change(lessonID, [&](TeacherLesson& l) {
            // Read before the subject is touched: it tells whether the lesson still carries the
            // stock subject instead of one of its own.
            const bool generic = l.result && l.result->emailSubject == QLatin1String("Your lesson wrap-up");
            // The first edit, or one that finds the stock subject, fills in the lesson's default;
            // a subject passed in then overrides it. A first edit with only a body therefore ends
            // with the default subject and the given body.
            if (l.result && (!l.hasLocalDraft.value_or(false) || generic))
                l.result->emailSubject = l.defaultEmailSubject();
            if (subject && l.result)
                l.result->emailSubject = *subject;
            if (body) {
                if (l.result)
                    l.result->emailBody = *body;
                // Kept on the lesson as well as in the result, so a body typed before there is a
                // result is not lost.
                l.editedEmailBody = *body;
            }
            // From now on a subject other than the stock one survives edits that pass only a body.
            l.hasLocalDraft = true;
        });
    } catch (const std::exception& e) {
        setMessage(QStringLiteral("Draft edit could not be saved. ") + describe(e));
    }
}

bool TeacherStore::editCompletedNotes(const QUuid& lessonID, const QString& wrapUp, const QStringList& steps,
                                      const QString& privateNotes) {
    const TeacherLesson* lesson = findLesson(lessonID);
    // Measured without surrounding blanks, so ten spaces do not count as notes; the text itself is
    // stored as typed.
    const qsizetype wrapUpLength = teachertext::count(teachertext::trimmed(wrapUp));
    // An empty checklist passes, up to 24 steps are allowed, and an empty step or one over 2000
    // characters refuses the whole edit.
    const bool stepsFit = steps.size() <= 24 && std::all_of(steps.begin(), steps.end(), [](const QString& step) {
                              return !step.isEmpty() && teachertext::count(step) <= 2000;
                          });
    // The null test has to come first, as the later ones read the lesson. The wrap-up limits are
    // inclusive: 10 and 20000 characters pass, 9 and 20001 do not.
    if (!lesson || !lesson->result || lesson->cleanupPending || wrapUpLength < 10 || wrapUpLength > 20000
        || teachertext::count(privateNotes) > 20000 || !stepsFit) {
        setMessage(QStringLiteral("Check the notes and checklist before saving."));
        return false;
    }
    try {
        change(lessonID, [&](TeacherLesson& l) {
            // The edits are stored beside the result, whose own text is not touched here.
            l.editedWrapUp = wrapUp;
            l.editedPracticeSteps = steps;
            l.editedPrivateNotes = privateNotes;
            // An e-mail body edited against the earlier notes is dropped in the same save, so it
            // cannot outlast the text it was written for.
            l.editedEmailBody.reset();
        });
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return false;
    }
    return true;
}

void TeacherStore::archiveLesson(const QUuid& lessonID, bool restore) {
    // A running recording or task would go on changing the lesson, so restoring is refused here
    // just as deleting is.
    if (m_recordingID == lessonID || m_work->isBusy(lessonID)) {
        setMessage(QStringLiteral("Finish processing or recording before deleting this lesson."));
        return;
    }
    try {
        // Deleting only sets a date. The lesson and its files stay in the library, which is what
        // makes restoring possible, and resumePending() passes over it meanwhile.
        change(lessonID, [&](TeacherLesson& l) {
            if (restore)
                l.archivedAt.reset();
            else
                l.archivedAt = TeacherDate::now();
            // Each delete or restore gets a new id in the same save as the date, so a delete
            // followed by a restore leaves only the later operation pending.
            l.pendingArchiveOperation = common::uuids::make();
        });
    } catch (const std::exception& e) {
        setMessage(describe(e));
        return;
    }
    // The sync runs from the event loop after this call has returned, and the weak pointer stops
    // it if the store is gone by then.
    const std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        this, [this, alive] {
            if (!alive.expired())
                m_work->syncHistory(*this, false);
        },
        Qt::QueuedConnection);
}
