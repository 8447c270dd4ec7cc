#pragma once

// The account and wrap-up processing screen's state: where wrap-ups are made, the consent to
// text-only cloud processing, the cloud account's operations with their busy flag and status
// line (both kept by the shared client, so they outlive the screen), and the deletion question.

#include "Veltrane/Cloud/TeacherCloud.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class TeacherAccountModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The client; the app's shared one unless a host sets another.
    Q_PROPERTY(TeacherCloud* cloud READ cloud WRITE setCloud NOTIFY cloudChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY accountChanged)
    // A sign-in waits for the browser: it can be cancelled, and a new one may take its place.
    Q_PROPERTY(bool signInWaiting READ signInWaiting NOTIFY accountChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY accountChanged)
    Q_PROPERTY(QString message READ message NOTIFY accountChanged)
    Q_PROPERTY(QString processingMode READ processingMode NOTIFY settingsChanged)
    // 0 for "local", 1 for "cloud", -1 for any other stored value.
    Q_PROPERTY(int processingIndex READ processingIndex NOTIFY settingsChanged)
    Q_PROPERTY(QString processingCaption READ processingCaption NOTIFY settingsChanged)
    Q_PROPERTY(bool showsConsent READ showsConsent NOTIFY settingsChanged)
    // Points at the privacy policy only where the build names its page (the link beside it).
    Q_PROPERTY(QString consentCaption READ consentCaption NOTIFY cloudChanged)
    Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY settingsChanged)
    Q_PROPERTY(bool deleting READ deleting WRITE setDeleting NOTIFY deletingChanged)
    Q_PROPERTY(QString privacyURL READ privacyURL NOTIFY cloudChanged)
    Q_PROPERTY(QString termsURL READ termsURL NOTIFY cloudChanged)
    // The on-device speech model store of the speech section.
    Q_PROPERTY(QObject* speechStore READ speechStore WRITE setSpeechStore NOTIFY speechStoreChanged)

public:
    explicit TeacherAccountModel(QObject* parent = nullptr);

    TeacherCloud* cloud() const;
    void setCloud(TeacherCloud* cloud);
    bool signedIn() const { return cloud()->signedIn(); }
    bool busy() const { return cloud()->busy(); }
    bool signInWaiting() const { return cloud()->signInWaiting(); }
    bool hasMessage() const { return cloud()->hasMessage(); }
    QString message() const { return cloud()->messageText(); }

    QString processingMode() const;
    int processingIndex() const;
    QString processingCaption() const;
    bool showsConsent() const { return processingMode() == QLatin1String("cloud"); }
    QString consentCaption() const;
    bool consent() const;
    void setConsent(bool on);
    bool deleting() const { return m_deleting; }
    void setDeleting(bool deleting);
    QString privacyURL() const { return cloud()->privacyURL(); }
    QString termsURL() const { return cloud()->termsURL(); }
    QObject* speechStore() const;
    void setSpeechStore(QObject* store);

    // The picker: 0 stores "local", 1 "cloud".
    Q_INVOKABLE void chooseProcessing(int index);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelSignIn() { cloud()->cancelSignIn(); }
    Q_INVOKABLE void signOut();
    // "Delete cloud account" only asks; the dialog's action deletes.
    Q_INVOKABLE void askToDeleteAccount() { setDeleting(true); }
    Q_INVOKABLE void deleteAccount();
    // Opens a page in the system browser.
    Q_INVOKABLE void openPage(const QString& url);

signals:
    void cloudChanged();
    void accountChanged();
    void settingsChanged();
    void deletingChanged();
    void speechStoreChanged();

private:
    void perform(std::function<QCoro::Task<>(TeacherCloud&)> operation);

    QPointer<TeacherCloud> m_cloud;
    QPointer<QObject> m_speechStore;
    bool m_deleting = false;
};
