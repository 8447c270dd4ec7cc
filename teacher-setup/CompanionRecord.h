#pragma once

// The teacher computer's connection record as the engine's installer writes it, and the three
// forms the companion hands it on in: the pairing link, its QR code and a copy of the file.

#include "Common/Error.h"
#include "Common/JsonFwd.h"

#include <QImage>
#include <QString>

namespace companion {

// An error of the companion's own (as opposed to the system's file and JSON errors it passes
// on); its domain is "TeacherSetup", code 1.
class SetupError : public common::UserFacingError {
public:
    using UserFacingError::UserFacingError;
    static inline const QString domain = QStringLiteral("TeacherSetup");
    static constexpr int code = 1;
};

// Where the companion looks, on Linux: the runtime folder the installer fills, the resources it
// ships with, and the per-user service unit.
struct SetupPaths {
    QString runtime;     // ~/.local/share/VeltraneTeacherBridge
    QString resources;   // the companion's resources: bundled Python, installer and checker
    QString serviceUnit; // ~/.config/systemd/user/<service>

    static inline const QString serviceName = QStringLiteral("com.zentorra.veltrane.teacher.service");

    // The layout for a home folder and the folder the companion's executable is in.
    static SetupPaths forHome(const QString& home, const QString& companionFolder);

    QString enginePython() const { return runtime + QStringLiteral("/.venv/bin/python"); }
    QString recordFile() const { return runtime + QStringLiteral("/private/Veltrane-Teacher-Mac.json"); }
    QString resourcePython() const { return resources + QStringLiteral("/Python/bin/python3"); }
    QString installer() const { return resources + QStringLiteral("/install_engine.py"); }
    QString checker() const { return resources + QStringLiteral("/preflight.py"); }
};

// The record file's bytes; a read failure throws SetupError with the system's description.
QByteArray readRecordBytes(const QString& file);

// Reads and checks the record: a JSON object whose "endpoint" is an https URL on a private
// host. Throws the system's read or JSON error, or SetupError "The teacher runtime is not
// configured. Use Install local engine first.".
common::json::Value readRecord(const QString& file);

// The pairing link of the record in the file (readRecord's errors).
QString connectionLink(const QString& file);

// The link's UTF-8 bytes as a QR code at error correction M, each module 8 × 8 pixels, with
// the standard four-module quiet zone. Null when no code can be made.
QImage qrImage(const QString& link);

// "Veltrane-Teacher-Connect-" + whole seconds since 1970 + ".json".
QString sharedFileName(qint64 secondsSince1970);

// Writes a byte-for-byte copy of the record file to `destination` (0600, replacing atomically).
// Throws SetupError with the system's description.
void saveSharedCopy(const QString& recordFile, const QString& destination);

} // namespace companion
