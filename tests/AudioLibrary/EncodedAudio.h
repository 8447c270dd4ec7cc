/*
 * Turns generated samples into real audio files for the decoder tests. Samples are held as one
 * float vector per channel; write() cuts them into frames, stores each value with putSample() in
 * the encoder's own format and passes the packets on to the muxer. floatWav() goes around FFmpeg
 * and lays out the bytes by hand, so that a header can promise more than the data holds. FFmpeg
 * errors become exceptions through check(), which fail the calling test.
 */
#pragma once

// Audio files of every kind the library imports, made in the test with FFmpeg's own
// encoders and muxers, so no fixture depends on a tool or file found on the machine.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace encodedaudio {

// The muxer and encoder are FFmpeg's registered names, looked up when write() runs, so an FFmpeg
// built without one of them makes write() throw.
struct Kind {
    const char* name;      // for messages
    const char* muxer;
    const char* encoder;
    const char* extension;
    // Lossy kinds are given a bit rate in write(), and tests expect an exact frame count from
    // lossless kinds only.
    bool lossless;
};

inline const std::vector<Kind>& kinds() {
    // Built on the first call and kept until the program ends, so the references handed out by
    // kind() stay valid. The extensions are distinct, which makes them usable as keys.
    static const std::vector<Kind> all{
        {"WAV", "wav", "pcm_s16le", "wav", true},     {"AIFF", "aiff", "pcm_s16be", "aiff", true},
        {"FLAC", "flac", "flac", "flac", true},       {"MP3", "mp3", "libmp3lame", "mp3", false},
        {"M4A/AAC", "ipod", "aac", "m4a", false},     {"Ogg Vorbis", "ogg", "libvorbis", "ogg", false},
        {"CAF", "caf", "pcm_s16le", "caf", true},
    };
    return all;
}

inline const Kind& kind(const char* extension) {
    for (const Kind& k : kinds())
        if (QByteArray(k.extension) == extension)
            return k;
    throw std::runtime_error("no such kind");
}

using Channels = std::vector<std::vector<float>>;

// A stereo sine of `seconds` at `rate`: the left channel at `amplitude`, the right at
// `amplitude * rightGain`.
inline Channels stereoTone(int rate, double seconds, double hz, float amplitude, float rightGain) {
    // The conversion cuts off a partial frame: 0.00019 seconds at 8000 Hz is 1.52 frames and gives
    // 1.
    const auto frames = size_t(seconds * rate);
    Channels audio(2, std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i) {
        audio[0][i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
        audio[1][i] = audio[0][i] * rightGain;
    }
    return audio;
}

// `frames` frames: silence for the first half, then a 440 Hz sine at `level` (stereo: the
// right channel at half that level).
inline Channels halfSilentTone(int channels, int rate, long frames, float level = 0.5f) {
    Channels out(size_t(channels), std::vector<float>(size_t(frames), 0.0f));
    for (long i = frames / 2; i < frames; ++i) {
        const float v = level * float(std::sin(2 * M_PI * 440.0 * double(i) / rate));
        out[0][size_t(i)] = v;
        // Mono has no second vector to write to. With three channels the third stays silent.
        if (channels > 1)
            out[1][size_t(i)] = v * 0.5f;
    }
    return out;
}

// FFmpeg reports failure as a negative number; zero and positive results pass.
inline void check(int r, const char* what) {
    if (r < 0)
        throw std::runtime_error(what);
}

inline void putSample(AVFrame* frame, AVSampleFormat format, int channels, int c, int i, float v) {
    // Scaling an unclamped value would leave the integer range: 1.5 would become about 49150,
    // beyond the 32767 of a 16-bit sample.
    v = std::clamp(v, -1.0f, 1.0f);
    const bool planar = av_sample_fmt_is_planar(format);
    uint8_t* plane = frame->extended_data[planar ? c : 0];
    // Planar formats have one plane per channel, indexed by frame. Packed formats interleave in a
    // single plane: in stereo, frame 3 of the right channel is at 3 * 2 + 1 = 7.
    const int k = planar ? i : i * channels + c;
    // Mapping to the packed name first lets one case serve both layouts, since the plane and index
    // are already chosen.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<int16_t*>(plane)[k] = int16_t(std::lrint(v * 32767.0f));
        break;
    case AV_SAMPLE_FMT_S32:
        // Computed in double because float cannot hold 2147483647; it would round up to 2147483648
        // and a full-scale sample would overflow.
        reinterpret_cast<int32_t*>(plane)[k] = int32_t(std::lrint(double(v) * 2147483647.0));
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(plane)[k] = v;
        break;
    default:
        throw std::runtime_error("sample format");
    }
}

