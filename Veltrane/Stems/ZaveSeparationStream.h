#pragma once

// The streaming four-stem separation: a short-time spectrum of the stereo input (4096-frame
// periodic Hann window, 1024-frame hop, 4096 zero frames in front), a mask model consulted on
// blocks of 512 analysis frames, soft ratio masks over bins 0 … 1023, and overlap-add
// resynthesis. Samples come from `read`, the model is `predict`, the stems leave through `write`;
// memory stays the same whatever the input's length. Input and output are 44.1 kHz stereo by the
// caller's contract.

#include "Veltrane/Stems/ZaveSeparationFailure.h"

#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

class ZaveSeparationStream {
public:
    static constexpr int hop = 1024;
    static constexpr int keptBins = 1024;
    static constexpr int blockFrames = 512;
    static constexpr int frameStride = 2 * keptBins; // floats per analysis frame in a block
    static constexpr int blockSize = blockFrames * frameStride; // 1,048,576
    static constexpr int stemCount = 4; // vocals, drums, bass, other
    static constexpr int leadingPad = 4096;
    static constexpr qint64 maximumFrames = 3'810'240'000; // 24 hours at 44.1 kHz
    static constexpr float maskEpsilon = 1e-10f;

    enum class Failure { invalidLength, invalidPCM, invalidEstimates, incompleteOutput };
    using Error = ZaveSeparationFailure<Failure>;

    struct Statistics {
        qint64 framesRead = 0;
        qint64 framesWritten = 0;
        qint64 blocks = 0;
        qint64 largestRead = 0;
    };

    // Given n (1 … 1024): the next n frames as 2·n interleaved floats.
    using Read = std::function<std::vector<float>(qint64 count)>;
    // Given a block of magnitudes (element f·2048 + 2·k + c): four estimates in stem order.
    using Predict = std::function<std::vector<std::vector<float>>(const std::vector<float>& magnitudes)>;
    // Four equal-length blocks of interleaved frames, in stem order, following what came before.
    using Write = std::function<void(const std::array<std::vector<float>, stemCount>& stems)>;
    // Throws when the work is to stop.
    using CheckCancellation = std::function<void()>;

    // Runs one whole separation of `sampleCount` frames. The callbacks run on this thread, one
    // after another; their errors pass through unchanged. Throws Error, or ZaveSeparationFFT's.
    static Statistics process(qint64 sampleCount, const Read& read, const Predict& predict, const Write& write,
                              const CheckCancellation& checkCancellation);
};
