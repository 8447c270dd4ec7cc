/*
 * Sorts each incoming URL, path or pasted text to one reader and turns the outcome into state that
 * QML shows. openUrl and openArgument meet in openLink, which tries the sign-in callback, a strum
 * code and a pairing link in that order, and takes whatever is left as a shared lesson. A pairing
 * or lesson is held in an optional member until it is answered or dismissed, while an accepted
 * strum code goes straight on to the session. Refused input sets an error text and leaves a
 * pairing or lesson already held as it was.
 */
#include "Veltrane/Shell/screens/ZaveIncomingLinks.h"

#include "Common/Error.h"
#include "Common/Files.h"
#include "Common/Json.h"
#include "Veltrane/Cloud/TeacherCloud.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

ZaveIncomingLinks::ZaveIncomingLinks(ZaveSession& session, Teacher teacher, QObject* parent)
    : QObject(parent), m_session(&session), m_teacher(std::move(teacher)) {
    // The two functions are filled in separately, so a caller may supply one and leave the other
    // to the store.
    if (!m_teacher.pair)
        m_teacher.pair = [](TeacherPairing pairing) { TeacherStore::shared().pair(std::move(pairing)); };
    if (!m_teacher.paired) {
        // The store is made on first use; the flag it reads from the keychain may arrive after
        // the question is up, and the warning follows it.
        m_teacher.paired = [this, watching = false]() mutable {
            TeacherStore& store = TeacherStore::shared();
            // `watching` lives in the lambda, which is why it is mutable. exchange returns false
            // on the first call only, so one connection is made. Without it, each reading of the
            // message would add another connection and pairingChanged would be emitted once for
            // each.
            if (!std::exchange(watching, true))
                connect(&store, &TeacherStore::pairedChanged, this, &ZaveIncomingLinks::pairingChanged);
            return store.paired();
        };
    }
}

void ZaveIncomingLinks::openUrl(const QUrl& url) { openLink(url, url.toString(QUrl::FullyEncoded)); }

void ZaveIncomingLinks::openArgument(const QString& argument) {
    // A path becomes a file URL, which openLink recognises with isLocalFile(). Other text is
    // parsed strictly but also passed on unchanged, so text that is no valid URL still reaches the
    // lesson reader as written.
    if (argument.startsWith(QLatin1Char('/')))
        openUrl(QUrl::fromLocalFile(argument));
    else
        openLink(QUrl(argument, QUrl::StrictMode), argument);
}

// The lesson-link reader takes the link as written; the pairing reader its parsed form.
void ZaveIncomingLinks::openLink(const QUrl& url, const QString& text) {
    // The cloud sign-in's way back from the browser goes to the sign-in that waits for it; one
    // that nobody waits for (a late or repeated link) is dropped.
    if (url.scheme() == TeacherCloud::callbackScheme) {
        TeacherCloud::openCallback(url);
        return;
    }
    // Must come before the lesson reader, which takes everything left over. False means "not a
    // strum code", true means handled, even when the code was refused.
    if (openStrum(url, text))
        return;
    if (url.scheme() == scheme && url.host() == QLatin1String("pair")) {
        try {
            // The assignment happens only if the reader doesn't throw, so a bad link leaves an
            // earlier pending pairing in place. A second good link replaces it.
            m_pendingTeacherPairing = TeacherPairing::readConnectionLink(url);
        } catch (const std::exception&) {
            // Pairing and lesson failures share one error text, so the newer one replaces the
            // older.
            setLessonImportError(invalidPairingText);
            return;
        }
        m_confirmsTeacherPairing = true;
        emit pairingChanged();
        return;
    }
    try {
        presentSharedLesson(url.isLocalFile() ? ZaveSharedLesson::read(url) : ZaveSharedLesson::readLink(text));
    } catch (const std::exception&) {
        setLessonImportError(invalidLessonText);
    }
}

// Goes to the lesson reader alone, so a web page address can't start a pairing or a strum import
// from here.
void ZaveIncomingLinks::continueWebActivity(const std::optional<QUrl>& webpageUrl) {
    if (!webpageUrl)
        return;
    try {
        presentSharedLesson(ZaveSharedLesson::readLink(webpageUrl->toString(QUrl::FullyEncoded)));
    } catch (const std::exception&) {
        setLessonImportError(invalidLessonLinkText);
    }
}

void ZaveIncomingLinks::presentSharedLesson(ZaveSharedLesson lesson) {
    if (dismissPresented)
        dismissPresented();
    // The session's tool and the previous lesson are cleared now, and the new lesson is set only
    // when control is back in the event loop.
    m_session->setPresentedTool(std::nullopt);
    setIncomingLesson(std::nullopt);
    // On the next turn, so a lesson arriving over another closes that sheet and opens anew.
    QPointer<ZaveIncomingLinks> self(this);
    QTimer::singleShot(0, this, [self, lesson = std::move(lesson)]() mutable {
        if (self)
            self->setIncomingLesson(std::move(lesson));
    });
}

void ZaveIncomingLinks::connectPairing() {
    m_confirmsTeacherPairing = false;
    if (m_pendingTeacherPairing)
        m_teacher.pair(*m_pendingTeacherPairing);
    // The teacher function was given its own copy. Clearing the record makes a second call find
    // nothing, so one confirmation pairs once.
    m_pendingTeacherPairing.reset();
    emit pairingChanged();
}

void ZaveIncomingLinks::cancelPairing() {
    m_confirmsTeacherPairing = false;
    m_pendingTeacherPairing.reset();
    emit pairingChanged();
}

