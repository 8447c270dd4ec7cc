/*
 * Writes a take's audio to disk through three stages: push() copies planar float frames into a
 * ring, a writer thread takes them out in chunks, and libsndfile encodes them over callbacks that
 * act on the file's own descriptor. beginInput() must run before push() is accepted; it sizes the
 * ring, picks the resampler and starts the writer. The audio and writer threads share the ring
 * through two atomic counters and a semaphore, while the mutex covers the failure text, the
 * handler and the condition that drain() waits on. finish() undoes all this in a fixed order:
 * refuse input, join the writer, flush the resampler, then close the file.
 */
#include "Veltrane/Platform/CaptureFile.h"

#include "Common/Sndfile.h"
#include "Veltrane/Platform/internal/PlanarResampler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

namespace capturefile {

// Frames the writer converts and writes at a time.
constexpr std::uint32_t kChunk = 4096;

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The two failures end the take differently. After `overflow` push() refuses frames, yet the
// writer still writes what the ring already holds; after `write` the writer discards it.
enum Fault : int { none = 0, overflow = 1, write = 2 };

} // namespace capturefile

struct CaptureFile::State {
    QString path;
    CaptureFileFormat format;
    Options options;

    // The file, written through libsndfile over our own descriptor.
    int fd = -1;
    SNDFILE* sound = nullptr;
    SF_VIRTUAL_IO io{};
    // End of the file as it stood right after libsndfile opened it. finish() adds whole frames to
    // it to find where to cut: with an offset of 4096 and 1000 stereo pcm16 frames written, the
    // cut falls at 4096 + 1000 * 4 = 8096.
    std::int64_t dataOffset = 0;
    int ioError = 0; // errno of the first refused write
    std::atomic<bool> closed{false};

    // The ring: `capacity` frames of each channel, one after the other; `tail` counts frames
    // pushed, `head` frames taken by the writer.
    std::vector<float> ring;
    std::uint32_t capacity = 0;
    // Both counters only grow between two beginInput() calls; a position in the ring is the
    // counter modulo `capacity`, and `tail - head` is the number of frames waiting. The writer
    // alone advances `head`, and push() alone advances `tail`.
    std::atomic<std::uint64_t> head{0};
    std::atomic<std::uint64_t> tail{0};
    std::atomic<bool> accepting{false};
    std::atomic<int> fault{capturefile::none};
    double inputRate = 0;

    // The writer thread; the semaphore is the one thing push() touches besides the ring.
    sem_t wake{};
    std::thread writer;
    // Read by the writer only after a wake, so setting it must be followed by a sem_post().
    std::atomic<bool> stopping{false};
    std::mutex lock; // failure text, handler, progress
    std::condition_variable progressed;
    std::optional<QString> failureText;
    std::function<void(const QString&)> onFailure;
    std::atomic<std::int64_t> written{0};
    std::int64_t sinceHeader = 0;

    // Conversion, on the writer thread.
    std::unique_ptr<PlanarResampler> resampler;
    // Holds kChunk frames per channel, one channel after the other, so a chunk that wraps in the
    // ring becomes contiguous before it is converted.
    std::vector<float> input;
    std::vector<std::int16_t> pcm;
    std::vector<float> interleaved;

    int frameBytes() const {
        return format.channels * (format.encoding == CaptureFileFormat::Encoding::pcm16 ? 2 : 4);
    }

    void open();
    void startWriter();
    void stopWriter();
    void runWriter();
    void writeAvailable();
    void writeFrames(const float* const* channels, std::int64_t frames);
    void convertAndWrite(const float* const* channels, std::uint32_t frames);
    void flushResampler();
    void fail(capturefile::Fault kind, const QString& reason);
    void finish();
};

