#pragma once

// What a view follows of the engine's playing position: whether the transport runs and the
// visual position it publishes. Only read: nothing here leads back to the engine, so a scene
// handed this object can draw a playhead and change nothing.

#include "Veltrane/Audio/ZaveRhythmVisualState.h"

#include <QObject>

class ZaveAudioEngine;

class ZavePlayheadState final : public QObject {
    Q_OBJECT

public:
    // `engine` may be none (a stand-in that plays nothing): then nothing ever runs. It must
    // outlive this object.
    explicit ZavePlayheadState(const ZaveAudioEngine* engine, QObject* parent = nullptr);

    bool isTransportRunning() const;
    ZaveRhythmVisualState rhythmVisual() const;

signals:
    // The transport started or stopped, or the position moved.
    void changed();

private:
    const ZaveAudioEngine* m_engine;
};
