#pragma once

// The app the companion hands the connection link to: only the app installed beside it, at that
// path and with the SHA-256 digest the two were built with, ever receives the credential.

#include <QString>

namespace companion {

struct InstalledApp {
    QString path;          // the app's executable, beside the companion's
    QString expectedSha256; // lower-case hex, fixed when the companion was built

    // Whether the file at `path` is a regular executable file (not a link) whose content has
    // the expected digest. Reads the whole file: call it off the GUI thread.
    bool qualifies() const;
};

} // namespace companion
