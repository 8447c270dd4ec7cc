/*
 * Accepts the app's file only after reading it through one open descriptor and matching the
 * SHA-256 of its bytes, and turns down anything it can't check.
 */
#include "teacher-setup/InstalledApp.h"

#include "Common/Digest.h"
#include "Common/Files.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace companion {

bool InstalledApp::qualifies() const {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !common::digest::isSha256Hex(expectedSha256))
        return false;
    const common::files::OpenedFile file = common::files::openRegularFile(path);
    if (!file.isOpen() || !QFileInfo(path).isExecutable())
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(file.descriptor(), buffer, sizeof buffer);
        // A signal can interrupt the read before any byte arrives, so that one error is retried;
        // other errors reject the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, n));
    }
    return QString::fromLatin1(hash.result().toHex()) == expectedSha256.toLower();
}

} // namespace companion
