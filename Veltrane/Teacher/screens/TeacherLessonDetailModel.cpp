/*
 * Presents one lesson of the store's ledger as values a screen can bind to, and passes the
 * teacher's actions on to the store, the session and the mail code. The getters look the lesson up
 * through lesson() or visible() on each call, so they follow the ledger. The outgoing message is
 * separate state: reviewInMail() builds it, a successful openInMailApp() or saveMessage() closes
 * it, and changing the lesson drops it. Draft text passes through draftLinkNames() both ways, with
 * names put in for links on display and links for names on saving.
 */
#include "Veltrane/Teacher/screens/TeacherLessonDetailModel.h"

#include "Common/Files.h"
#include "Veltrane/Platform/DesktopMail.h"
#include "Veltrane/Platform/ShareSheet.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"
#include "Veltrane/Teacher/TeacherEmail.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include "Common/Clock.h"

#include <algorithm>

#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

using teacherscreen::idText;

TeacherLessonDetailModel::TeacherLessonDetailModel(QObject* parent) : TeacherStoreFollower(parent) {}
// Defined here because destroying the owned mail message needs its complete type, which this file
// includes.
TeacherLessonDetailModel::~TeacherLessonDetailModel() = default;

void TeacherLessonDetailModel::setLessonID(const QString& id) {
    if (id == m_lessonText)
        return;
    m_lessonText = id;
    m_lessonID = teacherscreen::idFrom(id);
    // The file error, the prepared message and the playback request belong to the lesson just
    // left. They are reset before the signals go out, so a slot that reads back sees only the new
    // lesson's state.
    m_fileError.clear();
    m_mail.reset();
    m_playAsked = false;
    emit lessonIDChanged();
    emit playbackChanged();
    emit fileErrorChanged();
    emit mailChanged();
    emit changed();
}

// Finds the lesson by a linear search of the ledger, or returns null when the ID did not parse or
// names no lesson. The pointer leads into the ledger itself, so use it within one call and do not
// keep it across a store call that may change the ledger.
const TeacherLesson* TeacherLessonDetailModel::lesson() const {
    if (!m_lessonID)
        return nullptr;
    for (const TeacherLesson& l : store().ledger().lessons)
        if (l.id == *m_lessonID)
            return &l;
    return nullptr;
}

std::optional<TeacherResult> TeacherLessonDetailModel::visible() const {
    const TeacherLesson* l = lesson();
    return l ? l->visibleResult() : std::nullopt;
}

// Without a length the gap is still open, and the text says the microphone is paused. A gap that
// ends before it began, as after a clock change, counts as zero seconds long.
QString TeacherLessonDetailModel::gapText(double audioOffset, const std::optional<double>& length) {
    const QString ending = length ? ZaveDuration::label(std::max(0.0, *length)) + QStringLiteral(" not recorded")
                                  : QStringLiteral("microphone paused");
    return QStringLiteral("After ") + ZaveDuration::label(audioOffset) + QStringLiteral(": ") + ending;
}

QStringList TeacherLessonDetailModel::gaps() const {
    QStringList out;
    // A gap begun at 100 s and ended at 130 s is passed on as 30; one without an end is passed on
    // as nullopt.
    if (const TeacherLesson* l = lesson(); l && l->recordingGaps)
        for (const TeacherRecordingGap& g : *l->recordingGaps)
            out << gapText(g.audioOffset,
                           g.ended ? std::optional<double>(g.ended->seconds - g.began.seconds) : std::nullopt);
    return out;
}

// The general review flag shows only when no single gap is listed; otherwise gaps() already tells
// the teacher where sound is missing.
bool TeacherLessonDetailModel::recordingReview() const {
    const TeacherLesson* l = lesson();
    return l && l->recordingNeedsReview.value_or(false) && (!l->recordingGaps || l->recordingGaps->empty());
}

QStringList TeacherLessonDetailModel::recognitionNotes() const {
    const TeacherLesson* l = lesson();
    if (l && l->deviceTranscript && l->deviceTranscript->recognitionNotes)
        return *l->deviceTranscript->recognitionNotes;
    return {};
}