void ZaveIncomingLinks::setConfirmsTeacherPairing(bool shows) {
    // Connecting or cancelling has already lowered the flag, so a dialog that then writes false as
    // it closes causes no second signal.
    if (shows == m_confirmsTeacherPairing)
        return;
    m_confirmsTeacherPairing = shows;
    emit pairingChanged();
}

QString ZaveIncomingLinks::pairingMessage() const {
    if (!m_pendingTeacherPairing)
        return {};
    // The address and the certificate it will be pinned to, so the user can check both.
    QString message = m_pendingTeacherPairing->endpoint + QStringLiteral("\nCertificate ")
        + m_pendingTeacherPairing->certificateSHA256;
    // Asked only while a pairing is pending, so reading an empty message doesn't create the
    // default store.
    if (m_teacher.paired())
        message += QStringLiteral("\nThis replaces the teacher computer this device is connected to now.");
    return message;
}

void ZaveIncomingLinks::dismissLessonImportError() { setLessonImportError(std::nullopt); }

void ZaveIncomingLinks::setHasLessonImportError(bool shows) {
    if (!shows)
        setLessonImportError(std::nullopt);
}

void ZaveIncomingLinks::setLessonImportError(std::optional<QString> error) {
    if (error == m_lessonImportError)
        return;
    m_lessonImportError = std::move(error);
    emit lessonImportErrorChanged();
}

void ZaveIncomingLinks::dismissIncomingLesson() { setIncomingLesson(std::nullopt); }

void ZaveIncomingLinks::setIncomingLesson(std::optional<ZaveSharedLesson> lesson) {
    // Lessons are not compared: setting one always signals, even over an equal one. Only clearing
    // when there is nothing stays silent.
    if (!lesson && !m_incomingLesson)
        return;
    m_incomingLesson = std::move(lesson);
    emit incomingLessonChanged();
}

QString ZaveIncomingLinks::lessonTitle() const { return m_incomingLesson ? m_incomingLesson->title : QString(); }
QString ZaveIncomingLinks::lessonRecap() const { return m_incomingLesson ? m_incomingLesson->recap : QString(); }
QString ZaveIncomingLinks::lessonNotes() const { return m_incomingLesson ? m_incomingLesson->notes : QString(); }
QStringList ZaveIncomingLinks::lessonTasks() const {
    QStringList tasks;
    if (m_incomingLesson)
        for (const auto& task : m_incomingLesson->tasks)
            tasks << task;
    return tasks;
}

// ---- Strum codes ----

namespace {

// The refusal's sentence, or nothing when the text holds a readable strum code.
std::optional<QString> strumRefusal(const QString& text) {
    // The parsed pattern is thrown away, as only the failure matters here. Whatever is thrown
    // becomes a sentence, so nothing escapes to the caller.
    try {
        ZaveStrumPattern::parse(ZaveStrumPattern::payload(text));
    } catch (...) {
        return common::errorSentence(std::current_exception());
    }
    return std::nullopt;
}

} // namespace

bool ZaveIncomingLinks::openStrum(const QUrl& url, const QString& text) {
    if (url.isLocalFile()) {
        // A strum file says so in its format; anything else is a lesson file.
        const QString path = url.toLocalFile();
        const auto read = common::files::readRegularFile(path, ZaveStrumPattern::kMaxDocumentBytes);
        // A file that gives no bytes within the size limit is left to the lesson reader.
        if (!read.bytes)
            return false;
        try {
            const auto json = common::json::parse(*read.bytes);
            const auto format = json.is_object() ? json.find("format") : json.end();
            // The order of the tests matters: `format` is dereferenced only once it is known to
            // exist. A JSON array, or an object with another format, returns false and is tried as
            // a lesson.
            if (!json.is_object() || format == json.end() || *format != "zto-strum-pattern-v1")
                return false;
        } catch (...) {
            return false;
        }
        // From here the file counts as a strum file, so a refusal also returns true. Returning
        // false would send it on to the lesson reader for a second error.
        if (const auto refusal = strumRefusal(QString::fromUtf8(*read.bytes))) {
            setStrumImportError(*refusal);
            return true;
        }
        m_session->preservePWAImport(path);
        return true;
    }
    // Only the query is looked at, not the scheme or host, so a pairing link that also carried a
    // "strum" item would be taken as a strum code.
    if (!url.hasQuery() || !QUrlQuery(url).hasQueryItem(QStringLiteral("strum")))
        return false;
    // The text can't be empty here, since its URL has a query, so pasteText won't turn to the
    // clipboard.
    pasteText(text);
    return true;
}

void ZaveIncomingLinks::pasteText(const QString& text) {
    QString pasted = text;
    if (pasted.isEmpty())
        if (const QClipboard* clipboard = QGuiApplication::clipboard())
            pasted = clipboard->text();
    // Checked before the session is called, so a refused code never reaches it. An empty clipboard
    // leaves an empty text, which takes the same check.
    if (const auto refusal = strumRefusal(pasted)) {
        setStrumImportError(*refusal);
        return;
    }
    m_session->importStrumText(pasted);
}

void ZaveIncomingLinks::dismissStrumImportError() { setStrumImportError(QString()); }

void ZaveIncomingLinks::setStrumImportError(const QString& error) {
    // An empty text stands for "no error", so dismissing is setting it empty. The same refusal
    // twice without a dismissal signals once.
    if (error == m_strumImportError)
        return;
    m_strumImportError = error;
    emit strumImportErrorChanged();
}
