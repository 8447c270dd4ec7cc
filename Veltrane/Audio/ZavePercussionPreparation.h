#pragma once

// Builds percussion banks away from the calling thread for the kit the student picks. Each
// request cancels the one before; only the newest request's bank is handed back.

#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Audio/ZavePercussionBank.h"

#include <QObject>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <optional>

class ZavePercussionPreparation : public QObject {
    Q_OBJECT
public:
    explicit ZavePercussionPreparation(QObject* parent = nullptr);
    ~ZavePercussionPreparation() override;

    // The bank, or none when a newer request or cancel() overtook this one. A failure
    // other than cancellation is thrown.
    QCoro::Task<std::optional<ZavePercussionBank>> prepare(ZaveBuiltInDrumKit kit, double sampleRate);
    void cancel();

    quint64 currentRequest() const { return m_request; }

private:
    QThreadPool m_pool;
    quint64 m_request = 0;
    ZaveCancelToken m_cancel;
};
