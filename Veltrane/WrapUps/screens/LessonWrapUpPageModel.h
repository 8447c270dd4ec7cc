#pragma once

// The wrap-up page's view of the session: which draft is active, if any.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class LessonWrapUpPageModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The active draft's id; empty when no draft is active or the active id names none.
    // It changes only when another draft becomes active, so the editor lives as long as its draft.
    Q_PROPERTY(QString activeDraftID READ activeDraftID NOTIFY activeDraftIDChanged)

public:
    using SessionViewModel::SessionViewModel;
    QString activeDraftID() const { return m_activeDraftID; }

signals:
    void activeDraftIDChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    QString m_activeDraftID;
};
