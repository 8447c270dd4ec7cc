#include "BatterloCore/Audio/AudioFile.h"

#include "BatterloCore/Audio/internal/KitErrors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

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
#include <new>

namespace batterlo {

namespace {

constexpr std::int64_t kMaxFrames = 30'000'000;
const QString kLengthMessage = QStringLiteral("Use a mono or stereo recording of up to about ten minutes at 48 kHz.");

// Only these containers and codecs are ever used on outside files; nothing is opened
// beyond the descriptor we hand over (no playlists, no nested URLs, no other protocols).
constexpr const char* kDemuxers = "wav,aiff,caf,flac,mp3,mp4,m4a,ogg";
constexpr const char* kDecoders =
    "pcm_u8,pcm_s8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s24be,pcm_s32le,pcm_s32be,"
    "pcm_f32le,pcm_f32be,pcm_f64le,pcm_f64be,pcm_alaw,pcm_mulaw,"
    "flac,mp3float,mp3,aac,alac,vorbis,opus";

[[noreturn]] void unsupported() {
    throw AudioFileError(QStringLiteral("The audio file's format is not supported."));
}

[[noreturn]] void undecodable() {
    throw AudioFileError(QStringLiteral("The audio file could not be decoded."));
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

int readPacket(void* opaque, uint8_t* buf, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, buf, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekPacket(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return AVERROR(errno);
        return st.st_size;
    }
    const off_t pos = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(errno) : int64_t(pos);
}

int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

struct Demuxer {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVDictionary* options = nullptr;

    ~Demuxer() {
        av_dict_free(&options);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format)
            avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

// One decoded frame of any sample format, appended to float channels.
void appendFrame(const AVFrame* frame, int channelCount, std::vector<std::vector<float>>& out) {
    const int n = frame->nb_samples;
    const auto format = AVSampleFormat(frame->format);
    const bool planar = av_sample_fmt_is_planar(format);
    const auto base = av_get_packed_sample_fmt(format);
    for (int c = 0; c < channelCount; ++c) {
        auto& channel = out[size_t(c)];
        const size_t start = channel.size();
        channel.resize(start + size_t(n));
        const uint8_t* plane = planar ? frame->extended_data[c] : frame->extended_data[0];
        const int stride = planar ? 1 : channelCount;
        const int offset = planar ? 0 : c;
        for (int i = 0; i < n; ++i) {
            const int k = i * stride + offset;
            float v = 0;
            switch (base) {
            case AV_SAMPLE_FMT_U8:
                v = float((int(plane[k]) - 128) / 128.0);
                break;
            case AV_SAMPLE_FMT_S16:
                v = float(reinterpret_cast<const int16_t*>(plane)[k] / 32768.0);
                break;
            case AV_SAMPLE_FMT_S32:
                v = float(reinterpret_cast<const int32_t*>(plane)[k] / 2147483648.0);
                break;
            case AV_SAMPLE_FMT_S64:
                v = float(double(reinterpret_cast<const int64_t*>(plane)[k]) / 9223372036854775808.0);
                break;
            case AV_SAMPLE_FMT_FLT:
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

} // namespace

SourceAudio SourceAudio::read(const QString& path) {
    Descriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        throw AudioFileError(QStringLiteral("The audio file could not be opened."));
    if (st.st_size == 0)
        kiterrors::invalid(kLengthMessage); // an empty file holds no frames

    Demuxer d;
    constexpr int kIoBuffer = 64 * 1024;
    auto* ioBuffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    if (!ioBuffer)
        kiterrors::invalid(kLengthMessage);
    d.io = avio_alloc_context(ioBuffer, kIoBuffer, 0, &file.fd, readPacket, nullptr, seekPacket);
    if (!d.io) {
        av_free(ioBuffer);
        kiterrors::invalid(kLengthMessage);
    }
    d.format = avformat_alloc_context();
    if (!d.format)
        kiterrors::invalid(kLengthMessage);
    d.format->pb = d.io;
    d.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d.format->io_open = refuseNestedOpen;
    av_dict_set(&d.options, "format_whitelist", kDemuxers, 0);
    av_dict_set(&d.options, "codec_whitelist", kDecoders, 0);
    av_dict_set(&d.options, "protocol_whitelist", "file", 0);

    // The name only steers probing by extension; it is never opened.
    const QString suffix = QFileInfo(path).suffix();
    const QByteArray probeName = "input." + suffix.toLatin1();
    if (avformat_open_input(&d.format, probeName.constData(), nullptr, &d.options) < 0) {
        d.format = nullptr; // freed by the failed open
        unsupported();
    }
    // An empty stream may leave its parameters incomplete; decoding then finds no frames.
    avformat_find_stream_info(d.format, nullptr);

    const AVCodec* decoder = nullptr;
    const int streamIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex < 0 || !decoder || av_match_list(decoder->name, kDecoders, ',') <= 0)
        unsupported();
    const AVCodecParameters* params = d.format->streams[streamIndex]->codecpar;
    // 0 means not yet known: the first decoded frame tells.
    int channelCount = params->ch_layout.nb_channels;
    if (channelCount < 0 || channelCount > 2)
        kiterrors::invalid(kLengthMessage);

    d.codec = avcodec_alloc_context3(decoder);
    if (!d.codec || avcodec_parameters_to_context(d.codec, params) < 0)
        undecodable();
    AVDictionary* codecOptions = nullptr;
    av_dict_set(&codecOptions, "codec_whitelist", kDecoders, 0);
    const int opened = avcodec_open2(d.codec, decoder, &codecOptions);
    av_dict_free(&codecOptions);
    if (opened < 0)
        undecodable();

    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.packet || !d.frame)
        kiterrors::invalid(kLengthMessage);

    SourceAudio audio;
    audio.sampleRate = double(d.codec->sample_rate);
    audio.channels.assign(size_t(channelCount), {});
    // Room for the length the container announces (never more than the limit allows).
    if (const AVStream* stream = d.format->streams[streamIndex]; stream->duration > 0 && d.codec->sample_rate > 0) {
        const int64_t announced =
            av_rescale_q(stream->duration, stream->time_base, AVRational{1, d.codec->sample_rate});
        if (announced > 0) {
            try {
                for (auto& channel : audio.channels)
                    channel.reserve(size_t(std::min<int64_t>(announced, kMaxFrames)));
            } catch (const std::bad_alloc&) {
                kiterrors::invalid(kLengthMessage);
            }
        }
    }
    std::int64_t frames = 0;

    auto drain = [&] {
        for (;;) {
            const int r = avcodec_receive_frame(d.codec, d.frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            if (r < 0)
                undecodable();
            if (frames == 0 && channelCount == 0) {
                channelCount = d.frame->ch_layout.nb_channels;
                if (channelCount < 1 || channelCount > 2)
                    kiterrors::invalid(kLengthMessage);
                audio.channels.assign(size_t(channelCount), {});
            }
            if (frames == 0)
                audio.sampleRate = double(d.frame->sample_rate);
            if (d.frame->ch_layout.nb_channels != channelCount || d.frame->sample_rate != int(audio.sampleRate) ||
                d.frame->sample_rate <= 0)
                undecodable();
            frames += d.frame->nb_samples;
            if (frames > kMaxFrames)
                kiterrors::invalid(kLengthMessage);
            try {
                appendFrame(d.frame, channelCount, audio.channels);
            } catch (const std::bad_alloc&) {
                kiterrors::invalid(kLengthMessage);
            }
            av_frame_unref(d.frame);
        }
    };

    for (;;) {
        const int r = av_read_frame(d.format, d.packet);
        if (r == AVERROR_EOF)
            break;
        if (r < 0)
            undecodable();
        if (d.packet->stream_index == streamIndex) {
            const int sent = avcodec_send_packet(d.codec, d.packet);
            av_packet_unref(d.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN))
                undecodable();
            drain();
        } else {
            av_packet_unref(d.packet);
        }
    }
    if (avcodec_send_packet(d.codec, nullptr) >= 0)
        drain();

    if (frames < 1)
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
    if (x <= double(lo))
        return lo;
    if (x >= double(hi))
        return hi;
    return std::int64_t(x);
}

// max(1, ⌊seconds × rate⌋) capped at a quarter of the slice.
std::int64_t rampLength(double seconds, double rate, std::int64_t length) {
    const double x = std::floor(seconds * rate);
    const std::int64_t ramp = (std::isfinite(x) && x > 1) ? std::int64_t(std::min(x, 1e15)) : 1;
    return std::min(ramp, length / 4);
}

} // namespace

SourceAudio SourceAudio::slice(double start, double end, bool fade) const {
    const std::int64_t frames = channels.empty() ? 0 : std::int64_t(channels[0].size());
    const std::int64_t startFrame = frameAt(start, sampleRate, 0, frames, 0);
    const std::int64_t endFrame = frameAt(end, sampleRate, startFrame, frames, startFrame);
    const std::int64_t length = endFrame - startFrame;
    if (channels.empty())
        return SourceAudio{{}, sampleRate};

    SourceAudio out{{}, sampleRate};
    out.channels.reserve(channels.size());
    for (const auto& channel : channels) {
        const auto from = std::min<size_t>(size_t(startFrame), channel.size());
        const auto to = std::min<size_t>(size_t(endFrame), channel.size());
        out.channels.emplace_back(channel.begin() + std::ptrdiff_t(from), channel.begin() + std::ptrdiff_t(to));
    }
    if (fade && length > 1) {
        const std::int64_t fadeIn = rampLength(0.002, sampleRate, length);
        const std::int64_t fadeOut = rampLength(0.012, sampleRate, length);
        for (std::int64_t j = 0; j < length; ++j) {
            const float rise = fadeIn == 0 ? (j == 0 ? 0.0f : 1.0f) : std::min(1.0f, float(j) / float(fadeIn));
            const float fall = fadeOut == 0 ? (j == length - 1 ? 0.0f : 1.0f)
                                            : std::min(1.0f, float(length - 1 - j) / float(fadeOut));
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
        pcm.samples.assign(frames * count, 0.0f);
    } catch (const std::bad_alloc&) {
        kiterrors::invalid(invalid);
    }
    for (size_t c = 0; c < count; ++c) {
        const auto& channel = channels[c];
        const size_t n = std::min(frames, channel.size());
        for (size_t i = 0; i < n; ++i)
            pcm.samples[i * count + c] = channel[i];
    }
    return pcm;
}

namespace {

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
        std::memcpy(&bits, &s, 4);
        putU32(out, bits);
    }
    return out;
}

} // namespace batterlo
