/*
 * Works out what the teacher sees and sends for a lesson, and converts the lesson to and from a
 * JSON tree. The stored result is never altered by an edit: edits, additions and omissions sit in
 * their own fields, and visibleResult lays them over a copy each time it is asked. Its steps
 * depend on their order, since the e-mail is composed from the merged lists, then cleaned, then
 * extended, and omissions come last. The default subject and the removal of warnings are helpers
 * it calls on the way.
 */
#include "Veltrane/Teacher/TeacherLesson.h"

#include "Common/Json.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace cj = common::json;

namespace {

// A subject equal to this text counts as not written by the teacher, so visibleResult replaces it
// with the dated one even in a local draft.
const QString kGenericSubject = QStringLiteral("Your lesson wrap-up");

QString firstWord(const QString& name) {
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    return space < 0 ? name : name.left(space);
}

// Materials count as the same by address, whatever their ids or titles.
bool hasURL(const std::vector<TeacherMaterial>& list, const QString& url) {
    return std::any_of(list.begin(), list.end(), [&](const TeacherMaterial& m) { return teachertext::same(m.url, url); });
}

} // namespace

namespace {

// The locale's short date without its year ("M/d" in the US, "dd/MM" in Britain, "dd.MM" in
// Germany); "M/d" where the locale's form has no month and day to keep.
QString monthDayFormat(const QLocale& locale) {
    QString form = locale.dateFormat(QLocale::ShortFormat);
    // The order of the three removals matters. "dd.MM.yy" loses ".yy" to the trailing pattern and
    // becomes "dd.MM"; had the inner pattern run first, it would have taken only "yy" and left the
    // last dot. "yyyy-MM-dd" becomes "MM-dd" through the leading one, and the inner one serves a
    // year between day and month.
    static const QRegularExpression leading(QStringLiteral("^[^dM]*y+[^dM]*"));
    static const QRegularExpression trailing(QStringLiteral("[^dM]*y+[^dM]*$"));
    static const QRegularExpression inner(QStringLiteral("y+[^dM]*"));
    form.remove(leading);
    form.remove(trailing);
    form.remove(inner);
    // A quote marks literal words in the form. The patterns above cannot tell their letters from
    // date fields, so such a form is not used.
    if (!form.contains(QLatin1Char('M')) || !form.contains(QLatin1Char('d')) || form.contains(QLatin1Char('\'')))
        return QStringLiteral("M/d");
    return form;
}

} // namespace

QString TeacherLesson::defaultEmailSubject() const {
    const QDateTime moment = createdAt.toDateTime();
    // The day depends on the zone: a lesson at 23:30 UTC belongs to the next day on a device two
    // hours ahead.
    QDate date = moment.isValid() ? moment.toTimeZone(TeacherEnvironment::current().shownZone()).date() : QDate();
    // Only month and day are shown, so with "M/d" the fallback reads "1/1 wrap-up".
    if (!date.isValid())
        date = QDate(2001, 1, 1); // a component the calendar does not give counts as 1
    const QLocale& locale = TeacherEnvironment::current().locale;
    return locale.toString(date, monthDayFormat(locale)) + QStringLiteral(" wrap-up");
}

// Without warnings the text is returned untouched, review sentences included.
QString TeacherLesson::studentFacingText(const QString& text, const QStringList& warnings) {
    if (warnings.isEmpty())
        return text;
    // Has to match the text exactly: the heading, then every warning on its own line in list
    // order. If one warning differs from what the text holds, the block stays in.
    const QString block = QStringLiteral("\n\nNeeds teacher confirmation:\n") + warnings.join(QLatin1Char('\n'));
    QString out = text;
    // Each sentence goes together with the blank line after it, so the next paragraph moves up to
    // its place.
    out.remove(QStringLiteral("Please review the unclear instructions listed below before sending this lesson.\n\n"));
    out.remove(QStringLiteral("Review unclear instructions before sending.\n\n"));
    out.remove(block);
    return out;
}

