/*
 * Decodes audio through FFmpeg, from a file descriptor or from bytes in memory, into one float
 * vector per channel, and cuts, interleaves and serialises the result as WAV. Both inputs reach
 * the demuxer through read and seek callbacks, so State, which owns the input and the FFmpeg
 * objects, must be opened before a reader is made from it. A reader then works in one of two
 * modes, a single read() of a span or repeated readFrames() and seek(); both consume the same
 * demuxer, so each mode refuses to start after the other. Either way decoded frames pass through
 * appendFrame(). Digests of files are shared by the whole process in a map behind a mutex.
 */
#include "BatterloCore/Audio/AudioFile.h"

#include "BatterloCore/Audio/internal/KitErrors.h"

#include "Common/Ffmpeg.h"

extern "C" {
#include <libavutil/error.h>
}

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace batterlo {

namespace {

constexpr std::int64_t kMaxFrames = 30'000'000;
const QString kLengthMessage = QStringLiteral("Use a mono or stereo recording of up to about ten minutes at 48 kHz.");

// Only these containers and codecs are ever used on outside files; nothing is opened
// beyond the descriptor we hand over (no playlists, no nested URLs, no other protocols).
constexpr const char* kDemuxers = "wav,aiff,caf,flac,mp3,mp4,m4a,ogg";
// These are names of decoders, not of codecs, which is why MP3 has two entries. open() uses the
// list twice, as an FFmpeg option and to match the decoder it was given, so the commas must stay
// free of spaces.
constexpr const char* kDecoders =
    "pcm_u8,pcm_s8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,"
    "pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw,"
    "flac,mp3float,mp3,aac,alac,vorbis,opus";

// For a container that does not open or a stream without an allowed decoder. Missing libraries,
// failed allocations and decoder errors end in undecodable() instead.
[[noreturn]] void unsupported() {
    throw AudioFileError(QStringLiteral("The audio file's format is not supported."));
}

[[noreturn]] void undecodable() {
    throw AudioFileError(QStringLiteral("The audio file could not be decoded."));
}

// Only called once a reader has found the libraries open.
const common::ffmpeg::Api& ff() { return *common::ffmpeg::api(); }

// Sole owner of the descriptor, which it closes on destruction; a copy would close the same number
// twice.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

int readDescriptor(void* opaque, uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buf, size_t(size));
        if (n > 0)
            return int(n);
        // FFmpeg expects the end of the data as AVERROR_EOF, not as a count of 0.
        if (n == 0)
            return AVERROR_EOF;
        // A read interrupted by a signal has moved nothing and is simply tried again.
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekDescriptor(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    // A question about the size, not a seek: the offset must stay where it is.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return AVERROR(errno);
        return st.st_size;
    }
    // AVSEEK_FORCE is FFmpeg's own flag bit and would make `whence` invalid for lseek.
    const off_t pos = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(errno) : int64_t(pos);
}

// Bytes in memory read like a file.
struct MemoryInput {
    QByteArray bytes;
    qint64 position = 0;
};

int readMemory(void* opaque, uint8_t* buf, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const qint64 left = in->bytes.size() - in->position;
    if (left <= 0)
        return AVERROR_EOF;
    // The minimum is taken in 64 bits before narrowing, so an array larger than an int can count
    // still gives a correct n, at most `size`.
    const int n = int(std::min<qint64>(left, size));
    std::memcpy(buf, in->bytes.constData() + in->position, size_t(n));
    in->position += n;
    return n;
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const qint64 size = in->bytes.size();
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
        return size;
    case SEEK_SET:
        break;
    case SEEK_CUR:
        offset += in->position;
        break;
    case SEEK_END:
        offset += size;
        break;
    default:
        return AVERROR(EINVAL);
    }
    // Exactly the end is allowed, and the next read then reports the end of the data. With 100
    // bytes, SEEK_END and -10 gives 90, while 101 from the start is refused. This keeps `position`
    // within the array, which readMemory() relies on.
    if (offset < 0 || offset > size)
        return AVERROR(EINVAL);
    in->position = offset;
    return offset;
}

