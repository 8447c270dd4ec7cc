#pragma once

// The share sheet's targets on this platform: the system has no share sheet, so the app's
// own sheet offers what one offers here, saving a copy of a file where the user chooses and
// copying text to the clipboard.

#include <QString>
#include <QUrl>

namespace platform::share {

// Copies a local file to a local destination the user named, replacing what is there.
// False (and the destination untouched) when the source cannot be read or the copy not written.
bool saveCopy(const QUrl& source, const QUrl& destination);

// Puts the text on the system clipboard.
void copyText(const QString& text);

} // namespace platform::share
