#pragma once

#include <QString>

// The one minutes-and-seconds formatter every screen uses for a length in seconds.
namespace ZaveDuration {

// "m:ss": minutes unpadded, seconds two digits, no hour field (3725 s reads "62:05").
// Not-a-number, infinite and negative values read as 0:00; the fraction is dropped.
QString label(double seconds);

// A file's length as label() reads it, to the nearest second rather than cut: a file of 19.9996 s
// is the 20-second file the user made, and reads "0:20".
QString lengthLabel(double seconds);

} // namespace ZaveDuration