// Installed as the format's io_open, which demuxers call when they want a further resource; the
// error makes that open fail.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// One decoded frame of any sample format, appended to float channels.
void appendFrame(const AVFrame* frame, int channelCount, std::int64_t skip, std::int64_t keep,
                 std::vector<std::vector<float>>& out) {
    // The caller must have matched channelCount to the frame and kept skip + keep within
    // nb_samples; neither is checked here.
    const auto format = AVSampleFormat(frame->format);
    const bool planar = ff().av_sample_fmt_is_planar(format);
    const auto base = ff().av_get_packed_sample_fmt(format);
    for (int c = 0; c < channelCount; ++c) {
        auto& channel = out[size_t(c)];
        const size_t start = channel.size();
        // May throw bad_alloc, which the callers turn into undecodable().
        channel.resize(start + size_t(keep));
        // Planar formats hold one plane per channel, packed ones a single interleaved plane.
        // extended_data also reaches the planes beyond the eight that AVFrame::data has room for.
        const uint8_t* plane = planar ? frame->extended_data[c] : frame->extended_data[0];
        const int stride = planar ? 1 : channelCount;
        const int offset = planar ? 0 : c;
        for (std::int64_t i = 0; i < keep; ++i) {
            // For packed stereo with skip 10, the first sample kept of channel 1 is (0 + 10) * 2 +
            // 1 = 21; in a planar frame it is simply 10.
            const std::int64_t k = (i + skip) * stride + offset;
            float v = 0;
            switch (base) {
            case AV_SAMPLE_FMT_U8:
                // Unsigned samples are silent at 128: 0 becomes -1, 128 becomes 0 and 255 about
                // 0.992.
                v = float((int(plane[k]) - 128) / 128.0);
                break;
            case AV_SAMPLE_FMT_S16:
                // Dividing by the negative full scale maps -32768 to exactly -1 and 32767 to just
                // under 1. The wider integer formats follow the same rule.
                v = float(reinterpret_cast<const int16_t*>(plane)[k] / 32768.0);
                break;
            case AV_SAMPLE_FMT_S32:
                v = float(reinterpret_cast<const int32_t*>(plane)[k] / 2147483648.0);
                break;
            case AV_SAMPLE_FMT_S64:
                v = float(double(reinterpret_cast<const int64_t*>(plane)[k]) / 9223372036854775808.0);
                break;
            case AV_SAMPLE_FMT_FLT:
                // Float input is not clamped, so peaks beyond 1 survive.
                v = reinterpret_cast<const float*>(plane)[k];
                break;
            case AV_SAMPLE_FMT_DBL:
                v = float(reinterpret_cast<const double*>(plane)[k]);
                break;
            default:
                kiterrors::invalid(QStringLiteral("Could not decode floating-point audio."));
            }
            channel[start + size_t(i)] = v;
        }
    }
}

// Opens the descriptor of a regular file (never through a link).
int openRegular(const QString& path, Descriptor& file, struct stat& st) {
    // Type and size are taken from the opened descriptor, not from the path, so they describe the
    // file that is decoded even if the path is replaced meanwhile. When this throws, the caller's
    // Descriptor closes what was opened.
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw AudioFileError(QStringLiteral("The audio file could not be opened."));
    return file.fd;
}

} // namespace

// Must stay at one address once opened, because `io` holds a pointer to file.fd or to `memory`. It
// therefore lives on the heap, and moving a reader moves only the pointer to it.
struct AudioFileReader::State {
    Descriptor file;
    MemoryInput memory;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVDictionary* options = nullptr;
    int streamIndex = -1;
    bool used = false;
    Info info;

    // Streaming: the frame readFrames() gives next, decoded frames not yet given (from
    // `pendingAt` on), and whether the decoder has given its last frame.
    bool streaming = false;
    std::int64_t position = 0;
    std::vector<std::vector<float>> pending;
    std::size_t pendingAt = 0;
    // Set when the demuxer has run out and the decoder has been told so. The decoder may still
    // give frames it held back; `ended` follows when those are gone too.
    bool flushed = false;
    bool ended = false;

    // The next decoded frame into `pending` (converted to float); false at the end of the
    // data. Its first frame's position, when the container gives one, goes to `at`.
    bool decodeNext(std::optional<std::int64_t>* at = nullptr);
    // Hands the packet just read to the decoder when it is of the audio stream (else drops it);
    // true when it was.
    bool feedPacket();
    // Drops the next `frames` frames of the stream.
    void skipFrames(std::int64_t frames);
    // Back to the first frame.
    void rewind();
    void clearPending();

    ~State() {
        if (!common::ffmpeg::api())
            return; // nothing was opened
        // Also runs after an open() that threw halfway; the free functions accept members that are
        // still null. The codec and format go before `io`, which the format reads through.
        ff().av_dict_free(&options);
        ff().av_frame_free(&frame);
        ff().av_packet_free(&packet);
        ff().avcodec_free_context(&codec);
        if (format)
            ff().avformat_close_input(&format);
        if (io) {
            // FFmpeg may have replaced the buffer that open() allocated, so the current one is
            // freed through the context.
            ff().av_freep(&io->buffer);
            ff().avio_context_free(&io);
        }
    }

