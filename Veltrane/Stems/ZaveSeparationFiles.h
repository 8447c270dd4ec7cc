#pragma once

// Turns one stored audio file into four stem files: the source decoded and converted to a
// 44.1 kHz stereo 32-bit float working file, the verified model loaded for the CPU, the
// streaming separation run over the working file, and the stems vocals, drums, bass and other
// written as CAF files in a fresh working folder ("separation-<UUID>") inside the staging
// folder. Progress is one fraction: 0 … 0.15 while converting, 0.15 … 1 while separating.
// Every failure and every cancellation removes the working folder before it leaves; the
// source is only read.

#include "Common/Error.h"
#include "Veltrane/Platform/ModelRuntime.h"

#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

class ZaveSeparationFiles {
public:
    static constexpr double modelRate = 44100;
    static constexpr double longestSeconds = 1800;
    static constexpr qint64 conversionFrames = 16384;
    static constexpr qint64 readFrames = 1024;
    static constexpr qint64 bytesPerFrame = 40;        // the working file and four stems
    static constexpr qint64 spareBytes = 67'108'864;   // 64 MiB
    static constexpr int emptyPassesTolerated = 7;
    static constexpr double progressStep = 0.005;
    static constexpr double normalizingShare = 0.15;
    static const QStringList stemNames; // vocals, drums, bass, other

    enum class Failure { format, duration, allocation, truncated, conversion, diskSpace };

    // The renderer's own failures; the message is the sentence shown.
    class Error : public common::UserFacingError {
    public:
        explicit Error(Failure kind);
        Failure kind() const { return m_kind; }

    private:
        Failure m_kind;
    };

    struct Render {
        QString directory;
        QStringList stems; // vocals, drums, bass, other
        qint64 frames = 0;
    };

    struct Options {
        // The model runtime; the platform's when null.
        platform::ModelRuntime* runtime = nullptr;
        // Where the verified model is; the app bundle's when empty.
        std::function<std::optional<QString>()> modelURL;
        // Free bytes on the volume of a folder, none when unknown; the volume's own when empty.
        std::function<std::optional<qint64>(const QString& folder)> availableBytes;
    };

    using Progress = std::function<void(double)>;
    // True when the work is to stop (checked often; the render then throws CancellationError).
    using IsCancelled = std::function<bool()>;

    ZaveSeparationFiles();
    explicit ZaveSeparationFiles(Options options);

    // The verified model that the runtime loads, none when separation is unavailable. The
    // runtime's answer for a model is asked once and kept.
    std::optional<QString> modelURL() const;
    // The bundle's status line for that model.
    QString status() const;

    // On the calling thread. Throws Error, the signal path's and the model's failures, the
    // audio-file reader's and the file system's errors, the runtime's error, or
    // common::CancellationError.
    Render render(const QString& source, const QString& reviewedCompiledModel, const QString& stagingRoot,
                  const Progress& progress, const IsCancelled& isCancelled);

    // render() on the separator's own thread, one render at a time; `progress` is called there.
    QCoro::Task<Render> renderOnWorker(QString source, QString reviewedCompiledModel, QString stagingRoot,
                                       Progress progress, IsCancelled isCancelled);

private:
    qint64 normalize(const QString& source, const QString& destination, const Progress& progress,
                     const IsCancelled& isCancelled);
    void separate(const QString& normalized, const QStringList& stems, qint64 frames, const QString& model,
                  const Progress& progress, const IsCancelled& isCancelled);

    Options m_options;
    mutable std::mutex m_loadableLock;
    mutable std::map<QString, bool> m_loadable;
    QThreadPool m_thread;
};
