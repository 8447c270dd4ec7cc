#pragma once

// The teacher workspace home's view of the session's teacher library: the roster sync line,
// the upcoming lessons by day (worked out off the GUI thread after every change of the library),
// every student, the status line, the paired computer's connection settings and the
// teacher-mode switch.
// Its actions are the teacher library's operations.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Teacher/TeacherLedger.h"
#include "Veltrane/Teacher/TeacherPairing.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TeacherStore;
namespace common {
class SleepCancel;
}

class TeacherWorkspaceModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    // [{id, name}] in library order.
    Q_PROPERTY(QVariantList students READ students NOTIFY libraryChanged)
    Q_PROPERTY(int studentCount READ studentCount NOTIFY libraryChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY messageChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(QString studentSyncMessage READ studentSyncMessage NOTIFY syncChanged)
    // A library that did not open at start: where its file is and the ways out.
    Q_PROPERTY(bool libraryOpen READ libraryOpen NOTIFY libraryChanged)
    Q_PROPERTY(QString libraryLocation READ libraryLocation NOTIFY libraryChanged)
    Q_PROPERTY(bool hasPreviousSave READ hasPreviousSave NOTIFY libraryChanged)
    // A pairing file that would replace a working pairing waits for the teacher's answer: its
    // address and certificate, and the warning.
    Q_PROPERTY(bool confirmsPairing READ confirmsPairing NOTIFY pendingPairingChanged)
    Q_PROPERTY(QString pendingPairingText READ pendingPairingText NOTIFY pendingPairingChanged)
    Q_PROPERTY(bool syncingStudents READ syncingStudents NOTIFY syncChanged)
    // "Calendar dates verified through …"; empty when the library has no such date.
    Q_PROPERTY(QString verifiedThrough READ verifiedThrough NOTIFY libraryChanged)
    Q_PROPERTY(bool paired READ paired NOTIFY pairedChanged)
    Q_PROPERTY(QString connectionLabel READ connectionLabel NOTIFY pairedChanged)
    Q_PROPERTY(QString teacherName READ teacherName WRITE setTeacherName NOTIFY settingsChanged)
    Q_PROPERTY(QString preferredSender READ preferredSender WRITE setPreferredSender NOTIFY settingsChanged)
    // [{key, heading, rows: [{id, studentID, name, instrument, time}]}], one per upcoming day.
    Q_PROPERTY(QVariantList days READ days NOTIFY upcomingChanged)
    Q_PROPERTY(QString emptyScheduleText READ emptyScheduleText NOTIFY pairedChanged)
    // Whether the upcoming lessons are worked out (a view of the mode switch alone needs none).
    Q_PROPERTY(bool followsSchedule MEMBER m_followsSchedule)
    // The app-mode switch ("practice.teacherEnabled"), locked while a lesson records.
    Q_PROPERTY(bool teacherMode READ teacherMode WRITE setTeacherMode NOTIFY modeChanged)
    Q_PROPERTY(bool modeLocked READ modeLocked NOTIFY modeChanged)
    Q_PROPERTY(QString modeCaption READ modeCaption NOTIFY modeChanged)
    // The materials chosen now (for the lesson being recorded, else the next lesson).
    Q_PROPERTY(QVariantList materials READ materials NOTIFY libraryChanged)
    // The lesson being recorded ("" = none).
    Q_PROPERTY(QString recordingID READ recordingID NOTIFY libraryChanged)
    // The session's teacher library, for the screens that take it as `store`.
    Q_PROPERTY(QObject* store READ storeObject NOTIFY sessionChanged)
    // While true (the page is shown), refreshDue() comes every refreshInterval on the app's clock.
    Q_PROPERTY(bool refreshing READ refreshing WRITE setRefreshing NOTIFY refreshingChanged)

public:
    explicit TeacherWorkspaceModel(QObject* parent = nullptr);
    ~TeacherWorkspaceModel() override;

    static constexpr std::chrono::seconds refreshInterval{30};
    bool refreshing() const { return m_refreshing != nullptr; }
    void setRefreshing(bool on);

    QString title() const;
    QVariantList students() const;
    int studentCount() const;
    bool hasMessage() const;
    QString message() const;
    QString studentSyncMessage() const;
    bool libraryOpen() const;
    QString libraryLocation() const;
    bool hasPreviousSave() const;
    bool confirmsPairing() const { return m_pendingPairing.has_value(); }
    QString pendingPairingText() const;
    bool syncingStudents() const;
    QString verifiedThrough() const;
    bool paired() const;
    QString connectionLabel() const;
    QString teacherName() const;
    void setTeacherName(const QString& name);
    QString preferredSender() const;
    void setPreferredSender(const QString& sender);
    QVariantList days() const;
    QString emptyScheduleText() const;
    QVariantList materials() const;
    QString recordingID() const;
    QObject* storeObject() const;
    bool teacherMode() const;
    void setTeacherMode(bool on);
    bool modeLocked() const;
    QString modeCaption() const;
    const std::vector<TeacherScheduleOccurrence>& upcoming() const { return m_upcoming; }

    // "Refresh students and schedule": a roster sync that runs to its end.
    Q_INVOKABLE void syncRoster();
    // The page's periodic refresh: a roster sync without force, then pending work resumes.
    Q_INVOKABLE void refresh();
    // "Local AI setup": starts the setup companion built beside the app, or says why it cannot.
    Q_INVOKABLE void openMacSetup();
    // Where the companion is looked for: beside the running program, unless a test says otherwise.
    static QString setupFolder();
    static inline QString setupFolderOverride;
    // A chosen pairing file (a local file URL or path): paired at once, or, where it would
    // replace a working pairing, after confirmPairing().
    Q_INVOKABLE void importPairingFile(const QString& url);
    Q_INVOKABLE void confirmPairing();
    Q_INVOKABLE void cancelPairing();
    Q_INVOKABLE void reportChooserError(const QString& description);
    // The page changed: a status line of the one before no longer applies.
    Q_INVOKABLE void clearStatus();
    Q_INVOKABLE void reopenLibrary();
    Q_INVOKABLE void restorePreviousSave();
    Q_INVOKABLE void showLibraryFolder();

    // The lessons from the start of the day of `now` in the library's teaching zone, earliest
    // first; starts that do not read are left out.
    static std::vector<TeacherScheduleOccurrence> upcoming(const TeacherLedger& ledger, const QDateTime& now);
    // The days of the lessons: the first ten characters of each start, once each, in text order.
    static QStringList scheduleDays(const std::vector<TeacherScheduleOccurrence>& lessons);
    // "Tuesday, December 15"; the key itself when it does not read as a date.
    static QString scheduleHeading(const QString& key, const QTimeZone& zone);
    // "9:00 AM–9:45 AM", or "Time needs review".
    static QString slotTime(const TeacherScheduleOccurrence& lesson, const QTimeZone& zone);

signals:
    void libraryChanged();
    void messageChanged();
    void syncChanged();
    void pairedChanged();
    void settingsChanged();
    void upcomingChanged();
    void modeChanged();
    void pendingPairingChanged();
    void refreshingChanged();
    void refreshDue();

protected:
    void follow(ZaveSession* session) override;

private:
    TeacherStore* store() const;
    void recompute();

    std::vector<TeacherScheduleOccurrence> m_upcoming;
    std::optional<TeacherPairing> m_pendingPairing;
    quint64 m_computation = 0;
    // The students as the page last read them, with the ids and names they were made from:
    // every row of the page reads the list, which is made again only when those differ.
    struct StudentsRead {
        const TeacherStore* store = nullptr;
        std::vector<std::pair<QUuid, QString>> from;
        QVariantList list;
    };
    mutable StudentsRead m_students;
    bool m_followsSchedule = true;
    std::shared_ptr<common::SleepCancel> m_refreshing; // the running refresh beat, if any
};
