/*
 * Answers the speech panel's questions about one lesson draft by looking them up in the session at
 * each read: the draft by its id, then its recording, then the pending transcript. Because those
 * results are not cached, a single changed() signal, fed by the session, its recorder and its
 * transcriber, is enough to refresh the panel. Using the words can take two steps: useWords()
 * notes the transcript and the recap as they stand, and replaceRecap() later sends exactly those,
 * so it has no effect before the first step.
 */
#include "Veltrane/Speech/screens/LessonSpeechControlsModel.h"

#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/LessonTranscriber.h"
#include "Veltrane/Store/ZaveLessonRecords.h"

#include <QLocale>
#include <QVariantMap>

LessonSpeechControlsModel::LessonSpeechControlsModel(QObject* parent) : SessionViewModel(parent) {}

void LessonSpeechControlsModel::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::lessonDraftsChanged, this, &LessonSpeechControlsModel::changed);
        connect(s, &ZaveSession::recordingsChanged, this, &LessonSpeechControlsModel::changed);
        connect(s, &ZaveSession::transcriptionMessageChanged, this, &LessonSpeechControlsModel::changed);
        watch(s->recorder(), &SessionRecorder::changed, &LessonSpeechControlsModel::changed);
        watch(s->transcriber(), &SessionTranscriber::changed, &LessonSpeechControlsModel::changed);
        if (LessonTranscriber* t = s->transcriber()->lessonTranscriber()) {
            watch(t, &LessonTranscriber::stateChanged, &LessonSpeechControlsModel::changed);
            watch(t, &LessonTranscriber::localeIdentifierChanged, &LessonSpeechControlsModel::changed);
            watch(t, &LessonTranscriber::supportsOnDeviceChanged, &LessonSpeechControlsModel::changed);
        }
    }
    // Emitted without a session too, so that the panel rereads its properties and falls back to
    // their empty values.
    emit changed();
}

QString LessonSpeechControlsModel::draftID() const { return m_id.isNull() ? QString() : common::uuids::upper(m_id); }

void LessonSpeechControlsModel::setDraftID(const QString& id) {
    // Text that is not a UUID parses to the null id, which draft() takes as no draft.
    const QUuid next = QUuid::fromString(id);
    if (next == m_id)
        return;
    m_id = next;
    // The noted transcript and recap belong to the former draft; if kept, replaceRecap() would
    // send them with the new draft's id.
    m_reviewedID.reset();
    m_expectedRecap.clear();
    emit draftIDChanged();
    emit changed();
}

// The result points into the session's list of drafts, so don't hold it across a call that may
// change them; useWords() copies the recap out before it calls the session.
const LessonWrapUpDraft* LessonSpeechControlsModel::draft() const {
    if (!session() || m_id.isNull())
        return nullptr;
    for (const auto& d : session()->lessonDrafts())
        if (d.id == m_id)
            return &d;
    return nullptr;
}

// The pending transcript of the draft's recording, also while the recording lies removed.
std::optional<ZaveTranscript> LessonSpeechControlsModel::pending() const {
    const LessonWrapUpDraft* d = draft();
    if (!d || !d->recordingID || !d->pendingTranscriptID)
        return std::nullopt;
    for (const auto& r : session()->recordings()) {
        if (r.id != *d->recordingID)
            continue;
        for (const auto& t : r.transcripts)
            if (t.id == *d->pendingTranscriptID)
                return t;
        // The recording was found but lacks the transcript, so the search ends here rather than
        // trying the other recordings.
        return std::nullopt;
    }
    return std::nullopt;
}

// Null without a session, and also when the session's transcriber has no LessonTranscriber behind
// it; callers have to handle both.
LessonTranscriber* LessonSpeechControlsModel::transcriber() const {
    return session() ? session()->transcriber()->lessonTranscriber() : nullptr;
}

QString LessonSpeechControlsModel::languageName(const QString& identifier) {
    const QLocale locale(identifier);
    // QLocale falls back to the C locale for a name it cannot read, so such an identifier is shown
    // as it stands.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return identifier;
    QString name = QLocale::languageToString(locale.language());
    // Only a territory the identifier names, not the one Qt would guess for the language.
    const QString normalised = QString(identifier).replace(QLatin1Char('_'), QLatin1Char('-'));
    // For example, "en_GB" gives "English (United Kingdom)", while plain "en" stays "English"
    // although QLocale fills in a territory for it.
    if (normalised.contains(QLatin1Char('-')) && locale.territory() != QLocale::AnyTerritory)
        name += QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + QLatin1Char(')');
    return name;
}

QVariantList LessonSpeechControlsModel::languages() const {
    QVariantList list;
    if (LessonTranscriber* t = transcriber())
        for (const QString& identifier : t->availableLocales())
            list.append(QVariantMap{{QStringLiteral("identifier"), identifier},
                                    {QStringLiteral("title"), languageName(identifier)},
                                    {QStringLiteral("name"), QStringLiteral("lesson.speechLanguage.") + identifier}});
    return list;
}

int LessonSpeechControlsModel::languageIndex() const {
    LessonTranscriber* t = transcriber();
    // indexOf() also gives -1 when the chosen language is not among the available ones, so -1
    // means no selection in either case.
    return t ? int(t->availableLocales().indexOf(t->localeIdentifier())) : -1;
}

