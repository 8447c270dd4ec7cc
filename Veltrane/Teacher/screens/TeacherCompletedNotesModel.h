#pragma once

// The editor of a finished lesson's wrap-up, checklist and private notes: filled once from the
// lesson's visible result, saved through the store, which rebuilds the e-mail draft.

#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

class TeacherCompletedNotesModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lessonID READ lessonID WRITE setLessonID NOTIFY lessonIDChanged)
    Q_PROPERTY(QString wrapUp READ wrapUp WRITE setWrapUp NOTIFY textsChanged)
    Q_PROPERTY(QString steps READ steps WRITE setSteps NOTIFY textsChanged)
    Q_PROPERTY(QString privateNotes READ privateNotes WRITE setPrivateNotes NOTIFY textsChanged)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    using TeacherStoreFollower::TeacherStoreFollower;

    QString lessonID() const { return m_lessonText; }
    void setLessonID(const QString& id);
    QString wrapUp() const { return m_wrapUp; }
    void setWrapUp(const QString& text);
    QString steps() const { return m_steps; }
    void setSteps(const QString& text);
    QString privateNotes() const { return m_privateNotes; }
    void setPrivateNotes(const QString& text);
    QString message() const;

    // One item per line of any kind, trimmed, blank lines dropped.
    static QStringList checklist(const QString& steps);

    // Fills the three texts from the lesson's visible result (empty when there is none).
    Q_INVOKABLE void load();
    // True when the store took the edit; otherwise the store's message says why.
    Q_INVOKABLE bool save();

signals:
    void lessonIDChanged();
    void textsChanged();

private:
    QString m_lessonText;
    QString m_wrapUp;
    QString m_steps;
    QString m_privateNotes;
};
