#pragma once

// The sound file library, opened when a sound file is first read or written rather than when the
// program starts (it brings the codec libraries of every format it knows with it). The calls
// below are the library's own; the ones that open a file or check a format fail as the library
// does when it cannot be opened, and sf_strerror(nullptr) then says why.

#include <sndfile.h>

namespace common::sndfile {

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info);
SNDFILE* sf_open_fd(int fd, int mode, SF_INFO* info, int closeDescriptor);
SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* io, int mode, SF_INFO* info, void* userData);
int sf_format_check(const SF_INFO* info);
const char* sf_strerror(SNDFILE* file);

// Only for a file one of the calls above opened.
int sf_close(SNDFILE* file);
int sf_command(SNDFILE* file, int command, void* data, int size);
sf_count_t sf_readf_float(SNDFILE* file, float* frames, sf_count_t count);
sf_count_t sf_writef_float(SNDFILE* file, const float* frames, sf_count_t count);
sf_count_t sf_writef_short(SNDFILE* file, const short* frames, sf_count_t count);
sf_count_t sf_write_short(SNDFILE* file, const short* samples, sf_count_t count);

} // namespace common::sndfile