namespace capturefile {

// The user pointer is the State that open() passed to sf_open_virtual(), so the State must keep
// its address while `sound` is open; the unique_ptr in CaptureFile sees to that.
CaptureFile::State& stateOf(void* user) { return *static_cast<CaptureFile::State*>(user); }

sf_count_t fileLength(void* user) {
    struct stat st {};
    return ::fstat(stateOf(user).fd, &st) == 0 ? sf_count_t(st.st_size) : -1;
}

sf_count_t seekFile(sf_count_t offset, int whence, void* user) {
    return sf_count_t(::lseek(stateOf(user).fd, off_t(offset), whence));
}

// A read interrupted by a signal is tried again; any other error is reported as zero bytes, just
// like the end of the file.
sf_count_t readFile(void* data, sf_count_t count, void* user) {
    for (;;) {
        const ssize_t n = ::read(stateOf(user).fd, data, size_t(count));
        if (n >= 0 || errno != EINTR)
            return n < 0 ? 0 : sf_count_t(n);
    }
}

// Writes all it may; a refusal (or the test limit, reported as a full disk) is remembered.
sf_count_t writeFile(const void* data, sf_count_t count, void* user) {
    auto& s = stateOf(user);
    sf_count_t allowed = count;
    if (s.options.sizeLimit) {
        // The limit applies to the position in the file, not to the bytes of this call: with a
        // limit of 1000 and the position at 900, a request for 200 may write 100. The clamp gives
        // 0 once the position is past the limit.
        const off_t at = ::lseek(s.fd, 0, SEEK_CUR);
        allowed = std::clamp<sf_count_t>(sf_count_t(*s.options.sizeLimit) - sf_count_t(at), 0, count);
    }
    sf_count_t done = 0;
    while (done < allowed) {
        const ssize_t n = ::write(s.fd, static_cast<const char*>(data) + done, size_t(allowed - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // Only the first errno is kept, since later refusals may be mere consequences of it.
            if (!s.ioError)
                s.ioError = errno;
            break;
        }
        done += n;
    }
    if (done < count && !s.ioError)
        s.ioError = ENOSPC;
    return done;
}

sf_count_t tellFile(void* user) { return sf_count_t(::lseek(stateOf(user).fd, 0, SEEK_CUR)); }

// Syncing the file does not by itself make its directory entry durable, so the folder is synced
// too. This is best effort: a folder that cannot be opened is passed over.
void syncFolder(const QString& file) {
    const int dir = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace capturefile

void CaptureFile::State::open() {
    using namespace capturefile;
    // O_EXCL makes creation fail if anything has the name, so the unlink() further down can only
    // hit a file made here.
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved at once, because building the message below may change errno.
        const int error = errno;
        if (error == EEXIST || error == ELOOP)
            throw CaptureFileError(QStringLiteral("The take's audio file already exists."));
        throw CaptureFileError(QStringLiteral("The take's audio file could not be created: ") + systemText(error));
    }
    ::fchmod(fd, 0600);

    SF_INFO info{};
    info.samplerate = int(std::lround(format.sampleRate));
    info.channels = format.channels;
    info.format = SF_FORMAT_CAF | SF_ENDIAN_LITTLE |
                  (format.encoding == CaptureFileFormat::Encoding::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    io = SF_VIRTUAL_IO{fileLength, seekFile, readFile, writeFile, tellFile};
    if (info.samplerate <= 0 || info.channels < 1 || info.channels > 8 || !common::sndfile::sf_format_check(&info))
        sound = nullptr;
    else
        sound = common::sndfile::sf_open_virtual(&io, SFM_WRITE, &info, this);
    // ioError is tested even when libsndfile returned a handle, as a callback may have had a write
    // refused during the opening.
    if (!sound || ioError) {
        // Nothing of the take is in it yet: the file is ours alone and goes.
        const QString reason = ioError ? systemText(ioError) : QString::fromUtf8(common::sndfile::sf_strerror(sound));
        if (sound)
            common::sndfile::sf_close(sound);
        sound = nullptr;
        ::close(fd);
        fd = -1;
        ::unlink(QFile::encodeName(path).constData());
        throw CaptureFileError(QStringLiteral("The take's audio file could not be created: ") + reason);
    }
    dataOffset = std::int64_t(::lseek(fd, 0, SEEK_END));
}

void CaptureFile::State::startWriter() {
    // Cleared before the thread exists; a flag left over from an earlier stopWriter() would end
    // the new writer after its first wake.
    stopping.store(false);
    writer = std::thread([this] { runWriter(); });
}

void CaptureFile::State::stopWriter() {
    if (!writer.joinable())
        return;
    // The flag goes first and the post second: the writer, blocked in sem_wait(), must find the
    // flag set when it wakes.
    stopping.store(true);
    sem_post(&wake);
    writer.join();
}

void CaptureFile::State::runWriter() {
    for (;;) {
        while (sem_wait(&wake) != 0 && errno == EINTR) {
        }
        // One pass takes everything that is waiting, so several pushes may be served by one wake
        // and the leftover posts find an empty ring.
        writeAvailable();
        if (stopping.load())
            break;
    }
    // Frames may have arrived after the last pass read `tail` but before the stop was seen; this
    // pass picks them up.
    writeAvailable();
}

void CaptureFile::State::writeAvailable() {
    // The acquire pairs with the release in push(), so the samples below `end` are visible here
    // before they are copied.
    const std::uint64_t end = tail.load(std::memory_order_acquire);
    std::uint64_t at = head.load(std::memory_order_relaxed);
    const int channels = format.channels;
    std::vector<const float*> pointers(size_t(channels), nullptr);
    while (at < end) {
        const auto frames = std::uint32_t(std::min<std::uint64_t>(end - at, capturefile::kChunk));
        if (fault.load() != capturefile::write) {
            // Frames of a chunk may wrap around the end of the ring: copy them out in order.
            const std::uint32_t first = std::uint32_t(at % capacity);
            // With a capacity of 10000, `at` 18000 and 4096 frames, `first` is 8000: 2000 frames
            // come from the end of the ring and 2096 from its start.
            const std::uint32_t before = std::min(frames, capacity - first);
            for (int c = 0; c < channels; ++c) {
                const float* from = ring.data() + size_t(c) * capacity;
                float* to = input.data() + size_t(c) * capturefile::kChunk;
                std::copy_n(from + first, before, to);
                std::copy_n(from, frames - before, to + before);
                pointers[size_t(c)] = to;
            }
            convertAndWrite(pointers.data(), frames);
        }
        at += frames;
        // Stored after the copy, with release: from here on push() may overwrite these slots.
        // After a write failure the counter still advances, so the loop ends with the ring
        // emptied.
        head.store(at, std::memory_order_release);
    }
    // push() only sets the overflow flag, because the report takes a lock and allocates. It is
    // made here, after the frames that did fit have been handled.
    if (fault.load() == capturefile::overflow)
        fail(capturefile::overflow, QStringLiteral("The disk did not keep up with the audio."));
    // `head` changes outside the lock. Holding the lock here keeps a drain() that has just found
    // its condition false from going to sleep after the notification.
    std::lock_guard guard(lock);
    progressed.notify_all();
}

void CaptureFile::State::convertAndWrite(const float* const* channels, std::uint32_t frames) {
    if (!resampler) {
        writeFrames(channels, frames);
        return;
    }
    // An exception leaving the writer thread would terminate the process, so it becomes a failure
    // of the file.
    try {
        const int made = resampler->convert(channels, int(frames));
        writeFrames(resampler->planes(), made);
    } catch (const common::UserFacingError& e) {
        fail(capturefile::write, e.message());
    }
}

// Must run after stopWriter() has joined the writer, as the resampler has no lock of its own. It
// writes until flush() returns 0.
void CaptureFile::State::flushResampler() {
    if (!resampler || fault.load() == capturefile::write)
        return;
    try {
        while (const int made = resampler->flush())
            writeFrames(resampler->planes(), made);
    } catch (const common::UserFacingError& e) {
        fail(capturefile::write, e.message());
    }
}

void CaptureFile::State::writeFrames(const float* const* channels, std::int64_t frames) {
    if (frames <= 0 || fault.load() == capturefile::write)
        return;
    const int count = format.channels;
    sf_count_t done = 0;
    if (format.encoding == CaptureFileFormat::Encoding::pcm16) {
        pcm.resize(size_t(frames) * size_t(count));
        for (std::int64_t i = 0; i < frames; ++i)
            for (int c = 0; c < count; ++c) {
                // Clamping keeps the product within 16 bits: 1.0 gives 32767, -1.0 gives -32767
                // and 2.5 is treated as 1.0. The float branch below stores samples unclamped.
                const float v = std::clamp(channels[c][i], -1.0f, 1.0f);
                pcm[size_t(i) * size_t(count) + size_t(c)] = std::int16_t(std::lrint(v * 32767.0f));
            }
        done = common::sndfile::sf_writef_short(sound, pcm.data(), sf_count_t(frames));
    } else {
        interleaved.resize(size_t(frames) * size_t(count));
        for (std::int64_t i = 0; i < frames; ++i)
            for (int c = 0; c < count; ++c)
                interleaved[size_t(i) * size_t(count) + size_t(c)] = channels[c][i];
        done = common::sndfile::sf_writef_float(sound, interleaved.data(), sf_count_t(frames));
    }
    // Counts what libsndfile accepted, even when that is less than asked, since the cut in
    // finish() relies on this number.
    written.fetch_add(std::max<sf_count_t>(done, 0));
    if (done < frames || ioError) {
        fail(capturefile::write, ioError ? capturefile::systemText(ioError)
                                         : QString::fromUtf8(common::sndfile::sf_strerror(sound)));
        return;
    }
    // A second of audio since the header last said how long the take is.
    sinceHeader += done;
    // At 44100 with full chunks, ten make 40960 frames and the eleventh reaches 45056, which
    // triggers the update. The count restarts from 0, without carrying over the surplus.
    if (double(sinceHeader) >= format.sampleRate) {
        sinceHeader = 0;
        common::sndfile::sf_command(sound, SFC_UPDATE_HEADER_NOW, nullptr, 0);
        if (ioError)
            fail(capturefile::write, capturefile::systemText(ioError));
    }
}

void CaptureFile::State::fail(capturefile::Fault kind, const QString& reason) {
    int expected = capturefile::none;
    // Succeeds only from `none`, so the first kind of fault stays.
    fault.compare_exchange_strong(expected, kind);
    std::function<void(const QString&)> handler;
    {
        std::lock_guard guard(lock);
        // After an overflow each further pass of the writer comes here again; the stored text lets
        // the handler run only once.
        if (failureText)
            return;
        failureText = reason;
        handler = onFailure;
    }
    // Called with the lock released, so the handler can itself call failure(), which takes the
    // same lock.
    if (handler)
        handler(reason);
}

void CaptureFile::State::finish() {
    if (closed)
        return;
    // Input is refused before the writer stops, so the final pass in runWriter() has a fixed
    // amount left to take.
    accepting.store(false);
    stopWriter();
    flushResampler();
    if (sound) {
        // A refused write may have left part of a frame behind: the file ends on the last
        // whole frame, which the final header then names.
        if (fault.load() == capturefile::write)
            (void)::ftruncate(fd, off_t(dataOffset + written.load() * frameBytes()));
        // Writes the final header through the callbacks, so it needs `fd` still open and any cut
        // already made.
        common::sndfile::sf_close(sound);
        sound = nullptr;
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
        fd = -1;
        capturefile::syncFolder(path);
    }
    resampler.reset();
    closed = true;
    std::lock_guard guard(lock);
    progressed.notify_all();
}

CaptureFile::CaptureFile(const QString& path, const CaptureFileFormat& format)
    : CaptureFile(path, format, Options{}) {}

CaptureFile::CaptureFile(const QString& path, const CaptureFileFormat& format, Options options)
    : m_state(std::make_unique<State>()) {
    m_state->path = path;
    m_state->format = format;
    m_state->options = options;
    // Starts at 0, so the writer sleeps until the first push, drain or stop.
    sem_init(&m_state->wake, 0, 0);
    try {
        m_state->open();
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the semaphore is
        // released here.
        sem_destroy(&m_state->wake);
        throw;
    }
}

CaptureFile::~CaptureFile() {
    m_state->finish();
    sem_destroy(&m_state->wake);
}

const CaptureFileFormat& CaptureFile::format() const { return m_state->format; }

// Stopping the old writer first lets it write what the old ring held before the buffers are
// replaced. An earlier fault is not cleared: a file that has failed keeps refusing frames.
void CaptureFile::beginInput(double rate) {
    State& s = *m_state;
    if (s.closed)
        return;
    s.accepting.store(false);
    s.stopWriter();
    // Written as a negation so that NaN, which fails every comparison, also falls back to the
    // file's rate.
    if (!(rate > 0) || !std::isfinite(rate))
        rate = s.format.sampleRate;
    s.inputRate = rate;
    // At 44100 and the default 4 seconds this is 176400 frames. At 8000 and 0 seconds the 0.01
    // minimum gives 80, which is raised to 256.
    s.capacity = std::uint32_t(std::clamp(std::ceil(rate * std::max(s.options.ringSeconds, 0.01)), 256.0, 1e8));
    s.ring.assign(size_t(s.capacity) * size_t(s.format.channels), 0.0f);
    s.input.assign(size_t(capturefile::kChunk) * size_t(s.format.channels), 0.0f);
    s.head.store(0);
    s.tail.store(0);
    s.resampler.reset();
    if (rate != s.format.sampleRate) {
        try {
            s.resampler = std::make_unique<PlanarResampler>(s.format.channels, rate, s.format.sampleRate);
        } catch (const common::UserFacingError& e) {
            // Returns with no writer running and `accepting` false, so push() refuses and drain()
            // returns at once.
            s.fail(capturefile::write, e.message());
            return;
        }
    }
    s.startWriter();
    // Comes last, with release: a push() that sees true also sees the ring, capacity and counters
    // set above.
    s.accepting.store(true, std::memory_order_release);
}

// Meant for one calling thread at a time, since `tail` is read and stored in separate steps
// without a lock.
bool CaptureFile::push(const float* const* channels, int channelCount, std::uint32_t frames) noexcept {
    State& s = *m_state;
    if (!s.accepting.load(std::memory_order_acquire) || s.fault.load(std::memory_order_relaxed) != capturefile::none)
        return false;
    const std::uint64_t tail = s.tail.load(std::memory_order_relaxed);
    const std::uint64_t used = tail - s.head.load(std::memory_order_acquire);
    // The sum is 64-bit and cannot wrap. An exact fit is allowed: with a capacity of 256 and 200
    // frames waiting, 56 more fit and 57 do not.
    if (used + frames > s.capacity) {
        // Dropping these frames would leave a gap: the file ends here instead.
        int expected = capturefile::none;
        s.fault.compare_exchange_strong(expected, capturefile::overflow);
        sem_post(&s.wake);
        return false;
    }
    const std::uint32_t first = std::uint32_t(tail % s.capacity);
    // With a capacity of 256, `tail` at 250 and 20 frames, 6 go to the end of the ring and 14 to
    // its start.
    const std::uint32_t before = std::min(frames, s.capacity - first);
    for (int c = 0; c < s.format.channels; ++c) {
        float* to = s.ring.data() + size_t(c) * s.capacity;
        if (c < channelCount && channels[c]) {
            std::copy_n(channels[c], before, to + first);
            std::copy_n(channels[c] + before, frames - before, to);
        } else {
            std::fill_n(to + first, before, 0.0f);
            std::fill_n(to, frames - before, 0.0f);
        }
    }
    // Publishes the samples: stored only after they are copied, so the writer never reads a slot
    // still being filled.
    s.tail.store(tail + frames, std::memory_order_release);
    sem_post(&s.wake);
    return true;
}

void CaptureFile::drain() {
    State& s = *m_state;
    if (!s.writer.joinable())
        return;
    // Taken once, so frames pushed during the wait do not prolong it. Input the resampler still
    // holds back is not covered; finish() flushes that.
    const std::uint64_t target = s.tail.load(std::memory_order_acquire);
    sem_post(&s.wake);
    std::unique_lock guard(s.lock);
    s.progressed.wait(guard, [&] {
        return s.head.load(std::memory_order_acquire) >= target || s.fault.load() == capturefile::write || s.closed;
    });
}

void CaptureFile::close() { m_state->finish(); }

bool CaptureFile::isClosed() const { return m_state->closed; }

std::optional<QString> CaptureFile::failure() const {
    State& s = *m_state;
    {
        std::lock_guard guard(s.lock);
        if (s.failureText)
            return s.failureText;
    }
    // Covers the time between push() setting the flag and the writer storing the text, with the
    // same wording.
    if (s.fault.load() == capturefile::overflow)
        return QStringLiteral("The disk did not keep up with the audio.");
    return std::nullopt;
}

// A handler set after the failure was recorded is not called. It must not call close() when it
// runs on the writer thread, since finish() would then join the thread it runs on.
void CaptureFile::setFailureHandler(std::function<void(const QString&)> handler) {
    std::lock_guard guard(m_state->lock);
    m_state->onFailure = std::move(handler);
}

std::int64_t CaptureFile::framesWritten() const { return m_state->written.load(); }

} // namespace platform