std::optional<TeacherResult> TeacherLesson::visibleResult() const {
    if (!result)
        return std::nullopt;
    // A copy: everything below changes only what is returned, and the stored result stays as it
    // was received.
    TeacherResult r = *result;
    // The stored subject survives only if there is a local draft and the subject is not the
    // generic one. In the other cases the dated subject is used.
    if (!(hasLocalDraft.value_or(false) && r.emailSubject != kGenericSubject))
        r.emailSubject = defaultEmailSubject();
    if (editedWrapUp)
        r.wrapUp = *editedWrapUp;
    if (editedPracticeSteps)
        r.practiceSteps = *editedPracticeSteps;
    if (editedPrivateNotes)
        r.privateNotes = *editedPrivateNotes;
    // The test runs against the growing list, so of two additions with the same address only the
    // first is taken.
    for (const TeacherMaterial& added : addedMaterials.value_or(std::vector<TeacherMaterial>{}))
        if (!hasURL(r.materials, added.url))
            r.materials.push_back(added);
    for (const TeacherDiagramAttachment& added : addedDiagrams.value_or(std::vector<TeacherDiagramAttachment>{})) {
        // Read afresh on each pass, so a diagram added a moment ago counts as present. value_or
        // gives a copy, which the push_back below cannot disturb.
        const auto& present = r.diagrams.value_or(std::vector<TeacherDiagramAttachment>{});
        const bool known = std::any_of(present.begin(), present.end(),
                                       [&](const TeacherDiagramAttachment& d) { return d.materialID == added.materialID; });
        if (!known) {
            // The list is created only when there is something to put in it; otherwise absent
            // diagrams stay absent.
            if (!r.diagrams)
                r.diagrams.emplace();
            r.diagrams->push_back(added);
        }
    }
    // The received e-mail quotes the old wrap-up and steps, so an edit to either has it composed
    // anew. Changed private notes do not, as they are not part of the e-mail. This must follow the
    // merging above so that added materials are listed.
    if (editedWrapUp || editedPracticeSteps) {
        QString body = QStringLiteral("Hi ") + firstWord(student.name) + QStringLiteral(",\n\n") + r.wrapUp;
        if (!r.practiceSteps.isEmpty()) {
            QStringList bullets;
            for (const QString& step : r.practiceSteps)
                bullets << QStringLiteral("• ") + step;
            body += QStringLiteral("\n\nPractice this week:\n") + bullets.join(QLatin1Char('\n'));
        }
        if (!r.materials.empty()) {
            QStringList entries;
            for (const TeacherMaterial& m : r.materials)
                entries << m.title + QLatin1Char('\n') + m.url;
            body += QStringLiteral("\n\nVeltrane materials:\n") + entries.join(QStringLiteral("\n\n"));
        }
        // The search for the sign-off further down looks for this same text; the two must be
        // changed together.
        body += QStringLiteral("\n\nSee you next lesson!");
        if (teacherName)
            body += QLatin1Char('\n') + *teacherName;
        r.emailBody = body;
    }
    // The teacher's own body takes precedence over the received and the composed one.
    if (editedEmailBody)
        r.emailBody = *editedEmailBody;
    const QStringList warnings = r.materialWarnings.value_or(QStringList{});
    // Text the teacher wrote is left as it is. The body is cleaned even when it was composed
    // above: with only the practice steps edited, it was built from a wrap-up that still held the
    // warnings.
    if (!editedWrapUp)
        r.wrapUp = studentFacingText(r.wrapUp, warnings);
    if (!editedEmailBody)
        r.emailBody = studentFacingText(r.emailBody, warnings);
    // An added material goes before the sign-off, not under the teacher's name.
    for (const TeacherMaterial& added : addedMaterials.value_or(std::vector<TeacherMaterial>{}))
        if (!r.emailBody.contains(added.url)) {
            const QString entry = QStringLiteral("\n\n") + added.title + QLatin1Char('\n') + added.url;
            // The entry is put ahead of the sign-off's own blank line and brings one itself, so
            // spacing holds and several additions keep their order. Without a sign-off it goes to
            // the end.
            const qsizetype signOff = r.emailBody.lastIndexOf(QStringLiteral("\n\nSee you next lesson!"));
            if (signOff >= 0)
                r.emailBody.insert(signOff, entry);
            else
                r.emailBody += entry;
        }
    // Omission comes after all merging so that it also reaches materials and diagrams the teacher
    // had added.
    const auto omittedList = omittedMaterialIDs.value_or(std::vector<QUuid>{});
    const std::set<QUuid> omitted(omittedList.begin(), omittedList.end());
    for (const TeacherMaterial& m : r.materials) {
        if (!omitted.count(m.id))
            continue;
        // Title and address are removed as a pair first. Taking the address alone first would
        // break the pair and leave the title behind. The second removal catches addresses that
        // stand without the title.
        r.emailBody.remove(m.title + QLatin1Char('\n') + m.url);
        r.emailBody.remove(m.url);
    }
    // Only now may the omitted materials leave the list, because the loop above needs their titles
    // and addresses.
    std::erase_if(r.materials, [&](const TeacherMaterial& m) { return omitted.count(m.id) > 0; });
    if (r.diagrams)
        std::erase_if(*r.diagrams, [&](const TeacherDiagramAttachment& d) { return omitted.count(d.materialID) > 0; });
    return r;
}

