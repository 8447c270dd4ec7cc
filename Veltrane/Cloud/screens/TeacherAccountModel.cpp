/*
 * Reads and writes the processing choice and the consent straight in the app's settings, and
 * starts the account operations on the cloud client. No copy of the settings is kept, so a getter
 * reflects what is stored and a setter only writes and announces. Operations pass through perform,
 * which sets the flag and line on the client; the client's signals then come back as
 * accountChanged for the screen to read again.
 */
#include "Veltrane/Cloud/screens/TeacherAccountModel.h"

#include "Common/Error.h"
#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
const QString kLocal = QStringLiteral("local");
const QString kCloud = QStringLiteral("cloud");

// The pointer form of dynamic_cast gives null for other exceptions instead of throwing, and those
// fall back to what().
QString describe(const std::exception& e) {
    if (const auto* user = dynamic_cast<const common::UserFacingError*>(&e))
        return user->message();
    return QString::fromUtf8(e.what());
}
} // namespace

// Passing null selects the shared client and makes its connections, which the constructor would
// otherwise have to repeat.
TeacherAccountModel::TeacherAccountModel(QObject* parent) : QObject(parent) { setCloud(nullptr); }

// The QPointer turns null when a client set by a host is destroyed, and the shared one takes over.
TeacherCloud* TeacherAccountModel::cloud() const { return m_cloud ? m_cloud.data() : &TeacherCloud::shared(); }

void TeacherAccountModel::setCloud(TeacherCloud* cloud) {
    // The first test matters in the constructor: m_cloud and the argument are both null there, and
    // comparing alone would return before anything is connected.
    if (m_cloud && cloud == m_cloud)
        return;
    // Otherwise the replaced client would go on triggering accountChanged here.
    if (m_cloud)
        disconnect(m_cloud, nullptr, this, nullptr);
    m_cloud = cloud ? cloud : &TeacherCloud::shared();
    for (auto signal : {&TeacherCloud::sessionChanged, &TeacherCloud::busyChanged, &TeacherCloud::messageChanged,
                        &TeacherCloud::signInWaitingChanged})
        connect(m_cloud, signal, this, &TeacherAccountModel::accountChanged);
    emit cloudChanged();
    emit accountChanged();
}

QString TeacherAccountModel::processingMode() const {
    return TeacherEnvironment::current().settings->text(TeacherCloud::processingModeKey).value_or(kLocal);
}

int TeacherAccountModel::processingIndex() const {
    const QString mode = processingMode();
    // The -1 keeps an unfamiliar stored mode from showing as either choice.
    return mode == kLocal ? 0 : mode == kCloud ? 1 : -1;
}

QString TeacherAccountModel::processingCaption() const {
    if (processingMode() == kLocal)
        return QStringLiteral("Uses your paired computer and its local model.");
    return QStringLiteral("Transcription stays on this device. Only the saved transcript, instrument and selected "
                          "materials go to OpenAI through Veltrane. Student email addresses, roster and audio are not "
                          "sent.");
}

QString TeacherAccountModel::consentCaption() const {
    const QString held = QStringLiteral("Cloud deliveries are held privately for up to 7 days, then removed. Saved notes "
                                        "and diagrams remain on your device.");
    if (privacyURL().isEmpty())
        return held;
    return held + QStringLiteral(" Review the privacy policy before enabling.");
}

bool TeacherAccountModel::consent() const {
    // Consent counts only for the exact current value, the same test prepare makes. A changed
    // consentValue therefore has to be agreed to anew.
    return TeacherEnvironment::current().settings->text(TeacherCloud::consentKey) == TeacherCloud::consentValue;
}

void TeacherAccountModel::setConsent(bool on) {
    TeacherEnvironment::current().settings->setText(TeacherCloud::consentKey, on ? TeacherCloud::consentValue : QString());
    emit settingsChanged();
}

void TeacherAccountModel::chooseProcessing(int index) {
    // Ignoring other indexes, such as the -1 from processingIndex, keeps an unfamiliar stored mode
    // from being overwritten.
    if (index != 0 && index != 1)
        return;
    TeacherEnvironment::current().settings->setText(TeacherCloud::processingModeKey, index == 0 ? kLocal : kCloud);
    emit settingsChanged();
}

void TeacherAccountModel::setDeleting(bool deleting) {
    if (deleting == m_deleting)
        return;
    m_deleting = deleting;
    emit deletingChanged();
}

QObject* TeacherAccountModel::speechStore() const {
    return m_speechStore ? m_speechStore.data() : &LessonOfflineModelStore::shared();
}

void TeacherAccountModel::setSpeechStore(QObject* store) {
    if (store == m_speechStore)
        return;
    m_speechStore = store;
    emit speechStoreChanged();
}

void TeacherAccountModel::perform(std::function<QCoro::Task<>(TeacherCloud&)> operation) {
    // The flag and the line belong to the shared client: an operation outlives a closed screen.
    QPointer<TeacherCloud> cloud = this->cloud();
    cloud->setMessage(std::nullopt);
    cloud->setBusy(true);
    // The lambda captures nothing and takes all it needs as parameters, because these are copied
    // into the coroutine's frame while captures would go with the closure when perform returns.
    // Keeping the operation in that frame also keeps its own closure alive while it runs.
    auto run = [](QPointer<TeacherCloud> cloud, std::function<QCoro::Task<>(TeacherCloud&)> operation) -> QCoro::Task<> {
        std::optional<QString> failure;
        try {
            co_await operation(*cloud);
        } catch (const TeacherSignInReplaced&) {
            co_return; // the sign-in that replaced it owns the flag and the line now
        } catch (const std::exception& e) {
            failure = describe(e);
        }
        // The client may have been destroyed during the wait, so it is tested again before use.
        if (!cloud)
            co_return;
        // Success writes nothing, so a message set by the operation itself, as signIn does, stays
        // visible.
        if (failure)
            cloud->setMessage(failure);
        cloud->setBusy(false);
    };
    // The task is not awaited: a QCoro task starts at once and runs to its end even when the
    // returned object is dropped.
    run(cloud, std::move(operation));
}

void TeacherAccountModel::signIn() {
    perform([](TeacherCloud& cloud) -> QCoro::Task<> {
        co_await cloud.signInOnMac();
        // Nothing on this machine keeps it safely: signed in until the app quits, and told so.
        if (cloud.sessionForThisRunOnly())
            cloud.setMessage(QStringLiteral("Cloud sign-in could not be saved securely"));
    });
}

void TeacherAccountModel::signOut() {
    perform([](TeacherCloud& cloud) -> QCoro::Task<> { co_await cloud.signOut(); });
}

void TeacherAccountModel::deleteAccount() {
    // Closes the question before the deletion starts, whatever its outcome.
    setDeleting(false);
    perform([](TeacherCloud& cloud) -> QCoro::Task<> { co_await cloud.deleteAccount(); });
}

void TeacherAccountModel::openPage(const QString& url) {
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}