    // The container is probed under the allowed lists only; the name only steers probing
    // by extension and is never opened.
    void open(const QString& extension, bool fromMemory) {
        if (!common::ffmpeg::api())
            undecodable();
        // Decoder chatter (warnings about timestamps and the like) is not the app's to print.
        static const bool quiet = (ff().av_log_set_level(AV_LOG_ERROR), true);
        (void)quiet;
        constexpr int kIoBuffer = 64 * 1024;
        auto* ioBuffer = static_cast<unsigned char*>(ff().av_malloc(kIoBuffer));
        if (!ioBuffer)
            undecodable();
        if (fromMemory)
            io = ff().avio_alloc_context(ioBuffer, kIoBuffer, 0, &memory, readMemory, nullptr, seekMemory);
        else
            io = ff().avio_alloc_context(ioBuffer, kIoBuffer, 0, &file.fd, readDescriptor, nullptr, seekDescriptor);
        // Until a context exists the buffer belongs to this function; afterwards ~State frees it.
        if (!io) {
            ff().av_free(ioBuffer);
            undecodable();
        }
        format = ff().avformat_alloc_context();
        if (!format)
            undecodable();
        format->pb = io;
        // Tells avformat_close_input to leave `io` alone, since ~State frees it separately.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuseNestedOpen;
        // avformat_open_input takes the entries it recognises out of `options` and leaves the rest
        // for ~State to free.
        ff().av_dict_set(&options, "format_whitelist", kDemuxers, 0);
        ff().av_dict_set(&options, "codec_whitelist", kDecoders, 0);
        ff().av_dict_set(&options, "protocol_whitelist", "file", 0);

        // For the extension "wav" the name is "input.wav".
        const QByteArray probeName = "input." + extension.toLatin1();
        if (ff().avformat_open_input(&format, probeName.constData(), nullptr, &options) < 0) {
            format = nullptr; // freed by the failed open
            unsupported();
        }
        // An empty stream may leave its parameters incomplete; decoding then finds no frames.
        ff().avformat_find_stream_info(format, nullptr);

        const AVCodec* decoder = nullptr;
        streamIndex = ff().av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        // The decoder came from FFmpeg's own search, so its name is matched here before any
        // context is made for it. av_match_list returns 0 when nothing matches.
        if (streamIndex < 0 || !decoder || ff().av_match_list(decoder->name, kDecoders, ',') <= 0)
            unsupported();
        const AVCodecParameters* params = format->streams[streamIndex]->codecpar;
        codec = ff().avcodec_alloc_context3(decoder);
        if (!codec || ff().avcodec_parameters_to_context(codec, params) < 0)
            undecodable();
        AVDictionary* codecOptions = nullptr;
        ff().av_dict_set(&codecOptions, "codec_whitelist", kDecoders, 0);
        const int opened = ff().avcodec_open2(codec, decoder, &codecOptions);
        ff().av_dict_free(&codecOptions);
        if (opened < 0)
            undecodable();
        packet = ff().av_packet_alloc();
        frame = ff().av_frame_alloc();
        if (!packet || !frame)
            undecodable();

        info.channelCount = std::max(0, params->ch_layout.nb_channels);
        info.sampleRate = double(std::max(0, codec->sample_rate));
        // The duration counts units of the stream's time base: 2500 units of 1/1000 s at 48,000 Hz
        // are 120,000 frames. Without a duration or a rate, `frames` stays 0. It is an
        // announcement, not a count of decoded frames.
        if (const AVStream* stream = format->streams[streamIndex]; stream->duration > 0 && codec->sample_rate > 0)
            info.frames = std::max<int64_t>(
                0, ff().av_rescale_q(stream->duration, stream->time_base, AVRational{1, codec->sample_rate}));
    }
};

AudioFileReader::AudioFileReader(std::unique_ptr<State> state) : m_state(std::move(state)) {}
// Defaulted here because unique_ptr needs the complete State to destroy it. A moved-from reader
// holds no State and may only be assigned to or destroyed.
AudioFileReader::AudioFileReader(AudioFileReader&&) noexcept = default;
AudioFileReader& AudioFileReader::operator=(AudioFileReader&&) noexcept = default;
AudioFileReader::~AudioFileReader() = default;