// Encodes the channels into a file of the kind at `path`.
inline void write(const Kind& kind, const QString& path, const Channels& audio, int rate) {
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* fmt = nullptr;
    check(avformat_alloc_output_context2(&fmt, nullptr, kind.muxer, file.constData()), "muxer");
    const AVCodec* codec = avcodec_find_encoder_by_name(kind.encoder);
    if (!codec)
        throw std::runtime_error("encoder");
    AVStream* stream = avformat_new_stream(fmt, nullptr);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    const int channels = int(audio.size());
    c->sample_rate = rate;
    av_channel_layout_default(&c->ch_layout, channels);
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    // Takes the first listed format that is planar float or 16-bit, both of which putSample() can
    // write. If neither is listed, the encoder's first format stays.
    for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16) {
            c->sample_fmt = *f;
            break;
        }
    if (!kind.lossless)
        c->bit_rate = 128000;
    // One tick is one sample, so the frame offset can serve directly as the timestamp below.
    c->time_base = AVRational{1, rate};
    // Some containers keep the codec's setup data in the file header instead of the packets. The
    // encoder has to know this before it is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(c, codec, nullptr), "open encoder");
    // Copied after opening, when the encoder has filled in its setup data and frame size.
    check(avcodec_parameters_from_context(stream->codecpar, c), "parameters");
    stream->time_base = c->time_base;
    check(avio_open(&fmt->pb, file.constData(), AVIO_FLAG_WRITE), "open file");
    check(avformat_write_header(fmt, nullptr), "header");

    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        for (;;) {
            const int r = avcodec_receive_packet(c, packet);
            // Neither result is a failure: the encoder wants more input, or it has been flushed
            // and is empty.
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return;
            check(r, "encode");
            // Writing the header may have changed the stream's time base, so it can differ from
            // the encoder's.
            av_packet_rescale_ts(packet, c->time_base, stream->time_base);
            packet->stream_index = stream->index;
            check(av_interleaved_write_frame(fmt, packet), "write");
        }
    };
    const bool variable = codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
    const bool smallLast = codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
    // Encoders with a fixed frame size get exactly that size; those that take any length get 1024.
    const int frameSize = c->frame_size > 0 && !variable ? c->frame_size : 1024;
    const long total = audio.empty() ? 0 : long(audio[0].size());
    for (long at = 0; at < total; at += frameSize) {
        const int n = int(std::min<long>(frameSize, total - at));
        AVFrame* frame = av_frame_alloc();
        // An encoder that accepts no short last frame gets a full one, padded with silence. With
        // 1152 per frame, 44100 samples leave 324 at the end and 828 zeros are added.
        frame->nb_samples = (n < frameSize && !smallLast && !variable) ? frameSize : n;
        frame->format = c->sample_fmt;
        frame->sample_rate = rate;
        av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
        check(av_frame_get_buffer(frame, 0), "frame");
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < frame->nb_samples; ++i)
                putSample(frame, c->sample_fmt, channels, ch, i, i < n ? audio[size_t(ch)][size_t(at + i)] : 0.0f);
        frame->pts = at;
        check(avcodec_send_frame(c, frame), "send");
        av_frame_free(&frame);
        drain();
    }
    // A null frame tells the encoder that the input is over. The drain that follows collects the
    // packets it held back; without it the end of the audio would be lost.
    check(avcodec_send_frame(c, nullptr), "flush");
    drain();
    // Has to come while the file is still open, since muxers may go back and fill in sizes.
    check(av_write_trailer(fmt), "trailer");
    av_packet_free(&packet);
    avcodec_free_context(&c);
    avio_closep(&fmt->pb);
    avformat_free_context(fmt);
}

// A RIFF/WAVE header of 32-bit float samples declaring `frames` frames, then the samples
// given (interleaved), which may be fewer than declared or not finite.
inline QByteArray floatWav(int channels, int rate, long declaredFrames, const std::vector<float>& interleaved) {
    QByteArray out;
    // Copies the number as it lies in memory, which gives WAV's byte order on little-endian
    // machines.
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    // Comes from the declared count, not from the samples passed in: 100 stereo frames announce
    // 800 bytes even if none follow.
    const uint32_t data = uint32_t(declaredFrames * channels * 4);
    out.append("RIFF");
    // Counts what follows this field besides the samples: 4 bytes of WAVE, 24 of the format chunk
    // and 8 of the data chunk's heading.
    u32(36 + data);
    out.append("WAVEfmt ");
    u32(16);
    u16(3);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 4));
    u16(uint16_t(channels * 4));
    u16(32);
    out.append("data");
    u32(data);
    out.append(reinterpret_cast<const char*>(interleaved.data()), qsizetype(interleaved.size() * 4));
    return out;
}

} // namespace encodedaudio
