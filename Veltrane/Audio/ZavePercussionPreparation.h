#pragma once

// Builds percussion banks away from the calling thread for the kit the student picks. Each
// request cancels the one before; only the newest request's bank is handed back.

#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Audio/ZavePercussionBank.h"

#include <QObject>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ZavePercussionPreparation : public QObject {
    Q_OBJECT
public:
    // Renders a kit's bank at a rate, checking the token as it goes.
    using Builder = std::function<ZavePercussionBank(ZaveBuiltInDrumKit kit, double sampleRate, const ZaveCancelToken&)>;

    explicit ZavePercussionPreparation(QObject* parent = nullptr);
    ~ZavePercussionPreparation() override;

    // The bank (by `build`, ZavePercussionBank::make when none), or none when a newer request
    // or cancel() overtook this one. A failure other than cancellation is thrown.
    QCoro::Task<std::optional<ZavePercussionBank>> prepare(ZaveBuiltInDrumKit kit, double sampleRate,
                                                           Builder build = {});
    void cancel();

    quint64 currentRequest() const { return m_request; }

private:
    QThreadPool m_pool;
    quint64 m_request = 0;
    ZaveCancelToken m_cancel;
};
