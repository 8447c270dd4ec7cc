#pragma once

// Decodes a stored audio file into its checked facts and its peak waveform (at most 2048
// points). The file is streamed through one buffer of 32768 frames, so memory does not grow
// with the length of the recording; the length is the number of frames the decoder gives,
// never what the container announces. A file whose data breaks off after some audio gives the
// audio before the break, marked as ending early.

#include "Common/Error.h"
#include "Veltrane/AudioLibrary/ZaveWaveform.h"
#include "Veltrane/Model/ZaveAsset.h"

#include <QString>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <functional>

// The inspector's own failures; the sentence is what the user reads.
class ZaveAudioInspectionError : public common::UserFacingError {
public:
    using common::UserFacingError::UserFacingError;
};

class ZaveAudioInspector {
public:
    static constexpr qint64 chunkFrames = 32768;

    // The sentences of the inspector's failures.
    static const QString bufferMessage;    // "Audio decode buffer could not be allocated"
    static const QString endedMessage;     // "The audio ended before its declared duration"
    static const QString invalidPCMMessage; // "Audio contains invalid PCM samples"

    ZaveAudioInspector();

    // Runs decode() on the inspector's own thread, one inspection at a time.
    QCoro::Task<ZaveWaveform> inspect(QString path, ZaveAsset asset, std::function<void(double)> progress,
                                      std::function<bool()> isCancelled);

    // On the calling thread. `progress` gets framesRead ÷ length after each chunk;
    // `isCancelled` is asked before each read and after the last (common::CancellationError).
    // Throws the audio-file reader's error for a file that cannot be opened or decodes no audio,
    // ZaveAudioInspectionError for facts out of range and the failures above.
    static ZaveWaveform decode(const QString& path, const ZaveAsset& asset,
                               const std::function<void(double)>& progress = {},
                               const std::function<bool()>& isCancelled = {});

    // Peaks of `length` frames laid out as the waveform record says: frame f goes to bucket
    // min(n − 1, ⌊f ÷ length × n⌋), n = min(length, 2048).
    class PeakBuilder {
    public:
        explicit PeakBuilder(qint64 length);
        // `channels` pointers of `frames` samples each, starting at absolute frame `at`.
        // False at the first sample that is not finite.
        bool add(const float* const* channels, int channelCount, qint64 frames, qint64 at);
        std::vector<float> take() { return std::move(m_peaks); }

    private:
        qint64 m_length;
        std::vector<float> m_peaks;
    };

private:
    QThreadPool m_thread;
};
