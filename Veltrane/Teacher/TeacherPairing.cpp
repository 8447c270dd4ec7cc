#include "Veltrane/Teacher/TeacherPairing.h"

#include "Veltrane/Teacher/TeacherClient.h"

#include "Common/Json.h"
#include "Common/Digest.h"
#include "Veltrane/Platform/Keychain.h"
#include "Veltrane/Teacher/TeacherError.h"
#include "Veltrane/Teacher/TeacherValues.h"

#include <QDebug>
#include <atomic>
#include <QHostAddress>
#include <QUrl>

namespace cj = common::json;

namespace {

const QString kService = QStringLiteral("Veltrane.LocalTeacher");
const QString kAccount = QStringLiteral("paired-mac");

std::atomic<quint64> pairingCount{0};

std::optional<TeacherPairing>& pairingForThisRun() {
    static std::optional<TeacherPairing> pairing;
    return pairing;
}

} // namespace

bool TeacherPairing::isPrivateHost(const QString& host) {
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
        return true;
    // A name under ".local", cut at a label boundary: "mac.local", never "evillocal".
    if (host.endsWith(QLatin1String(".local")) && host.size() > 6 && !host.startsWith(QLatin1Char('.')))
        return true;
    // Only a literal dotted IPv4 address inside the shared address space 100.64.0.0/10.
    QHostAddress address;
    if (host.count(QLatin1Char('.')) != 3 || !address.setAddress(host)
        || address.protocol() != QAbstractSocket::IPv4Protocol || address.toString() != host)
        return false;
    return address.isInSubnet(QHostAddress(QStringLiteral("100.64.0.0")), 10);
}

TeacherPairing TeacherPairing::readConnectionLink(const QUrl& link) {
    const auto invalid = [] { return TeacherError::invalid(QStringLiteral("Invalid computer connection code")); };
    if (link.scheme() != QLatin1String("zto-veltrane") || link.host() != QLatin1String("pair") || !link.path().isEmpty()
        || link.hasQuery() || !link.hasFragment())
        throw invalid();
    QString fragment = link.fragment(QUrl::FullyEncoded);
    if (fragment.size() >= 8192)
        throw invalid();
    fragment.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (fragment.size() % 4 != 0)
        fragment.append(QLatin1Char('='));
    const auto decoded = QByteArray::fromBase64Encoding(fragment.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw invalid();
    TeacherPairing pairing = fromJson(cj::parse(*decoded));
    pairing.validate();
    return pairing;
}

void TeacherPairing::validate() const {
    const QUrl url(endpoint, QUrl::StrictMode);
    const bool ok = version == 1 && url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userName().isEmpty() && url.password().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && isPrivateHost(url.host()) && teachertext::count(token) >= 32
        && common::digest::isSha256Hex(certificateSHA256);
    if (!ok)
        throw TeacherError::invalid(QStringLiteral("Invalid local computer pairing file."));
}

TeacherPairing TeacherPairing::fromJson(const cj::Value& v) {
    return {cj::required<qint64>(v, "version"), cj::required<QString>(v, "endpoint"), cj::required<QString>(v, "token"),
            cj::required<QString>(v, "certificateSHA256")};
}

cj::Value TeacherPairing::toJson() const {
    return {{"version", version},
            {"endpoint", cj::encode(endpoint)},
            {"token", cj::encode(token)},
            {"certificateSHA256", cj::encode(certificateSHA256)}};
}

QCoro::Task<TeacherClient::Loaded> TeacherClient::readPairing() {
    const Keychain::Item item = co_await Keychain::shared().read(kService, kAccount);
    if (item.status == Keychain::Status::ok) {
        try {
            TeacherPairing pairing = TeacherPairing::fromJson(cj::parse(item.data));
            pairing.validate();
            co_return Loaded{std::move(pairing), false};
        } catch (const std::exception&) {
            qWarning("The stored Mac pairing is not a valid record and is not used.");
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
    pairing.validate();
    const QByteArray data = cj::writeBytes(pairing.toJson());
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

void TeacherClient::forgetRunPairing() { pairingForThisRun().reset(); }

quint64 TeacherClient::pairingGeneration() { return pairingCount.load(); }