QObject* TeacherLessonDetailModel::sessionObject() const { return m_session.data(); }

void TeacherLessonDetailModel::setSession(QObject* session) {
    // An object of another type casts to null, which has the same effect as clearing the session.
    auto* typed = qobject_cast<ZaveSession*>(session);
    if (typed == m_session)
        return;
    // The old session's connections go first; otherwise it would keep triggering playbackChanged
    // after being replaced.
    disconnect(m_playback);
    disconnect(m_playbackMessage);
    m_session = typed;
    // A request made through the old session must not bring up a message from the new one.
    m_playAsked = false;
    if (typed) {
        // Both session signals are forwarded as playbackChanged, because the playing state and the
        // playback message are computed from the session when read.
        m_playback = connect(typed, &ZaveSession::enginesChanged, this, &TeacherLessonDetailModel::playbackChanged);
        m_playbackMessage =
            connect(typed, &ZaveSession::recordingMessageChanged, this, &TeacherLessonDetailModel::playbackChanged);
    }
    emit sessionChanged();
    emit playbackChanged();
}

// The lesson being recorded right now is excluded, since its audio file is still being written.
// The file itself is checked too, because the ledger alone does not show that it is still on disk.
bool TeacherLessonDetailModel::hasRecording() const {
    const TeacherLesson* l = lesson();
    return l && !l->audioDeleted && store().recordingID() != l->id && QFileInfo(store().disk().audioPath(l->id)).isFile();
}

bool TeacherLessonDetailModel::recordingPlaying() const {
    return m_session && m_lessonID && m_session->isPlayingAudio(*m_lessonID);
}

void TeacherLessonDetailModel::toggleRecording() {
    // Stopping stays possible even when the file has gone in the meantime; only a start needs a
    // recording.
    if (!m_session || !m_lessonID || (!recordingPlaying() && !hasRecording()))
        return;
    // Taken before the toggle, which changes the answer of recordingPlaying().
    const bool starting = !recordingPlaying();
    // A message left from an earlier attempt would otherwise be shown as the outcome of this one.
    if (starting)
        m_session->setRecordingMessage(std::nullopt);
    m_session->toggleLessonAudio(*m_lessonID);
    // Set on a start and cleared on a stop, so playbackMessage() speaks only after the teacher
    // asked to play.
    m_playAsked = starting;
    emit playbackChanged();
}

// Explains why a requested playback is not running. The session's own message goes first, then the
// player's; the result is empty while sound plays or when nothing was asked for.
QString TeacherLessonDetailModel::playbackMessage() const {
    if (!m_playAsked || !m_session || recordingPlaying())
        return {};
    if (const auto& refused = m_session->recordingMessage())
        return *refused;
    return m_session->recordingPlayer()->message().value_or(QString());
}

QString TeacherLessonDetailModel::lessonMessage() const {
    const TeacherLesson* l = lesson();
    return l && l->message ? *l->message : QString();
}

QString TeacherLessonDetailModel::cleanupText() const {
    const TeacherLesson* l = lesson();
    // Only a deleted recording gets a sentence, and which one depends on whether a device
    // transcript was kept.
    if (!l || !l->audioDeleted)
        return {};
    return l->deviceTranscript ? QStringLiteral("Recording deleted after saving the transcript on this device.")
                               : QStringLiteral("Recording deleted after saved wrap-up and email draft.");
}

QVariantList TeacherLessonDetailModel::files() const {
    QVariantList out;
    if (const TeacherLesson* l = lesson(); l && l->files)
        for (const TeacherFileAttachment& f : *l->files)
            out << QVariantMap{{QStringLiteral("id"), idText(f.id)}, {QStringLiteral("filename"), f.filename}};
    return out;
}

void TeacherLessonDetailModel::setFileError(const QString& text) {
    if (text == m_fileError)
        return;
    m_fileError = text;
    emit fileErrorChanged();
}

bool TeacherLessonDetailModel::hasResult() const { return visible().has_value(); }

QStringList TeacherLessonDetailModel::materialWarnings() const {
    const auto r = visible();
    return r && r->materialWarnings ? *r->materialWarnings : QStringList();
}

