#pragma once

// The storage banner's view of the session: one line for the saved document's state and,
// after a failed save, load or restore, the failure text with Retry and, when a previous
// complete save can be restored, Restore.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class StorageStatusModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool showsRestore READ showsRestore NOTIFY changed)
    // The saved music file is damaged and no backup can replace it: it can be kept aside so
    // the app starts with empty music.
    Q_PROPERTY(bool showsStartEmpty READ showsStartEmpty NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QString stateText() const;
    bool hasMessage() const;
    QString message() const;
    bool showsRestore() const;
    bool showsStartEmpty() const;

    // Saves again once the document is open and needs no recovery; otherwise runs the
    // start-up load again.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void restorePreviousSave();
    Q_INVOKABLE void startWithEmptyMusic();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;
};