// Eight members are required, the ones toJson always writes; the rest may be missing. readJson
// must keep to the same division.
TeacherLesson TeacherLesson::fromJson(const cj::Value& v) {
    TeacherLesson l;
    l.id = cj::required<QUuid>(v, "id");
    l.student = cj::required<TeacherStudent>(v, "student");
    l.createdAt = cj::required<TeacherDate>(v, "createdAt");
    l.state = cj::required<QString>(v, "state");
    l.message = cj::optional<QString>(v, "message");
    l.materials = cj::required<std::vector<TeacherMaterial>>(v, "materials");
    l.result = cj::optional<TeacherResult>(v, "result");
    l.cleanupPending = cj::required<bool>(v, "cleanupPending");
    l.audioDeleted = cj::required<bool>(v, "audioDeleted");
    l.processingMode = cj::optional<QString>(v, "processingMode");
    l.deviceTranscript = cj::optional<TeacherDeviceTranscript>(v, "deviceTranscript");
    l.regenerationID = cj::optional<QUuid>(v, "regenerationID");
    l.lastRegenerationID = cj::optional<QUuid>(v, "lastRegenerationID");
    l.teacherName = cj::optional<QString>(v, "teacherName");
    l.archivedAt = cj::optional<TeacherDate>(v, "archivedAt");
    l.priorResults = cj::optional<std::vector<TeacherResult>>(v, "priorResults");
    l.historyRevision = cj::optional<QString>(v, "historyRevision");
    l.pendingArchiveOperation = cj::optional<QUuid>(v, "pendingArchiveOperation");
    l.hasLocalDraft = cj::optional<bool>(v, "hasLocalDraft");
    l.previousNotes = cj::required<QString>(v, "previousNotes");
    l.omittedMaterialIDs = cj::optional<std::vector<QUuid>>(v, "omittedMaterialIDs");
    l.editedWrapUp = cj::optional<QString>(v, "editedWrapUp");
    l.editedPracticeSteps = cj::optional<QStringList>(v, "editedPracticeSteps");
    l.editedPrivateNotes = cj::optional<QString>(v, "editedPrivateNotes");
    l.addedMaterials = cj::optional<std::vector<TeacherMaterial>>(v, "addedMaterials");
    l.addedDiagrams = cj::optional<std::vector<TeacherDiagramAttachment>>(v, "addedDiagrams");
    l.files = cj::optional<std::vector<TeacherFileAttachment>>(v, "files");
    l.recordingGaps = cj::optional<std::vector<TeacherRecordingGap>>(v, "recordingGaps");
    l.recordingNeedsReview = cj::optional<bool>(v, "recordingNeedsReview");
    l.editedEmailBody = cj::optional<QString>(v, "editedEmailBody");
    return l;
}

// The required members are written even when false or empty, as fromJson does not accept a lesson
// without them.
cj::Value TeacherLesson::toJson() const {
    cj::Value v = {{"id", cj::encode(id)},
                   {"student", student.toJson()},
                   {"createdAt", cj::encode(createdAt)},
                   {"state", cj::encode(state)},
                   {"materials", cj::encode(materials)},
                   {"cleanupPending", cleanupPending},
                   {"audioDeleted", audioDeleted},
                   {"previousNotes", cj::encode(previousNotes)}};
    cj::putOptional(v, "message", message);
    cj::putOptional(v, "result", result);
    cj::putOptional(v, "processingMode", processingMode);
    cj::putOptional(v, "deviceTranscript", deviceTranscript);
    cj::putOptional(v, "regenerationID", regenerationID);
    cj::putOptional(v, "lastRegenerationID", lastRegenerationID);
    cj::putOptional(v, "teacherName", teacherName);
    cj::putOptional(v, "archivedAt", archivedAt);
    cj::putOptional(v, "priorResults", priorResults);
    cj::putOptional(v, "historyRevision", historyRevision);
    cj::putOptional(v, "pendingArchiveOperation", pendingArchiveOperation);
    cj::putOptional(v, "hasLocalDraft", hasLocalDraft);
    cj::putOptional(v, "omittedMaterialIDs", omittedMaterialIDs);
    cj::putOptional(v, "editedWrapUp", editedWrapUp);
    cj::putOptional(v, "editedPracticeSteps", editedPracticeSteps);
    cj::putOptional(v, "editedPrivateNotes", editedPrivateNotes);
    cj::putOptional(v, "addedMaterials", addedMaterials);
    cj::putOptional(v, "addedDiagrams", addedDiagrams);
    cj::putOptional(v, "files", files);
    cj::putOptional(v, "recordingGaps", recordingGaps);
    cj::putOptional(v, "recordingNeedsReview", recordingNeedsReview);
    cj::putOptional(v, "editedEmailBody", editedEmailBody);
    return v;
}
