#pragma once

// "From your teacher": the kept lessons whose assigned material belongs on one page (the
// rhythm screen's groove and strum, else the Harmony page's chord, scale, circle and
// progression), latest kept first; lessons kept at the same moment keep the notebook's order.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct KeptLessonWrapUp;

class ZaveTeacherAssignmentsModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // "rhythm" selects the rhythm kinds; any other value the harmony kinds.
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY changed)
    // Rows {id (upper-case), title}.
    Q_PROPERTY(QVariantList assignments READ assignments NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QString destination() const { return m_destination; }
    void setDestination(const QString& destination);
    static QStringList kinds(const QString& destination);
    // The kept lessons listed for a destination, in the order shown.
    static std::vector<const KeptLessonWrapUp*> listed(const std::vector<KeptLessonWrapUp>& kept,
                                                       const QString& destination);
    QVariantList assignments() const;

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    QString m_destination;
};