QString TeacherLessonDetailModel::wrapUp() const {
    const auto r = visible();
    return r ? r->wrapUp : QString();
}

QStringList TeacherLessonDetailModel::practiceSteps() const {
    const auto r = visible();
    return r ? r->practiceSteps : QStringList();
}

QVariantList TeacherLessonDetailModel::resultMaterials() const {
    // From the stored result, so materials switched off stay listed and can come back.
    std::vector<TeacherMaterial> list;
    if (const TeacherLesson* l = lesson()) {
        if (l->result)
            list = l->result->materials;
        // Materials added by hand follow those of the result, and they are listed even when the
        // lesson has no result yet.
        if (l->addedMaterials)
            list.insert(list.end(), l->addedMaterials->begin(), l->addedMaterials->end());
    }
    return teacherscreen::materialValues(list);
}

namespace {

// The attachment's picture, or a null image when it cannot be read.
QImage decodedDiagram(const TeacherDiagramAttachment& d) {
    QImage image;
    // Getting the bytes can throw, while bytes that are not a PNG merely leave the image null.
    // Both cases reach the callers as a null image.
    try {
        image.loadFromData(d.png(), "PNG");
    } catch (const std::exception&) {
        return {};
    }
    return image;
}

} // namespace

QVariantList TeacherLessonDetailModel::diagrams() const {
    QVariantList out;
    const auto r = visible();
    if (!r || !r->diagrams)
        return out;
    for (const TeacherDiagramAttachment& d : *r->diagrams) {
        // A picture that cannot be decoded is left out, so the screen gets no entry it would have
        // to draw empty.
        if (decodedDiagram(d).isNull())
            continue;
        // Stays as the title when no material of the result has the diagram's material ID.
        QString title = QStringLiteral("Practice diagram");
        for (const TeacherMaterial& m : r->materials)
            if (m.id == d.materialID) {
                title = m.title;
                break;
            }
        out << QVariantMap{{QStringLiteral("id"), idText(d.id)},
                           {QStringLiteral("materialID"), idText(d.materialID)},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("filename"), d.filename}};
    }
    return out;
}

QImage TeacherLessonDetailModel::diagramImage(const QString& id) const {
    const auto r = visible();
    if (!r || !r->diagrams)
        return {};
    for (const TeacherDiagramAttachment& d : *r->diagrams) {
        // Compared as text, in the same form in which diagrams() hands the IDs out.
        if (idText(d.id) == id)
            return decodedDiagram(d);
    }
    return {};
}

bool TeacherLessonDetailModel::hasDiagrams() const {
    const auto r = visible();
    return r && r->diagrams && !r->diagrams->empty();
}

QString TeacherLessonDetailModel::privateNotes() const {
    const auto r = visible();
    return r ? r->privateNotes : QString();
}

bool TeacherLessonDetailModel::canRegenerate() const {
    const TeacherLesson* l = lesson();
    return l && !l->cleanupPending;
}

QVariantList TeacherLessonDetailModel::priorResults() const {
    QVariantList out;
    const TeacherLesson* l = lesson();
    if (!l || !l->priorResults)
        return out;
    int n = 0;
    // Numbered from 1 in stored order: the first entry is "Version 1", the second "Version 2".
    for (const TeacherResult& r : *l->priorResults)
        out << QVariantMap{{QStringLiteral("title"), QStringLiteral("Version %1").arg(++n)},
                           {QStringLiteral("wrapUp"), r.wrapUp},
                           {QStringLiteral("privateNotes"), r.privateNotes}};
    return out;
}

QString TeacherLessonDetailModel::emailTo() const {
    const auto r = visible();
    return r ? r->emailTo : QString();
}

QString TeacherLessonDetailModel::emailSubject() const {
    const auto r = visible();
    return r ? r->emailSubject : QString();
}