AudioFileReader AudioFileReader::open(const QString& path) {
    auto state = std::make_unique<State>();
    struct stat st {};
    openRegular(path, state->file, st);
    // suffix() is the text after the last dot, so "loop.take2.flac" probes as "flac".
    state->open(QFileInfo(path).suffix(), false);
    return AudioFileReader(std::move(state));
}

AudioFileReader AudioFileReader::fromBytes(QByteArray bytes, const QString& extension) {
    auto state = std::make_unique<State>();
    // The bytes must be in place before open(), which already reads them through `memory`. file.fd
    // stays -1, and identity() takes that to mean memory.
    state->memory.bytes = std::move(bytes);
    state->open(extension, true);
    return AudioFileReader(std::move(state));
}

const AudioFileReader::Info& AudioFileReader::info() const { return m_state->info; }

namespace {

// Digests already taken, by what the kernel says of the file: the same device, inode, size and
// modification and change times (the change time moves with every write and cannot be set
// back) mean the same bytes, so playing a long file again does not read it all again.
struct IdentityKey {
    dev_t device;
    ino_t inode;
    off_t size;
    std::int64_t modified;
    std::int64_t changed;
    // Gives std::map its order, comparing the members in the sequence they are declared.
    auto operator<=>(const IdentityKey&) const = default;
};
// Guards `identities`. It is held for the lookup and for the insertion but not while hashing, so
// one long file does not hold up other threads.
std::mutex identityLock;
std::map<IdentityKey, AudioFileReader::Identity> identities;
constexpr std::size_t kIdentitiesKept = 256;

std::int64_t nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

} // namespace

