#pragma once

// A groove as a printable PDF: one bar of drum notation a row, as many rows a page as fit,
// a header (title, tempo, metre, swing) and footer (page number) on every page, then the
// groove's note on pages of its own. Fonts are embedded. The file appears complete or not
// at all: it is written beside the target and moved into place, never over an existing file.

#include "BatterloCore/Groove.h"

#include <QString>

namespace batterlo {

namespace DrumScorePDF {

// Throws KitError (invalid) with the sentence shown to the user.
void write(const Groove& groove, const QString& path);

} // namespace DrumScorePDF

} // namespace batterlo