namespace {

// Each material link of a draft with the name it is shown by while the teacher edits: a link is
// hundreds of characters of encoded lesson, its name the words the mail puts on it.
std::vector<std::pair<QString, QString>> draftLinkNames(const TeacherResult& result) {
    std::vector<std::pair<QString, QString>> links;
    QSet<QString> names;
    for (const TeacherMaterial& material : result.materials) {
        // An empty link must not get in: replacing an empty string would insert the name between
        // all characters of the body. A link used by several materials is listed once, under the
        // first one's title.
        if (material.url.isEmpty()
            || std::any_of(links.begin(), links.end(), [&](const auto& link) { return link.first == material.url; }))
            continue;
        const QString words = QStringLiteral("Open ") + material.title + QStringLiteral(" in Veltrane");
        QString name = QLatin1Char('[') + words + QLatin1Char(']');
        // Names must be unique to lead back to one link. Two materials titled "Scales" with
        // different links become "[Open Scales in Veltrane]" and "[Open Scales in Veltrane 2]".
        for (int n = 2; names.contains(name); ++n)
            name = QStringLiteral("[%1 %2]").arg(words).arg(n);
        names.insert(name);
        links.emplace_back(material.url, name);
    }
    // A link that holds another is replaced first.
    std::stable_sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return links;
}

} // namespace

QString TeacherLessonDetailModel::emailBody() const {
    const auto r = visible();
    if (!r)
        return {};
    // Works on a copy; the stored body keeps its full links.
    QString shown = r->emailBody;
    for (const auto& [url, name] : draftLinkNames(*r))
        shown.replace(url, name);
    return shown;
}

QString TeacherLessonDetailModel::transcript() const {
    const auto r = visible();
    return r ? r->transcript : QString();
}

bool TeacherLessonDetailModel::canSendMail() const { return platform::mail::composer().canSendMail(); }

QVariantList TeacherLessonDetailModel::lessonMaterials() const {
    const TeacherLesson* l = lesson();
    return l ? teacherscreen::materialValues(l->materials) : QVariantList();
}

QString TeacherLessonDetailModel::savedTranscript() const {
    const TeacherLesson* l = lesson();
    return l && l->deviceTranscript ? l->deviceTranscript->text : QString();
}

QString TeacherLessonDetailModel::savedTranscriptTitle() const {
    const TeacherLesson* l = lesson();
    if (!l || !l->deviceTranscript)
        return {};
    return l->deviceTranscript->complete ? QStringLiteral("Saved transcript")
                                         : QStringLiteral("Partial transcript · recording retained");
}

QStringList TeacherLessonDetailModel::savedTranscriptNotes() const { return recognitionNotes(); }

QString TeacherLessonDetailModel::statusLine() const {
    const TeacherLesson* l = lesson();
    return l ? QStringLiteral("Local processing: ") + l->state : QString();
}

bool TeacherLessonDetailModel::canProcess() const {
    // The lesson being recorded cannot be processed until its recording has ended.
    return m_lessonID && store().recordingID() != m_lessonID;
}

// A local URL is handed over as a file path and any other as its full text, which the store then
// accepts or refuses. Success clears an earlier file error; refusal shows the store's message in
// its place.
void TeacherLessonDetailModel::attachFile(const QUrl& file) {
    if (!m_lessonID)
        return;
    if (store().attachFile(file.isLocalFile() ? file.toLocalFile() : file.toString(), *m_lessonID))
        setFileError({});
    else
        setFileError(store().messageText());
}

void TeacherLessonDetailModel::importFailed(const QString& description) { setFileError(description); }

void TeacherLessonDetailModel::removeFile(const QString& fileID) {
    const TeacherLesson* l = lesson();
    if (!l || !l->files)
        return;
    for (const TeacherFileAttachment& f : *l->files)
        if (idText(f.id) == fileID) {
            // Copied because f refers into the ledger's own list, which the store changes while
            // removing the file.
            const TeacherFileAttachment copy = f;
            store().removeFile(copy, *m_lessonID);
            return;
        }
}

// An unknown file ID or a missing lesson gives an empty URL.
QUrl TeacherLessonDetailModel::fileUrl(const QString& fileID) const {
    const TeacherLesson* l = lesson();
    if (l && l->files)
        for (const TeacherFileAttachment& f : *l->files)
            if (idText(f.id) == fileID)
                return QUrl::fromLocalFile(store().disk().attachmentPath(l->id, f));
    return {};
}

