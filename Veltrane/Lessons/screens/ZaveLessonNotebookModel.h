#pragma once

// The lesson notebook as it reads the session: the lesson history (every draft, the latest
// added first), the notes (drafts with notes of their own or of their kept entry), the next
// steps (kept lessons with tasks), and, in teacher mode, the teacher's saved lessons. It keeps
// nothing: new, open, delete and check-off are session operations.

#include "Veltrane/Session/SessionViewModel.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class TeacherStore;

class ZaveLessonNotebookModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The lists reach QML as copies (QVariant): a list property would be read again from here
    // at every row QML looks at, and a long notebook read 500 rows per row.
    // Lesson history rows {entryID, title, detail, recap (empty when blank), deleteLabel}.
    Q_PROPERTY(QVariant entries READ entriesValue NOTIFY entriesChanged)
    // Notes rows {id, title, notes, previousNotes (empty unless shown)}.
    Q_PROPERTY(QVariant notes READ notesValue NOTIFY changed)
    // Next-steps rows {id, title, tasks: [{taskID, text, isDone}]}.
    Q_PROPERTY(QVariant nextSteps READ nextStepsValue NOTIFY changed)
    // Whether deleting is possible now: loaded, outside recovery, no take in progress.
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
    // The setting "practice.teacherEnabled"; follows a switch on another screen at once.
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY changed)
    // The teacher's saved, not archived lessons {id, title}; empty outside teacher mode.
    Q_PROPERTY(QVariantList teacherLessons READ teacherLessons NOTIFY changed)
    // The teacher library read in teacher mode; the app's shared one unless a host gives one.
    Q_PROPERTY(QObject* teacherStore READ teacherStoreObject WRITE setTeacherStore NOTIFY changed)

public:
    static constexpr const char* teacherModeKey = "practice.teacherEnabled";

    explicit ZaveLessonNotebookModel(QObject* parent = nullptr);

    // The title trimmed, or "Lesson Wrap-up" when nothing is left.
    static QString displayTitle(const QString& title);

    QVariantList entries() const;
    QVariantList notes() const;
    QVariantList nextSteps() const;
    QVariant entriesValue() const { return entries(); }
    QVariant notesValue() const { return notes(); }
    QVariant nextStepsValue() const { return nextSteps(); }
    bool canDelete() const;
    bool teacherMode() const;
    QVariantList teacherLessons() const;
    QObject* teacherStoreObject() const;
    void setTeacherStore(QObject* store);

    Q_INVOKABLE void newLesson();
    Q_INVOKABLE void openLesson(const QString& id);
    Q_INVOKABLE void deleteLesson(const QString& id);
    Q_INVOKABLE void toggleTask(const QString& lessonID, const QString& taskID);
    // Settings changed elsewhere (teacher mode): read again.
    Q_INVOKABLE void refresh() { emit changed(); }

signals:
    void changed();
    // The drafts or the kept lessons changed.
    void entriesChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    TeacherStore* store() const;

    QPointer<TeacherStore> m_teacherStore;
    QMetaObject::Connection m_teacherConnection;
    // The shared library is followed once teacher mode first reads it.
    mutable QMetaObject::Connection m_sharedConnection;
};
