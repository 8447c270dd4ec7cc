#pragma once

// What the screens may read of the app's audio engine: its published state, and nothing that
// changes it. The session hands it out (ZaveSession::engineState()) and reports its changes
// (engineStateChanged); the positions the engine reports while it plays reach a playhead
// through ZavePlayheadState instead.

#include <QString>

#include <optional>
#include <set>

class AudioEngineReadout {
public:
    virtual bool isTransportRunning() const = 0;
    virtual const std::optional<QString>& message() const = 0;
    // The message when one is set; else "Playing", "Preview", "Keyboard" or "Stopped".
    virtual QString statusLabel() const = 0;
    virtual const std::set<int>& soundingKeyboardNotes() const = 0;
    virtual std::optional<int> soundingProgressionStep() const = 0;
    virtual bool isAuditioning() const = 0;
    virtual const QString& previewSource() const = 0;
    virtual bool isScalePreview() const = 0;
    virtual std::optional<int> scalePreviewNote() const = 0;
    virtual const std::optional<QString>& scalePreviewSpot() const = 0;
    // Instruments are being made on a worker: keys held meanwhile sound once they arrive.
    virtual bool preparingInstruments() const = 0;

protected:
    ~AudioEngineReadout() = default;
};
