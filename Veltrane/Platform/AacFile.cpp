/*
 * Encodes a mono or stereo recording as AAC in an MPEG-4 file, and recognises such containers by
 * their first bytes. encodeAacFile reads blocks of samples, sends them to the encoder, and
 * drainPackets passes the finished packets to the muxer, which writes through writeOut and
 * seekOut. The output grows in a temporary file that is renamed to the destination only when
 * complete. Encoding owns all resources, so an exception at any step frees them and removes the
 * temporary.
 */
#include "Veltrane/Platform/AacFile.h"

#include "BatterloCore/Audio/AudioFile.h"
#include "Common/Ffmpeg.h"
#include "Common/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Dereferences without a check, so api() must have been tested first, as encodeAacFile and the
// destructor of Encoding do.
const common::ffmpeg::Api& ff() { return *common::ffmpeg::api(); }

[[noreturn]] void fail(const QString& why) {
    throw AacFileError(QStringLiteral("The lesson audio could not be stored as AAC: ") + why);
}

// The output goes to a descriptor of our own; the muxer seeks back to fill in sizes.
int writeOut(void* opaque, uint8_t* bytes, int size) {
    const int fd = *static_cast<int*>(opaque);
    // write may take fewer bytes than asked: if it takes 40000 of 65536, the next round sends the
    // remaining 25536. An interrupted call is repeated, and other errors go back as FFmpeg's
    // negative codes.
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, std::size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        done += int(n);
    }
    return size;
}

int64_t seekOut(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    // A question for the file's size, not a seek; the position must stay where it is.
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is FFmpeg's own flag and must be removed, because lseek does not know it.
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Everything FFmpeg hands out, freed however the encoding ends.
struct Encoding {
    int fd = -1;
    QString temp;
    // Set once the rename has succeeded; until then the destructor deletes the temporary.
    bool placed = false;
    AVCodecContext* codec = nullptr;
    AVFormatContext* output = nullptr;
    AVIOContext* io = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    ~Encoding() {
        if (common::ffmpeg::api()) {
            ff().av_frame_free(&frame);
            ff().av_packet_free(&packet);
            ff().avcodec_free_context(&codec);
            if (output)
                ff().avformat_free_context(output);
            if (io) {
                // Freed through the context, since FFmpeg may have replaced the buffer it was
                // given, and avio_context_free does not free it.
                ff().av_freep(&io->buffer);
                ff().avio_context_free(&io);
            }
        }
        if (fd >= 0)
            ::close(fd);
        if (!placed && !temp.isEmpty())
            ::unlink(QFile::encodeName(temp).constData());
    }

    // Every packet the encoder has ready goes to the file.
    void drainPackets(AVStream* stream) {
        // EAGAIN means the encoder wants more samples, and end of file means it has been flushed;
        // both end the loop normally.
        while (true) {
            const int got = ff().avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0)
                fail(QStringLiteral("the encoder stopped."));
            // Packet times count in the encoder's units, while the muxer may have chosen another
            // time base for the stream when it wrote the header.
            ff().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, so the same one can
            // receive again.
            if (ff().av_interleaved_write_frame(output, packet) < 0)
                fail(QStringLiteral("the file could not be written."));
        }
    }
};

} // namespace

bool isMpeg4Audio(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An MPEG-4 file opens with a four-byte box size followed by the type "ftyp". Only this
    // container mark is tested, not the codec inside; a file shorter than 8 bytes answers false.
    const QByteArray head = file.read(8);
    return head.size() == 8 && head.mid(4, 4) == "ftyp";
}