AudioFileReader::Identity AudioFileReader::identity() const {
    const State& d = *m_state;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Identity identity;
    // Bytes in memory have no inode or times to form a key from, so they are hashed on each call.
    if (d.file.fd < 0) {
        hash.addData(d.memory.bytes);
        identity.byteCount = d.memory.bytes.size();
        identity.sha256 = QString::fromLatin1(hash.result().toHex());
        return identity;
    }
    struct stat st {};
    if (::fstat(d.file.fd, &st) != 0)
        throw AudioFileError(QStringLiteral("The audio file could not be read."));
    const IdentityKey key{st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    {
        std::lock_guard lock(identityLock);
        if (const auto found = identities.find(key); found != identities.end())
            return found->second;
    }
    // pread leaves the offset the demuxer reads from where it is.
    std::vector<char> block(std::size_t(1) << 20);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(d.file.fd, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw AudioFileError(QStringLiteral("The audio file could not be read."));
        if (got == 0)
            break;
        hash.addData(QByteArrayView(block.data(), qsizetype(got)));
        at += got;
    }
    // The number of bytes hashed, not st_size, so that size and digest describe the same data.
    identity.byteCount = std::int64_t(at);
    identity.sha256 = QString::fromLatin1(hash.result().toHex());
    std::lock_guard lock(identityLock);
    // At 256 entries the whole map is dropped, which costs no more than hashing those files again.
    // If another thread stored the same key meanwhile, emplace keeps its entry.
    if (identities.size() >= kIdentitiesKept)
        identities.clear();
    identities.emplace(key, identity);
    return identity;
}

SourceAudio AudioFileReader::read(std::int64_t skip, std::int64_t count, const std::function<void()>& checkpoint) {
    State& d = *m_state;
    // The demuxer has moved on after either kind of use and read() does not rewind, so a second
    // call could not start at frame 0.
    if (d.used || d.streaming)
        throw AudioFileError(QStringLiteral("The audio file could not be decoded."));
    d.used = true;
    skip = std::max<std::int64_t>(0, skip);
    count = std::max<std::int64_t>(0, count);

    int channelCount = d.info.channelCount;
    SourceAudio audio;
    audio.sampleRate = d.info.sampleRate;
    audio.channels.assign(size_t(channelCount), {});
    // Room for what the container announces (never more than asked for).
    if (const std::int64_t announced = std::min(d.info.frames - skip, count); announced > 0) {
        try {
            for (auto& channel : audio.channels)
                channel.reserve(size_t(announced));
        } catch (const std::bad_alloc&) {
            undecodable();
        }
    }
    std::int64_t decoded = 0; // frames the codec produced, skipped ones included
    std::int64_t kept = 0;
    std::int64_t nextCheckpoint = 0;
    // A count of 0 decodes nothing and returns the channels empty.
    bool done = count == 0;
    if (checkpoint)
        checkpoint(); // at frame 0

    // Takes frames until the decoder asks for another packet or has given its last. It has to run
    // after each packet sent, because feedPacket() does not keep one that the decoder refuses for
    // being full.
    auto drain = [&] {
        while (!done) {
            const int r = ff().avcodec_receive_frame(d.codec, d.frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            if (r < 0)
                undecodable();
            // The first frame settles what the container left open: the channel count if it was 0,
            // and the sample rate in any case.
            if (decoded == 0) {
                if (channelCount == 0) {
                    channelCount = d.frame->ch_layout.nb_channels;
                    if (channelCount < 1)
                        undecodable();
                    audio.channels.assign(size_t(channelCount), {});
                }
                audio.sampleRate = double(d.frame->sample_rate);
            }
            // The result has one rate and one channel count, so a change in mid-stream is an error
            // and not something to convert.
            if (d.frame->ch_layout.nb_channels != channelCount || d.frame->sample_rate != int(audio.sampleRate) ||
                d.frame->sample_rate <= 0)
                undecodable();
            const std::int64_t n = d.frame->nb_samples;
            // With skip 1500 and frames of 1024, the first gives from = 1024 and keep = 0; the
            // second gives from = 1500 - 1024 = 476 and keep = 548, if count allows.
            const std::int64_t from = std::clamp<std::int64_t>(skip - decoded, 0, n);
            const std::int64_t keep = std::min(n - from, count - kept);
            decoded += n;
            if (keep > 0) {
                try {
                    appendFrame(d.frame, channelCount, from, keep, audio.channels);
                } catch (const std::bad_alloc&) {
                    undecodable();
                }
                kept += keep;
            }
            ff().av_frame_unref(d.frame);
            if (kept >= count)
                done = true;
            // A loop, because one decoded frame can pass several marks: going from 0 to 100,000
            // kept frames makes three calls, for 32,768, 65,536 and 98,304.
            while (checkpoint && kept >= nextCheckpoint + 32768) {
                nextCheckpoint += 32768;
                checkpoint();
            }
        }
    };

    while (!done) {
        const int r = ff().av_read_frame(d.format, d.packet);
        if (r == AVERROR_EOF)
            break;
        if (r < 0)
            undecodable();
        if (d.feedPacket())
            drain();
    }
    // A null packet tells the decoder that no more input follows, which releases the frames it
    // holds back. There is no need for that once `count` is reached.
    if (!done && ff().avcodec_send_packet(d.codec, nullptr) >= 0)
        drain();
    return audio;
}

SourceAudio SourceAudio::read(const QString& path) {
    // Builds the State itself instead of calling AudioFileReader::open(), so that an empty file is
    // refused before it is probed.
    auto state = std::make_unique<AudioFileReader::State>();
    struct stat st {};
    openRegular(path, state->file, st);
    if (st.st_size == 0)
        kiterrors::invalid(kLengthMessage); // an empty file holds no frames
    state->open(QFileInfo(path).suffix(), false);
    // An unknown channel count of 0 passes here and is settled by the check on the decoded
    // channels below.
    if (state->info.channelCount > 2)
        kiterrors::invalid(kLengthMessage);
    AudioFileReader reader(std::move(state));
    // One frame past the limit tells a file that is too long.
    SourceAudio audio = reader.read(0, kMaxFrames + 1);
    // A file of exactly 30,000,000 frames passes. A longer one stops decoding at 30,000,001, which
    // is enough to refuse it.
    if (audio.channels.empty() || audio.channels.size() > 2 || audio.channels[0].empty() ||
        std::int64_t(audio.channels[0].size()) > kMaxFrames)
        kiterrors::invalid(kLengthMessage);
    return audio;
}

double SourceAudio::duration() const {
    if (channels.empty())
        return 0;
    return double(channels[0].size()) / sampleRate;
}

std::vector<float> SourceAudio::envelope() const {
    if (channels.empty())
        return {};
    std::vector<float> out(channels[0].size(), 0.0f);
    for (const auto& channel : channels) {
        // Channels may differ in length; a shorter one counts as silent past its end, and frames
        // beyond the first channel are ignored.
        const size_t n = std::min(out.size(), channel.size());
        for (size_t i = 0; i < n; ++i)
            out[i] = std::max(out[i], std::fabs(channel[i]));
    }
    return out;
}

namespace {

// A time in seconds as a frame index, truncated toward zero and clamped to lo … hi.
std::int64_t frameAt(double seconds, double rate, std::int64_t lo, std::int64_t hi, std::int64_t ifNaN) {
    const double x = std::trunc(seconds * rate);
    if (std::isnan(x))
        return std::clamp(ifNaN, lo, hi);
    // Compared as doubles before the cast, because converting a double outside the range of int64
    // is undefined. This also brings infinite times to a bound.
    if (x <= double(lo))
        return lo;
    if (x >= double(hi))
        return hi;
    return std::int64_t(x);
}

// max(1, ⌊seconds × rate⌋) capped at a quarter of the slice.
std::int64_t rampLength(double seconds, double rate, std::int64_t length) {
    const double x = std::floor(seconds * rate);
    // At 48 kHz, 0.002 s gives 96 frames, but a slice of 200 frames limits it to 50, and one of
    // fewer than 4 frames gives 0. The 1e15 keeps the cast in range.
    const std::int64_t ramp = (std::isfinite(x) && x > 1) ? std::int64_t(std::min(x, 1e15)) : 1;
    return std::min(ramp, length / 4);
}

} // namespace

SourceAudio SourceAudio::slice(double start, double end, bool fade) const {
    const std::int64_t frames = channels.empty() ? 0 : std::int64_t(channels[0].size());
    const std::int64_t startFrame = frameAt(start, sampleRate, 0, frames, 0);
    // The start is the lower bound, so an end before the start, or one that is not a number, gives
    // an empty slice and never a negative length.
    const std::int64_t endFrame = frameAt(end, sampleRate, startFrame, frames, startFrame);
    const std::int64_t length = endFrame - startFrame;
    if (channels.empty())
        return SourceAudio{{}, sampleRate};

    SourceAudio out{{}, sampleRate};
    out.channels.reserve(channels.size());
    for (const auto& channel : channels) {
        // Clamped to each channel's own length, since `frames` is only that of the first.
        const auto from = std::min<size_t>(size_t(startFrame), channel.size());
        const auto to = std::min<size_t>(size_t(endFrame), channel.size());
        out.channels.emplace_back(channel.begin() + std::ptrdiff_t(from), channel.begin() + std::ptrdiff_t(to));
    }
    if (fade && length > 1) {
        const std::int64_t fadeIn = rampLength(0.002, sampleRate, length);
        const std::int64_t fadeOut = rampLength(0.012, sampleRate, length);
        for (std::int64_t j = 0; j < length; ++j) {
            // With a ramp of 50 the gain is 0 at j = 0, 0.5 at j = 25 and 1 from j = 50 on. A ramp
            // of 0, for slices of 2 or 3 frames, still silences the first frame, and the fall does
            // the same to the last.
            const float rise = fadeIn == 0 ? (j == 0 ? 0.0f : 1.0f) : std::min(1.0f, float(j) / float(fadeIn));
            const float fall = fadeOut == 0 ? (j == length - 1 ? 0.0f : 1.0f)
                                            : std::min(1.0f, float(length - 1 - j) / float(fadeOut));
            // Each ramp covers at most a quarter of the slice, so the two never overlap and the
            // minimum picks whichever is active.
            const float gain = std::min(rise, fall);
            for (auto& channel : out.channels)
                if (size_t(j) < channel.size())
                    channel[size_t(j)] *= gain;
        }
    }
    return out;
}

SourceAudio::PcmBuffer SourceAudio::buffer() const {
    const QString invalid = QStringLiteral("Invalid audio buffer.");
    if (channels.empty() || channels.size() > 65535 || !std::isfinite(sampleRate) || sampleRate < 1 ||
        sampleRate > double(std::numeric_limits<std::uint32_t>::max()))
        kiterrors::invalid(invalid);
    const size_t frames = channels[0].size();
    const size_t count = channels.size();
    // A WAV data chunk must fit its 32-bit size field.
    if (frames > (std::numeric_limits<std::uint32_t>::max() - 36) / 4 / count)
        kiterrors::invalid(invalid);
    PcmBuffer pcm;
    pcm.channelCount = int(count);
    pcm.sampleRate = sampleRate;
    pcm.frameLength = std::int64_t(frames);
    try {
        // The zeros remain as silence where a channel is shorter than the first.
        pcm.samples.assign(frames * count, 0.0f);
    } catch (const std::bad_alloc&) {
        kiterrors::invalid(invalid);
    }
    for (size_t c = 0; c < count; ++c) {
        const auto& channel = channels[c];
        const size_t n = std::min(frames, channel.size());
        // Frame 3 of channel 1 in stereo lands at 3 * 2 + 1 = 7.
        for (size_t i = 0; i < n; ++i)
            pcm.samples[i * count + c] = channel[i];
    }
    return pcm;
}

namespace {

// Writes the lowest byte first whatever the host's byte order, as RIFF requires: 16 becomes 10 00
// 00 00 in hexadecimal.
void putU32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void putU16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray SourceAudio::wav() const {
    const PcmBuffer pcm = buffer();
    // The header holds whole hertz, so a fractional rate is rounded: 44100.4 is written as 44100.
    const auto rate64 = std::uint64_t(std::llround(pcm.sampleRate));
    // Byte rate and block alignment must fit their header fields.
    if (rate64 * std::uint64_t(pcm.channelCount) * 4 > std::numeric_limits<std::uint32_t>::max() ||
        pcm.channelCount * 4 > 0xFFFF)
        kiterrors::invalid(QStringLiteral("Invalid audio buffer."));
    const auto channelsOut = std::uint16_t(pcm.channelCount);
    const auto rate = std::uint32_t(rate64);
    const auto dataBytes = std::uint32_t(pcm.samples.size() * 4);
    QByteArray out;
    out.reserve(qsizetype(44 + dataBytes));
    out.append("RIFF", 4);
    // Counts everything after the first 8 bytes: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data chunk's header, then the data. One stereo frame has 8 data bytes, which gives 44 here
    // and a file of 52 bytes.
    putU32(out, 36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    putU32(out, 16);
    putU16(out, 3); // IEEE float
    putU16(out, channelsOut);
    putU32(out, rate);
    putU32(out, rate * channelsOut * 4);
    putU16(out, std::uint16_t(channelsOut * 4));
    putU16(out, 32);
    out.append("data", 4);
    putU32(out, dataBytes);
    for (float s : pcm.samples) {
        std::uint32_t bits;
        // Copies the bit pattern, so the samples are written exactly as they are, with no scaling
        // or clamping.
        std::memcpy(&bits, &s, 4);
        putU32(out, bits);
    }
    return out;
}

} // namespace batterlo

namespace batterlo {

bool AudioFileReader::State::decodeNext(std::optional<std::int64_t>* at) {
    State& d = *this;
    // Stays true until clearPending(), so calls after the end do not touch the decoder again.
    if (d.ended)
        return false;
    for (;;) {
        const int r = ff().avcodec_receive_frame(d.codec, d.frame);
        if (r == 0) {
            const int channels = d.info.channelCount > 0 ? d.info.channelCount : d.frame->ch_layout.nb_channels;
            if (d.frame->ch_layout.nb_channels != channels || channels < 1 ||
                (d.info.sampleRate > 0 && d.frame->sample_rate != int(d.info.sampleRate)))
                undecodable();
            if (at) {
                const AVStream* stream = d.format->streams[d.streamIndex];
                const std::int64_t pts = d.frame->best_effort_timestamp;
                if (pts != AV_NOPTS_VALUE && d.frame->sample_rate > 0) {
                    // Time stamps need not start at 0, so the stream's start is taken off first:
                    // with a time base of 1/48000, a stamp of 5120 and a start of 1024 give frame
                    // 4096. Without a stamp `at` is left as it was.
                    const std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
                    *at = ff().av_rescale_q(pts - first, stream->time_base, AVRational{1, d.frame->sample_rate});
                }
            }
            // Replaces what was pending, so callers come here only when that is used up or has
            // been cleared. A decoded frame may be empty, which is why they test `pending` again
            // afterwards.
            d.pending.assign(size_t(channels), {});
            d.pendingAt = 0;
            try {
                appendFrame(d.frame, channels, 0, d.frame->nb_samples, d.pending);
            } catch (const std::bad_alloc&) {
                undecodable();
            }
            ff().av_frame_unref(d.frame);
            return true;
        }
        if (r == AVERROR_EOF) {
            d.ended = true;
            return false;
        }
        if (r != AVERROR(EAGAIN))
            undecodable();
        if (d.flushed) {
            d.ended = true;
            return false;
        }
        const int read = ff().av_read_frame(d.format, d.packet);
        if (read == AVERROR_EOF) {
            d.flushed = true;
            if (ff().avcodec_send_packet(d.codec, nullptr) < 0)
                undecodable();
            // Goes back to the decoder for the frames it held back before the end is reported.
            continue;
        }
        if (read < 0)
            undecodable();
        d.feedPacket();
    }
}

bool AudioFileReader::State::feedPacket() {
    const bool ours = packet->stream_index == streamIndex;
    const int sent = ours ? ff().avcodec_send_packet(codec, packet) : 0;
    // Released whether it was ours or not, because the next av_read_frame reuses the same packet.
    ff().av_packet_unref(packet);
    // EAGAIN means the decoder is full, and the packet is gone by now. Callers must therefore
    // receive frames until the decoder asks for input before they feed it.
    if (sent < 0 && sent != AVERROR(EAGAIN))
        undecodable();
    return ours;
}

void AudioFileReader::State::skipFrames(std::int64_t frames) {
    State& d = *this;
    while (frames > 0) {
        if (d.pending.empty() || d.pendingAt >= d.pending[0].size()) {
            // Past the end of the data the position stays at the last frame reached, and
            // readFrames() then gives 0.
            if (!decodeNext())
                return;
            continue;
        }
        const auto n = std::min<std::int64_t>(frames, std::int64_t(d.pending[0].size() - d.pendingAt));
        d.pendingAt += size_t(n);
        d.position += n;
        frames -= n;
    }
}

void AudioFileReader::State::clearPending() {
    pending.clear();
    pendingAt = 0;
    // Both end marks are cleared as well, so that a stream read to its end can be read again after
    // a seek.
    flushed = false;
    ended = false;
}

void AudioFileReader::State::rewind() {
    State& d = *this;
    const AVStream* stream = d.format->streams[d.streamIndex];
    const std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // The start is both the target and the upper bound, so the demuxer may not land after it.
    if (ff().avformat_seek_file(d.format, d.streamIndex, INT64_MIN, first, first, AVSEEK_FLAG_BACKWARD) < 0)
        undecodable();
    // Comes after the seek and before the next packet; otherwise frames from the old place would
    // come out first.
    ff().avcodec_flush_buffers(d.codec);
    d.clearPending();
    d.position = 0;
}

std::int64_t AudioFileReader::readFrames(float* const* out, std::int64_t count) {
    State& d = *m_state;
    if (d.used)
        undecodable();
    // Stays set for good, so that read() refuses this reader from now on.
    d.streaming = true;
    std::int64_t given = 0;
    while (given < count) {
        if (d.pending.empty() || d.pendingAt >= d.pending[0].size()) {
            if (!d.decodeNext())
                break;
            continue;
        }
        const auto n = std::min<std::int64_t>(count - given, std::int64_t(d.pending[0].size() - d.pendingAt));
        // Each out[c] needs room for `count` floats, and there must be a pointer for each decoded
        // channel. With 1024 frames pending and 1500 asked for, the second round writes 476 frames
        // from index 1024 on, if the next decoded frame is that long.
        for (size_t c = 0; c < d.pending.size(); ++c)
            std::copy_n(d.pending[c].begin() + std::ptrdiff_t(d.pendingAt), n, out[c] + given);
        d.pendingAt += size_t(n);
        d.position += n;
        given += n;
    }
    return given;
}

void AudioFileReader::seek(std::int64_t frame) {
    State& d = *m_state;
    if (d.used)
        undecodable();
    d.streaming = true;
    frame = std::max<std::int64_t>(0, frame);
    if (frame == d.position)
        return;
    // A short way ahead is quicker decoded than sought.
    const auto near = std::int64_t(std::max(d.info.sampleRate, 8000.0));
    if (frame > d.position && frame - d.position <= near) {
        d.skipFrames(frame - d.position);
        return;
    }
    const AVStream* stream = d.format->streams[d.streamIndex];
    const int rate = d.info.sampleRate > 0 ? int(d.info.sampleRate) : 0;
    bool placed = false;
    if (rate > 0) {
        const std::int64_t first = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
        // Frame 96,000 at 48 kHz is 2000 units of 1/1000 s; with a stream start of 25 the target
        // is 2025.
        const std::int64_t target = first + ff().av_rescale_q(frame, AVRational{1, rate}, stream->time_base);
        if (ff().avformat_seek_file(d.format, d.streamIndex, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD) >= 0) {
            ff().avcodec_flush_buffers(d.codec);
            d.clearPending();
            // The first decoded frame tells where the container put us; without a time stamp,
            // or past the target, decode from the start instead.
            std::optional<std::int64_t> at;
            // Landing before the target is fine, as the rest can be skipped, but a position after
            // it cannot be undone by decoding on.
            if (d.decodeNext(&at) && at && *at <= frame) {
                d.position = *at;
                placed = true;
            }
        }
    }
    if (!placed)
        d.rewind();
    // Closes the gap frame by frame: placed at 95,232 for a target of 96,000, it drops 768 frames.
    // After a rewind it decodes everything from frame 0 up to the target.
    d.skipFrames(frame - d.position);
}

} // namespace batterlo
