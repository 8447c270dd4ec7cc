#pragma once

// The app-mode switch "I teach lessons" as My Lesson and the teacher workspace show it: the
// stored teacher-mode setting, locked while a lesson records, and its caption.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class TeacherModeModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool teacherMode READ teacherMode WRITE setTeacherMode NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)

public:
    explicit TeacherModeModel(QObject* parent = nullptr);

    bool teacherMode() const;
    // Writes the setting and nothing else; refused while locked.
    void setTeacherMode(bool on);
    bool locked() const;
    QString caption() const;

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;
};
