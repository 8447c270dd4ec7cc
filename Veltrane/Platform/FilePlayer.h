#pragma once

// The platform's file player: plays one audio file through an output stream of its own on the
// audio session's device layer (outside the audio graph and its mix), decoding it piece by
// piece on a thread of its own, so an hour-long take needs no more memory than a short one.
// Files are opened as the drum library opens outside audio: the descriptor of a regular file,
// the allowed containers and decoders only.
//
// prepareToPlay() and play() answer false when they cannot. The end of the file is reported by
// finished(true), a decoding failure by decodeErrorOccurred(); both may be emitted on any
// thread, so receivers hop to their own thread (and check which player sent them). stop()
// reports nothing.

#include <QObject>
#include <QString>

#include <memory>

namespace platform {

class AudioSession;

class FilePlayer : public QObject {
    Q_OBJECT
public:
    // Opens `path` for playing through `session`'s output. Throws common::UserFacingError when
    // the file cannot be opened or is not audio it may decode.
    static std::unique_ptr<FilePlayer> make(AudioSession& session, const QString& path);

    using QObject::QObject;

    virtual bool prepareToPlay() = 0;
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

signals:
    void finished(bool successfully);
    void decodeErrorOccurred(const QString& description);
};

} // namespace platform
