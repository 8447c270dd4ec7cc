#pragma once

// Turns recorded audio into mono samples the engine plays without touching files again:
// an imported kit's samples (shaped per role), a slice of a library recording used as one
// drum sample, and a guitar recording. The decoder is an actor: one job at a time on its
// own thread, awaited with co_await. Every size limit is checked from the file's header
// before any frame is decoded.

#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/AudioLibrary/ZaveGuitarSample.h"
#include "Veltrane/Drums/ZaveDrumKit.h"
#include "Veltrane/Drums/ZaveKitPayload.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

struct ZaveDecodedGuitarSample {
    ZaveGuitarSample mapping;
    ZaveKitPCM pcm; // always 44,100 Hz

    bool operator==(const ZaveDecodedGuitarSample&) const = default;
};

// The decoding itself, on the calling thread. Errors are ZaveAudioError, the audio file
// reader's error for a file that cannot be opened or read, or common::CancellationError.
namespace kitdecoding {

inline constexpr qint64 maximumDecodedFrames = 12'000'000; // per kit
inline constexpr qint64 maximumShapedSamples = 24'000'000; // per kit
inline constexpr qint64 maximumShapeSamples = 12'000'000;  // per shaped variant
inline constexpr qint64 maximumGuitarSamples = 529'200;    // twelve seconds at 44,100 Hz

// urls[i] holds the payload's sample i. Every canonical role gets an entry, its own
// samples or, when the mapping has no such key, its fallback role's (one step only).
ZaveDecodedKit decode(const ZaveKitPayload& payload, const QStringList& urls, const QUuid& id,
                      const ZaveCancelToken& cancel = {});
ZaveDecodedKit decodeSlice(const ZaveKitSlice& slice, const QString& url, const QUuid& id, const QString& name,
                           const ZaveCancelToken& cancel = {});
ZaveDecodedGuitarSample decodeGuitar(const ZaveGuitarSample& sample, const QString& url,
                                     const ZaveCancelToken& cancel = {});

// One sample through a role's sound shape (length, tune, level, drive, tone, filter,
// echo), at the same rate. The default shape returns the sample unchanged.
ZaveKitPCM shape(const ZaveKitPCM& pcm, const ZaveKitShape& shape, const ZaveCancelToken& cancel = {});

// The role whose samples a role borrows when the kit maps nothing to it; empty for none.
QString fallbackRole(const QString& role);

} // namespace kitdecoding

class ZaveKitDecoder : public QObject {
    Q_OBJECT
public:
    explicit ZaveKitDecoder(QObject* parent = nullptr);
    ~ZaveKitDecoder() override;

    QCoro::Task<ZaveDecodedKit> decode(ZaveKitPayload payload, QStringList urls, QUuid id, ZaveCancelToken cancel = {});
    QCoro::Task<ZaveDecodedKit> decodeSlice(ZaveKitSlice slice, QString url, QUuid id, QString name,
                                            ZaveCancelToken cancel = {});
    QCoro::Task<ZaveDecodedGuitarSample> decodeGuitar(ZaveGuitarSample sample, QString url,
                                                      ZaveCancelToken cancel = {});

private:
    QThreadPool m_thread; // one thread: jobs never overlap
};
