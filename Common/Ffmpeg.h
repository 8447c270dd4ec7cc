/*
 * Declares the media functions as a struct of pointers, so that callers reach them through a table
 * instead of calling them by name. One macro list drives everything: it is expanded here to
 * declare the members of Api and again in the resolver to look up each function. A caller asks
 * api() for the table, checks it for null and then calls through its members. The headers are
 * still included for their types, constants and version numbers, and for the declarations from
 * which the pointer types are taken. They are plain C, hence the extern "C" block around them.
 */
#pragma once

// The media libraries, opened when audio is first decoded or converted rather than when the
// program starts: libavcodec and libavformat bring about a hundred more libraries with them
// (video codecs, network protocols), whose loading alone took longer than showing a window.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <QString>

namespace common::ffmpeg {

// X(library, function) for every function the program calls.
#define VELTRANE_FFMPEG_FUNCTIONS(X)                                                                              \
    X(avutil, av_channel_layout_copy)                                                                            \
    X(avutil, av_channel_layout_default)                                                                         \
    X(avutil, av_channel_layout_uninit)                                                                          \
    X(avutil, av_dict_free)                                                                                      \
    X(avutil, av_dict_set)                                                                                       \
    X(avutil, av_frame_alloc)                                                                                    \
    X(avutil, av_frame_free)                                                                                     \
    X(avutil, av_frame_get_buffer)                                                                               \
    X(avutil, av_frame_unref)                                                                                    \
    X(avutil, av_free)                                                                                           \
    X(avutil, av_freep)                                                                                          \
    X(avutil, av_get_packed_sample_fmt)                                                                          \
    X(avutil, av_log_set_level)                                                                                  \
    X(avutil, av_malloc)                                                                                         \
    X(avutil, av_match_list)                                                                                     \
    X(avutil, av_opt_set_int)                                                                                    \
    X(avutil, av_rescale_q)                                                                                      \
    X(avutil, av_sample_fmt_is_planar)                                                                           \
    X(swresample, swr_alloc_set_opts2)                                                                           \
    X(swresample, swr_convert)                                                                                   \
    X(swresample, swr_free)                                                                                      \
    X(swresample, swr_get_out_samples)                                                                           \
    X(swresample, swr_init)                                                                                      \
    X(avcodec, av_packet_alloc)                                                                                  \
    X(avcodec, av_packet_free)                                                                                   \
    X(avcodec, av_packet_unref)                                                                                  \
    X(avcodec, avcodec_alloc_context3)                                                                           \
    X(avcodec, av_packet_rescale_ts)                                                                             \
    X(avcodec, avcodec_find_encoder_by_name)                                                                     \
    X(avcodec, avcodec_flush_buffers)                                                                            \
    X(avcodec, avcodec_free_context)                                                                             \
    X(avcodec, avcodec_open2)                                                                                    \
    X(avcodec, avcodec_parameters_from_context)                                                                  \
    X(avcodec, avcodec_parameters_to_context)                                                                    \
    X(avcodec, avcodec_receive_frame)                                                                            \
    X(avcodec, avcodec_receive_packet)                                                                           \
    X(avcodec, avcodec_send_frame)                                                                               \
    X(avcodec, avcodec_send_packet)                                                                              \
    X(avformat, av_interleaved_write_frame)                                                                      \
    X(avformat, av_write_trailer)                                                                                \
    X(avformat, av_find_best_stream)                                                                             \
    X(avformat, av_read_frame)                                                                                   \
    X(avformat, avformat_alloc_context)                                                                          \
    X(avformat, avformat_alloc_output_context2)                                                                  \
    X(avformat, avformat_close_input)                                                                            \
    X(avformat, avformat_find_stream_info)                                                                       \
    X(avformat, avformat_free_context)                                                                           \
    X(avformat, avformat_new_stream)                                                                             \
    X(avformat, avformat_open_input)                                                                             \
    X(avformat, avformat_seek_file)                                                                              \
    X(avformat, avformat_write_header)                                                                           \
    X(avformat, avio_alloc_context)                                                                              \
    X(avformat, avio_flush)                                                                                      \
    X(avformat, avio_context_free)

// Holds one pointer for each entry of the list, named like the function itself, so a call reads
// api->av_frame_alloc(). To use another function, add it to the list; that one entry yields both
// the member and its lookup. The first argument of an entry has to be avutil, swresample, avcodec
// or avformat, because the resolver uses it as the name of the handle to search. The prefix of a
// function doesn't tell which one it is: av_packet_alloc stands under avcodec and av_read_frame
// under avformat. The order of the entries sets only the order of members and lookups.
struct Api {
// Turns X(avutil, av_free) into a member av_free of type decltype(&::av_free) that starts as null.
// Taking the type from the header's declaration means that no signature is written twice, and a
// call with unsuitable arguments fails to compile. The leading :: names the global function, which
// keeps it apart from the member of the same name being declared. decltype doesn't evaluate its
// operand, so this mention alone doesn't require the function at link time. The library argument
// goes unused here, but has to be accepted because the resolver's macro shares the list.
#define VELTRANE_FFMPEG_MEMBER(library, function) decltype(&::function) function = nullptr;
    // The list puts no separator between its entries, so the member macro ends in its own
    // semicolon. A function listed twice would declare the same member twice and stop the build.
    // The member macro is dropped right after this line to keep it out of the files that include
    // this header, while the list itself stays defined because the resolver expands it again.
    VELTRANE_FFMPEG_FUNCTIONS(VELTRANE_FFMPEG_MEMBER)
#undef VELTRANE_FFMPEG_MEMBER
};

// The libraries, opened on the first call from any thread (later calls only read a pointer);
// null when they cannot be opened, with the reason once in the log. The versions opened are
// those of the headers the program was built with. Call it where audio is opened, never first
// on the audio thread.
const Api* api();

// Why api() is null; empty while it is not.
QString unavailableReason();

// Whether the libraries are open in this process (for the start-up tests).
bool isLoaded();

} // namespace common::ffmpeg
