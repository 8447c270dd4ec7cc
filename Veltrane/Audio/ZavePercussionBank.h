#pragma once

// The ready-made percussion sounds of one built-in kit at one output rate: every voice at
// each of the four hit levels, plus the wood kit's decoded samples when that kit is chosen.
// Kit renderers sound them when a sample kit has nothing for a hit.

#include "Veltrane/Audio/ZaveCancelToken.h"
#include "Veltrane/Audio/ZaveKitPCM.h"
#include "Veltrane/Audio/ZavePCMBuffer.h"
#include "Veltrane/Audio/ZavePercussionVoice.h"
#include "Veltrane/Drums/ZaveBuiltInDrumKit.h"

#include <QObject>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <array>
#include <map>
#include <memory>
#include <optional>

// voice → hit gain (matched exactly) → mono buffer
using ZavePercussionValues = std::map<ZavePercussionVoice, std::map<double, ZavePCMBuffer>>;

struct ZavePercussionBank {
    // The levels the playback plan gives its hits, in the order they are built.
    static constexpr std::array<double, 4> gains{0.38, 1.0, 1.18, 0.55};

    std::shared_ptr<const ZavePercussionValues> values;
    std::shared_ptr<const ZaveDecodedKit> builtInSampleKit; // the wood kit's samples, else none

    // Builds the 44 buffers in mono at the rate. The token is checked before every voice and
    // every buffer (common::CancellationError). Throws ZaveAudioError::buffer for an unusable
    // rate, and a voice's or the wood kit's error; a failure keeps nothing.
    static ZavePercussionBank make(ZaveBuiltInDrumKit kit, double sampleRate, const ZaveCancelToken& cancel = {});
};

// Builds banks away from the calling thread for the kit the student picks. Each request
// cancels the one before; only the newest request's bank is handed back.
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
