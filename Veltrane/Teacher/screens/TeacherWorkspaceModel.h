#pragma once

// The teacher workspace home's view of the session's teacher library.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class TeacherWorkspaceModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit TeacherWorkspaceModel(QObject* parent = nullptr);

    QString title() const;
};
