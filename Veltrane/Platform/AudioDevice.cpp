#include "Veltrane/Platform/AudioDevice.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace platform {

// The receiver on the handler's thread, and whether the device still exists: a report posted
// there is dropped once the device is gone.
struct AudioDevice::Delivery {
    QPointer<QObject> receiver;
    QThread* thread = nullptr;
    std::atomic<bool> alive{true};
    std::unique_ptr<QObject> owned;
};

AudioDevice::AudioDevice() : m_delivery(std::make_shared<Delivery>()) {}

AudioDevice::~AudioDevice() {
    m_delivery->alive.store(false);
    // The receiver lives on the handler's thread; it is deleted there.
    if (m_delivery->owned) {
        QObject* receiver = m_delivery->owned.release();
        if (receiver->thread() == QThread::currentThread())
            delete receiver;
        else
            receiver->deleteLater();
    }
}

void AudioDevice::setFailureHandler(FailureHandler handler) {
    std::lock_guard lock(m_handlerLock);
    m_failure = std::move(handler);
    QThread* here = QThread::currentThread();
    if (m_delivery->thread == here)
        return;
    if (m_delivery->owned) {
        QObject* old = m_delivery->owned.release();
        old->deleteLater();
    }
    m_delivery->thread = here;
    m_delivery->receiver = nullptr;
    // A thread without an event loop (a plain worker) cannot take a posted report.
    if (here && here->eventDispatcher()) {
        m_delivery->owned = std::make_unique<QObject>();
        m_delivery->receiver = m_delivery->owned.get();
    }
}

void AudioDevice::reportFailure(const QString& reason) {
    FailureHandler handler;
    std::shared_ptr<Delivery> delivery;
    {
        std::lock_guard lock(m_handlerLock);
        handler = m_failure;
        delivery = m_delivery;
    }
    if (!handler)
        return;
    QObject* receiver = delivery->receiver.data();
    if (!receiver || delivery->thread == QThread::currentThread()) {
        handler(reason);
        return;
    }
    QMetaObject::invokeMethod(
        receiver,
        [delivery, handler = std::move(handler), reason] {
            if (delivery->alive.load())
                handler(reason);
        },
        Qt::QueuedConnection);
}

int blockFramesFor(double ioBufferSeconds, double sampleRate) {
    if (!std::isfinite(ioBufferSeconds) || ioBufferSeconds <= 0 || !std::isfinite(sampleRate) || sampleRate <= 0)
        return 240;
    return int(std::clamp(std::lround(ioBufferSeconds * sampleRate), 16L, 4096L));
}

} // namespace platform