void encodeAacFile(const QString& source, const QString& destination, int bitRate) {
    if (!common::ffmpeg::api())
        fail(common::ffmpeg::unavailableReason());
    // The lambda turns the reader's exceptions into AacFileError, so callers meet one error type.
    // It needs no return after the catch because fail never returns.
    batterlo::AudioFileReader reader = [&] {
        try {
            return batterlo::AudioFileReader::open(source);
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
    }();
    const int channels = reader.info().channelCount;
    const int rate = int(reader.info().sampleRate);
    if (channels < 1 || channels > 2 || rate < 8000 || rate > 96000)
        fail(QStringLiteral("the recording's format is not one the encoder takes."));

    // Declared before the first FFmpeg allocation, so every later fail releases what exists by
    // then.
    Encoding e;
    const AVCodec* aac = ff().avcodec_find_encoder_by_name("aac");
    if (!aac)
        fail(QStringLiteral("this FFmpeg has no AAC encoder."));
    if (ff().avformat_alloc_output_context2(&e.output, nullptr, "ipod", nullptr) < 0 || !e.output)
        fail(QStringLiteral("this FFmpeg cannot write MPEG-4 audio files."));
    e.codec = ff().avcodec_alloc_context3(aac);
    if (!e.codec)
        fail(QStringLiteral("out of memory."));
    // Planar floats: one array per channel, the same layout as the planes that the reader fills.
    e.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.codec->sample_rate = rate;
    ff().av_channel_layout_default(&e.codec->ch_layout, channels);
    e.codec->bit_rate = bitRate;
    // One tick is one sample, which lets pts below simply count samples.
    e.codec->time_base = AVRational{1, rate};
    // The container keeps the encoder's setup data in its header, and the encoder must know this
    // before it is opened.
    if (e.output->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (ff().avcodec_open2(e.codec, aac, nullptr) < 0)
        fail(QStringLiteral("the encoder did not open."));

    // The temporary has the name writeAtomically's leftovers have, so start-up clean-ups
    // know it.
    const QFileInfo target(destination);
    // Placed in the destination's own directory, so the rename stays within one file system and
    // replaces the file in a single step.
    e.temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    // O_EXCL refuses an existing name. Mode 0600 stays with the file after the rename, so the
    // result is readable by its owner only.
    e.fd = ::open(QFile::encodeName(e.temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (e.fd < 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    constexpr int kBuffer = 64 * 1024;
    auto* buffer = static_cast<unsigned char*>(ff().av_malloc(kBuffer));
    if (!buffer)
        fail(QStringLiteral("out of memory."));
    e.io = ff().avio_alloc_context(buffer, kBuffer, 1, &e.fd, nullptr, writeOut, seekOut);
    if (!e.io) {
        // No context owns the buffer yet, so the destructor would not free it.
        ff().av_free(buffer);
        fail(QStringLiteral("out of memory."));
    }
    e.output->pb = e.io;
    // Tells FFmpeg that the I/O context belongs to the caller.
    e.output->flags |= AVFMT_FLAG_CUSTOM_IO;

    AVStream* stream = ff().avformat_new_stream(e.output, nullptr);
    if (!stream || ff().avcodec_parameters_from_context(stream->codecpar, e.codec) < 0)
        fail(QStringLiteral("out of memory."));
    stream->time_base = e.codec->time_base;
    if (ff().avformat_write_header(e.output, nullptr) < 0)
        fail(QStringLiteral("the file could not be started."));

    e.frame = ff().av_frame_alloc();
    e.packet = ff().av_packet_alloc();
    if (!e.frame || !e.packet)
        fail(QStringLiteral("out of memory."));
    // The encoder takes blocks of its own frame size; 1024 is used if it names none.
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1024;
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frameSize)));
    std::vector<float*> pointers;
    for (auto& plane : planes)
        pointers.push_back(plane.data());
    // Position of the next block in samples. A recording of 2500 samples with blocks of 1024 is
    // sent as 1024, 1024 and 452, with times 0, 1024 and 2048.
    int64_t pts = 0;
    while (true) {
        std::int64_t got = 0;
        try {
            got = reader.readFrames(pointers.data(), frameSize);
        } catch (const std::exception& error) {
            fail(QString::fromUtf8(error.what()));
        }
        if (got <= 0)
            break;
        // The encoder may still hold the previous block's data, so the frame lets go of it and
        // gets a new buffer instead of overwriting it.
        ff().av_frame_unref(e.frame);
        e.frame->nb_samples = int(got);
        e.frame->format = AV_SAMPLE_FMT_FLTP;
        e.frame->sample_rate = rate;
        if (ff().av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout) < 0
            || ff().av_frame_get_buffer(e.frame, 0) < 0)
            fail(QStringLiteral("out of memory."));
        for (int c = 0; c < channels; ++c)
            std::memcpy(e.frame->data[c], planes[std::size_t(c)].data(), std::size_t(got) * sizeof(float));
        e.frame->pts = pts;
        pts += got;
        if (ff().avcodec_send_frame(e.codec, e.frame) < 0)
            fail(QStringLiteral("the encoder stopped."));
        e.drainPackets(stream);
        // Only the last block may be short, so a short read ends the loop. A length that is an
        // exact multiple ends at the next read, which gives 0.
        if (got < frameSize)
            break;
    }
    // A null frame tells the encoder that the input is over; the drain that follows collects the
    // packets it held back.
    if (ff().avcodec_send_frame(e.codec, nullptr) < 0)
        fail(QStringLiteral("the encoder stopped."));
    e.drainPackets(stream);
    if (ff().av_write_trailer(e.output) < 0)
        fail(QStringLiteral("the file could not be finished."));
    // Buffered bytes go out first, then the error check and fsync, and only then the rename, so
    // the destination never names a file whose data was not fully written.
    ff().avio_flush(e.io);
    if (e.io->error < 0 || ::fsync(e.fd) != 0)
        fail(QStringLiteral("the file could not be written."));
    ::close(e.fd);
    // Keeps the destructor from closing the descriptor a second time.
    e.fd = -1;
    if (::rename(QFile::encodeName(e.temp).constData(), QFile::encodeName(destination).constData()) != 0)
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    e.placed = true;
    try {
        common::files::syncDirectory(target.absolutePath());
    } catch (const std::exception&) {
        // The file is in place; only its durability across a power cut is uncertain.
    }
}

} // namespace platform
