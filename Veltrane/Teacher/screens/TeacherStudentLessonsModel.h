#pragma once

// One student's page in the teacher workspace: the profile, the lesson recorder's controls,
// the lesson history and the recently deleted lessons, all read from the session's teacher
// library; every action is one of the library's operations.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TeacherStore;
struct TeacherStudent;

class TeacherStudentLessonsModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Canonical upper-case id text of the student shown.
    Q_PROPERTY(QString studentID READ studentID WRITE setStudentID NOTIFY studentIDChanged)
    Q_PROPERTY(bool present READ present NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString instrument READ instrument NOTIFY changed)
    Q_PROPERTY(QString goals READ goals NOTIFY changed)
    // This student's lesson is being recorded.
    Q_PROPERTY(bool recordingHere READ recordingHere NOTIFY changed)
    Q_PROPERTY(bool recordingPaused READ recordingPaused NOTIFY changed)
    Q_PROPERTY(QString recordingLabel READ recordingLabel NOTIFY changed)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
    // The materials of the lesson being recorded here, and that lesson's id.
    Q_PROPERTY(QVariantList recordingMaterials READ recordingMaterials NOTIFY changed)
    Q_PROPERTY(QString recordingID READ recordingID NOTIFY changed)
    Q_PROPERTY(QObject* store READ storeObject NOTIFY sessionChanged)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString historySyncMessage READ historySyncMessage NOTIFY changed)
    Q_PROPERTY(bool syncingHistory READ syncingHistory NOTIFY changed)
    // [{id, date, label}] newest first, as the library keeps them.
    Q_PROPERTY(QVariantList lessons READ lessons NOTIFY changed)
    // [{id, date}]
    Q_PROPERTY(QVariantList deletedLessons READ deletedLessons NOTIFY changed)

public:
    explicit TeacherStudentLessonsModel(QObject* parent = nullptr);

    QString studentID() const { return m_studentID; }
    void setStudentID(const QString& id);
    bool present() const;
    QString title() const;
    QString email() const;
    QString instrument() const;
    QString goals() const;
    bool recordingHere() const;
    bool recordingPaused() const;
    QString recordingLabel() const;
    bool canRecord() const;
    QVariantList recordingMaterials() const;
    QString recordingID() const;
    QObject* storeObject() const;
    bool hasMessage() const;
    QString message() const;
    QString historySyncMessage() const;
    bool syncingHistory() const;
    QVariantList lessons() const;
    QVariantList deletedLessons() const;

    // "Record lesson": everything that sounds stops, then the library records a new lesson.
    Q_INVOKABLE void record();
    Q_INVOKABLE void resume();
    // "Finish lesson & prepare wrap-up".
    Q_INVOKABLE void finish();
    // A chosen recording (a local file URL or path); nothing when the student has gone.
    Q_INVOKABLE void importRecording(const QString& url);
    Q_INVOKABLE void reportChooserError(const QString& description);
    Q_INVOKABLE void deleteLesson(const QString& lessonID);
    Q_INVOKABLE void restoreLesson(const QString& lessonID);
    Q_INVOKABLE void syncHistory();

    // "Ready", "Transcription failed": the state's words apart, the first letter upper-case.
    static QString stateLabel(const QString& state);

signals:
    void studentIDChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    TeacherStore* store() const;
    const TeacherStudent* student() const;
    std::optional<QUuid> recordingStudent() const;

    QString m_studentID;
};
