#pragma once

// The save-music block: a press adds one saved setup and saves the document at once. Until
// that save is confirmed the block remembers the entry, and the next press only saves again,
// so a retry never adds a second copy.

#include "Veltrane/Session/SessionViewModel.h"

#include <QPointer>
#include <QString>
#include <QUuid>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SaveMusicModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The name as typed; the entry is saved under it trimmed.
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // An entry waits for its save to be confirmed.
    Q_PROPERTY(bool pending READ pending NOTIFY changed)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // The line under the button: the outcome of the last finished save.
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)

public:
    static constexpr const char* notSavedMessage =
        "Not saved to this device yet. Retry save; your entry will not be duplicated.";

    using SessionViewModel::SessionViewModel;
    const QString& name() const { return m_name; }
    void setName(const QString& name);

    bool saving() const { return m_saving; }
    bool pending() const { return m_pendingID.has_value(); }
    QString buttonLabel() const;
    bool canSave() const;
    bool hasMessage() const { return m_message.has_value(); }
    QString message() const { return m_message.value_or(QString()); }

    Q_INVOKABLE void save();

signals:
    void nameChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    static QCoro::Task<> finishSaving(QPointer<SaveMusicModel> self, QPointer<ZaveSession> session);
    void saveFinished(bool saved);

    QString m_name;
    bool m_saving = false;
    std::optional<QUuid> m_pendingID;
    std::optional<QString> m_message;
    bool m_didSave = false;
};