bool LessonSpeechControlsModel::transcriberBusy() const { return session() && session()->transcriber()->isBusy(); }

bool LessonSpeechControlsModel::recorderBusy() const { return session() && session()->recorder()->isBusy(); }

// A recording lying in recently removed cannot be transcribed until it is restored.
bool LessonSpeechControlsModel::hasRecording() const {
    const LessonWrapUpDraft* d = draft();
    if (!d || !d->recordingID)
        return false;
    for (const auto& r : session()->recordings())
        if (r.id == *d->recordingID)
            return !r.removedAt;
    return false;
}

bool LessonSpeechControlsModel::supportsOnDevice() const {
    if (!session() || !session()->transcriber()->canTranscribe())
        return false;
    LessonTranscriber* t = transcriber();
    // Without a LessonTranscriber there is no language to ask about, so the canTranscribe() test
    // above decides alone.
    return !t || t->supportsOnDevice();
}

// Leaves out whether a transcription is already running; transcribe() tests that separately.
bool LessonSpeechControlsModel::canTranscribe() const {
    return hasRecording() && !recorderBusy() && supportsOnDevice();
}

QString LessonSpeechControlsModel::progressMessage() const {
    LessonTranscriber* t = transcriber();
    if (t && t->message())
        return *t->message();
    // Stands in whenever the transcriber has no status line of its own.
    return QStringLiteral("Transcribing on this device\u2026");
}

double LessonSpeechControlsModel::progress() const {
    LessonTranscriber* t = transcriber();
    return t ? t->progress() : 0;
}

QString LessonSpeechControlsModel::transcriptionMessage() const {
    return session() ? session()->transcriptionMessage().value_or(QString()) : QString();
}

QString LessonSpeechControlsModel::pendingText() const {
    const auto t = pending();
    return t ? t->text : QString();
}

QString LessonSpeechControlsModel::recognizedIn() const {
    const auto t = pending();
    if (!t || !t->localeIdentifier)
        return {};
    return QStringLiteral("Recognized in ") + languageName(*t->localeIdentifier);
}

QString LessonSpeechControlsModel::coverageMessage() const {
    const auto t = pending();
    return t && t->speechCoverage ? t->speechCoverage->reviewMessage() : QString();
}

QStringList LessonSpeechControlsModel::reviewNotes() const {
    const auto t = pending();
    QStringList notes;
    if (t && t->recognitionNotes)
        for (const QString& note : *t->recognitionNotes)
            notes.append(note);
    return notes;
}

// A pending transcript without text cannot be used, but canKeepRecap() still lets the student
// dismiss it.
bool LessonSpeechControlsModel::canUseWords() const {
    const auto t = pending();
    return t && !t->text.isEmpty() && !transcriberBusy() && !recorderBusy();
}

bool LessonSpeechControlsModel::canKeepRecap() const { return hasPending() && !transcriberBusy() && !recorderBusy(); }

void LessonSpeechControlsModel::chooseLanguage(int index) {
    LessonTranscriber* t = transcriber();
    // The language stays fixed while the transcriber works, and the -1 that languageIndex() gives
    // for no selection is refused here as well.
    if (!t || t->isBusy() || index < 0 || index >= t->availableLocales().size())
        return;
    t->setLocaleIdentifier(t->availableLocales().at(index));
}

void LessonSpeechControlsModel::transcribe() {
    // Tested again at the call, since QML can invoke this whatever the properties last showed.
    if (!canTranscribe() || transcriberBusy())
        return;
    session()->transcribeLesson(m_id);
}

void LessonSpeechControlsModel::cancelTranscription() {
    if (!session())
        return;
    // The LessonTranscriber is stopped directly when there is one; otherwise the session's
    // transcriber is asked to stop and handed the status line to go with it.
    if (LessonTranscriber* t = transcriber())
        t->cancel();
    else
        session()->transcriber()->stopTranscribing(
            QStringLiteral("Stopping transcription; saving words recognized so far\u2026"));
}

bool LessonSpeechControlsModel::useWords() {
    const auto t = pending();
    const LessonWrapUpDraft* d = draft();
    if (!t || !d || !canUseWords())
        return false;
    // Both are noted before the recap is examined, because replaceRecap() needs them if the
    // student has to confirm.
    m_expectedRecap = d->recap;
    m_reviewedID = t->id;
    // A recap of nothing but blanks counts as unwritten and needs no confirmation. The session
    // still gets it untrimmed, as the text the student saw.
    if (!common::text::trimmed(m_expectedRecap).isEmpty())
        return true;
    session()->useLessonTranscript(t->id, m_id, m_expectedRecap);
    // False is also the answer when the words were refused above, so it tells the caller only that
    // there is nothing to confirm.
    return false;
}

void LessonSpeechControlsModel::replaceRecap() {
    if (!m_reviewedID || !session())
        return;
    // Sends the noted transcript rather than asking pending() again, so one that arrived while the
    // student was confirming is not used in its place.
    session()->useLessonTranscript(*m_reviewedID, m_id, m_expectedRecap);
}

// Needs no earlier useWords(): the session is given just the draft's id, and the noted transcript
// and recap play no part.
void LessonSpeechControlsModel::keepRecap() {
    if (!canKeepRecap())
        return;
    session()->dismissLessonTranscript(m_id);
}