void TeacherLessonDetailModel::regenerate() {
    if (m_lessonID)
        store().regenerateLesson(*m_lessonID, false);
}

void TeacherLessonDetailModel::setSubject(const QString& subject) {
    // Setting the text already shown, as a field may do when it is filled, causes no store update.
    if (m_lessonID && subject != emailSubject())
        store().updateDraft(*m_lessonID, subject, std::nullopt);
}

// Reverses emailBody(): the names are built again from the same result, so they match those on
// display. A name the teacher has altered no longer matches and stays as typed.
void TeacherLessonDetailModel::setBody(const QString& body) {
    const auto r = visible();
    // The comparison is with the displayed form, since the incoming text carries names and not
    // links.
    if (!m_lessonID || !r || body == emailBody())
        return;
    // The names go back to the links they stand for.
    auto links = draftLinkNames(*r);
    // Here the names are searched for, so their length decides. A material titled "[Open A in
    // Veltrane]" has a name that contains the name of material "A", and the longer one must be
    // replaced first.
    std::stable_sort(links.begin(), links.end(), [](const auto& a, const auto& b) { return a.second.size() > b.second.size(); });
    QString stored = body;
    for (const auto& [url, name] : links)
        stored.replace(name, url);
    store().updateDraft(*m_lessonID, std::nullopt, stored);
}

// Builds the outgoing message from the visible result and the attached files, but sends nothing.
// The message is a snapshot: later edits to the draft appear in it only after another call. On
// failure a message prepared earlier stays as it was.
bool TeacherLessonDetailModel::reviewInMail() {
    const TeacherLesson* l = lesson();
    if (!l)
        return false;
    std::vector<std::pair<TeacherFileAttachment, QString>> files;
    if (l->files)
        for (const TeacherFileAttachment& f : *l->files) {
            const QString path = store().disk().attachmentPath(l->id, f);
            QFile probe(path);
            // Opened rather than merely looked up, because a file can exist and still be
            // unreadable. One such file stops the whole message, so no mail is prepared with an
            // attachment silently left out.
            if (!probe.open(QIODevice::ReadOnly)) {
                setFileError(
                    QStringLiteral("An attached file is missing. Remove it or attach it again before sending."));
                return false;
            }
            files.emplace_back(f, path);
        }
    const auto result = l->visibleResult();
    if (!result)
        return false;
    const TeacherMailDraft draft = TeacherMailDraft::make(*result, files);
    auto message = std::make_unique<platform::mail::Message>();
    message->from = draft.preferredSender;
    message->to = draft.recipients;
    message->subject = draft.subject;
    message->htmlBody = draft.htmlBody;
    message->textBody = draft.textBody;
    for (const TeacherMailDraft::Attachment& a : draft.attachments)
        message->attachments.push_back({a.data, a.mimeType, a.filename, a.contentID});
    // Takes the place of the old message only once it is completely filled; an error about the old
    // one no longer applies.
    m_mail = std::move(message);
    m_mailError.clear();
    emit mailChanged();
    return true;
}

QString TeacherLessonDetailModel::mailFrom() const { return m_mail && m_mail->from ? *m_mail->from : QString(); }
QString TeacherLessonDetailModel::mailTo() const { return m_mail ? m_mail->to.join(QStringLiteral(", ")) : QString(); }
QString TeacherLessonDetailModel::mailSubject() const { return m_mail ? m_mail->subject : QString(); }

QStringList TeacherLessonDetailModel::mailAttachments() const {
    QStringList out;
    if (m_mail)
        for (const auto& a : m_mail->attachments)
            out << a.filename;
    return out;
}

// Hands the prepared message to the mail app. When an address is refused or the app does not open,
// the message is kept and the reason stored, so the teacher can still save it as a file.
bool TeacherLessonDetailModel::openInMailApp() {
    if (!m_mail)
        return false;
    if (const auto problem = platform::mail::addressProblem(*m_mail)) {
        m_mailError = *problem;
        emit mailChanged();
        return false;
    }
    if (!platform::mail::composer().compose(*m_mail)) {
        m_mailError = QStringLiteral("The mail app could not be opened. Save the message and open it in your mail app.");
        emit mailChanged();
        return false;
    }
    closeMail();
    return true;
}

