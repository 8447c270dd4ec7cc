/*
 * Checks the record that connects the app to the teacher's computer, and keeps it in the keychain
 * or, when no keychain is available, in memory for the present run. Links and stored data pass
 * through the same validation before use. Saving raises a counter that other code can read to
 * notice a new pairing.
 */
#include "Veltrane/Teacher/TeacherPairing.h"

#include "Veltrane/Teacher/TeacherClient.h"

#include "Common/Json.h"
#include "Common/Digest.h"
#include "Veltrane/Model/PairingLink.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QDebug>
#include <atomic>
#include <QUrl>

namespace cj = common::json;

namespace {

// Reading and writing share this service and account pair; changing either would leave existing
// pairings unfound.
const QString kService = QStringLiteral("Veltrane.LocalTeacher");
const QString kAccount = QStringLiteral("paired-mac");

std::atomic<quint64> pairingCount{0};

std::optional<TeacherPairing>& pairingForThisRun() {
    static std::optional<TeacherPairing> pairing;
    return pairing;
}

} // namespace

bool TeacherPairing::isPrivateHost(const QString& host) { return pairinglink::isPrivateHost(host); }

// Throws when the link has no payload or its record fails validation, so a returned pairing has
// passed the checks below.
TeacherPairing TeacherPairing::readConnectionLink(const QUrl& link) {
    const auto decoded = pairinglink::payload(link);
    if (!decoded)
        throw TeacherError::invalid(QStringLiteral("Invalid computer connection code"));
    TeacherPairing pairing = fromJson(cj::parse(*decoded));
    pairing.validate();
    return pairing;
}

void TeacherPairing::validate() const {
    const QUrl url(endpoint, QUrl::StrictMode);
    // All conditions must hold together: an otherwise correct endpoint is refused for using http,
    // or for carrying a user name, query or fragment. A token counted as 31 fails and one of 32
    // passes.
    const bool ok = version == 1 && url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userName().isEmpty() && url.password().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && isPrivateHost(url.host()) && teachertext::count(token) >= 32
        && common::digest::isSha256Hex(certificateSHA256);
    if (!ok)
        throw TeacherError::invalid(QStringLiteral("Invalid local computer pairing file."));
}

// Only decodes the fields; callers have to run validate themselves.
TeacherPairing TeacherPairing::fromJson(const cj::Value& v) { return cj::decodeFields<TeacherPairing>(v); }

cj::Value TeacherPairing::toJson() const { return cj::encodeFields(*this); }

QCoro::Task<TeacherClient::Loaded> TeacherClient::readPairing() {
    const Keychain::Item item = co_await Keychain::shared().read(kService, kAccount);
    // A stored but invalid record yields no pairing and a true flag, and does not fall back to the
    // one in memory. Any other keychain status returns the pairing of this run, which may be
    // empty.
    if (item.status == Keychain::Status::ok) {
        try {
            TeacherPairing pairing = TeacherPairing::fromJson(cj::parse(item.data));
            pairing.validate();
            co_return Loaded{std::move(pairing), false};
        } catch (const std::exception&) {
            qWarning("The stored pairing with the teacher's computer is not a valid record and is not used.");
            co_return Loaded{std::nullopt, true};
        }
    }
    co_return Loaded{pairingForThisRun(), false};
}

QCoro::Task<std::optional<TeacherPairing>> TeacherClient::loadPairing() {
    Loaded loaded = co_await readPairing();
    co_return std::move(loaded.pairing);
}

QCoro::Task<TeacherClient::Kept> TeacherClient::savePairing(TeacherPairing pairing) {
    // Validation comes first, so a bad pairing throws before the keychain is touched.
    pairing.validate();
    const QByteArray data = cj::writeBytes(pairing.toJson());
    // Read before the write, so that a failed write can be reported as a failed update or a failed
    // first save.
    const Keychain::Item existing = co_await Keychain::shared().read(kService, kAccount);
    const Keychain::Status status = co_await Keychain::shared().write(kService, kAccount, data);
    if (status == Keychain::Status::ok) {
        ++pairingCount;
        co_return Kept::inKeychain;
    }
    if (status == Keychain::Status::unavailable) {
        // Nothing can hold it safely on this machine: usable until the app quits, never on disk.
        pairingForThisRun() = pairing;
        ++pairingCount;
        co_return Kept::forThisRunOnly;
    }
    if (existing.status == Keychain::Status::ok)
        throw TeacherError::invalid(QStringLiteral("Computer pairing could not be updated."));
    throw TeacherError::invalid(QStringLiteral("Computer pairing could not be saved securely."));
}

// Drops only the copy in memory; the keychain entry and the counter stay as they are.
void TeacherClient::forgetRunPairing() { pairingForThisRun().reset(); }

quint64 TeacherClient::pairingGeneration() { return pairingCount.load(); }