namespace {
// Read by mailFolder() and written by saveMessage(); under a different key the folder remembered
// so far would no longer be found.
const QString mailFolderKey = QStringLiteral("teacher.mailSaveFolder");
}

QString TeacherLessonDetailModel::mailFileName() const {
    if (!m_mail)
        return {};
    // Path separators, colons and control characters become hyphens: "Lesson 3/4: Scales" turns
    // into "Lesson 3-4- Scales". White space is then collapsed before the name goes through
    // safeFileName().
    QString name = m_mail->subject;
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    return platform::mail::safeFileName(name.simplified(), QStringLiteral("Lesson wrap-up")) + QStringLiteral(".eml");
}

// Suggests the folder of the last saved message, then Documents, then the home folder. The first
// two must still exist, since a remembered folder may have been deleted or its drive unplugged.
QUrl TeacherLessonDetailModel::mailFolder() const {
    const auto remembered = TeacherEnvironment::current().settings->text(mailFolderKey);
    if (remembered && !remembered->isEmpty() && QFileInfo(*remembered).isDir())
        return QUrl::fromLocalFile(*remembered);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QUrl::fromLocalFile(documents);
    return QUrl::fromLocalFile(QDir::homePath());
}

// Writes the prepared message to an .eml file. The message is given up only after the write has
// succeeded, so after a refusal the teacher can choose another place and try again.
bool TeacherLessonDetailModel::saveMessage(const QUrl& destination) {
    if (!m_mail)
        return false;
    // Records the reason, notifies the screen and returns false, so that each check below can end
    // the call in one statement.
    const auto refuse = [this](const QString& why) {
        m_mailError = why;
        emit mailChanged();
        return false;
    };
    // Qt's own save dialog hands a typed name back as a bare path, without "file:".
    QString path = destination.isLocalFile() ? destination.toLocalFile()
                   : destination.scheme().isEmpty() && QDir::isAbsolutePath(destination.path()) ? destination.path()
                                                                                               : QString();
    // Remote addresses and relative paths leave the path empty and are refused here.
    if (path.isEmpty())
        return refuse(QStringLiteral("The email file was not saved: choose a folder on this computer."));
    if (const auto problem = platform::mail::addressProblem(*m_mail))
        return refuse(QStringLiteral("The email file was not saved. ") + *problem);
    if (QFileInfo(path).isDir())
        return refuse(QStringLiteral("The email file was not saved: type a name for it."));
    // "Wrap-up" becomes "Wrap-up.eml", while a name that already has a suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".eml");
    // The boundary separates the MIME parts and must not occur inside any of them; a fresh random
    // ID makes such a clash practically impossible.
    const QByteArray boundary = "veltrane-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    try {
        // Written atomically, so a failed write does not leave half a message under the chosen
        // name.
        common::files::writeAtomically(path, platform::mail::mime(*m_mail, common::Clock::shared().now(), boundary));
    } catch (const std::exception& e) {
        return refuse(QStringLiteral("The email file was not saved in %1: %2")
                          .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()), TeacherStore::describe(e)));
    }
    // Remembered only after a successful write, so a folder that refused the file is not suggested
    // next time.
    TeacherEnvironment::current().settings->setText(mailFolderKey, QFileInfo(path).absolutePath());
    closeMail();
    return true;
}

// Drops the message together with its error, so neither carries over to the next one prepared.
void TeacherLessonDetailModel::closeMail() {
    m_mail.reset();
    m_mailError.clear();
    emit mailChanged();
}

void TeacherLessonDetailModel::shareDraftText() {
    if (const auto r = visible())
        platform::share::copyText(r->emailBody); // with its links: the student opens them
}

void TeacherLessonDetailModel::processLesson() {
    if (m_lessonID)
        store().processLesson(*m_lessonID);
}
