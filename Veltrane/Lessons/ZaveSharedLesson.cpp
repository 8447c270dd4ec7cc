/*
 * Turns a lesson into JSON bytes for a file or base64 text for a link, and reads both back. The
 * writers validate before they encode, and both readers end in decodeAndValidate(), so the same
 * rules hold in each direction. The link host is looked up through a reader shared by the whole
 * process, and serves both to make links and to recognise them. Size limits are applied before
 * parsing on the way in and after encoding on the way out, and failures leave by exception.
 */
#include "Veltrane/Lessons/ZaveSharedLesson.h"

#include "Common/Json.h"
#include "Common/Base64.h"
#include "Common/Files.h"
#include "Common/Text.h"
#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveLessonFileError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>

#ifndef VELTRANE_LESSON_WEB_HOST
#define VELTRANE_LESSON_WEB_HOST ""
#endif

namespace {

using Code = ZaveLessonFileError::Code;

[[noreturn]] void fail(Code code) { throw ZaveLessonFileError(code); }

const QString kLinkPath = QStringLiteral("/veltrane/lesson/");
const QString kScheme = QStringLiteral("zto-veltrane");

// The URL-safe base64 alphabet without the "=" padding sign.
bool isPayloadByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

namespace {

// A host name of letters, digits and hyphens in dot-separated labels, at least two of them.
QString plainHost(const QString& text) {
    // A label is one letter or digit, or up to 63 characters that begin and end with one: 1 + 61 +
    // 1. The final + demands a dot, so "localhost" does not match.
    static const QRegularExpression host(
        QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)+$"));
    const QString lower = text.trimmed().toLower();
    // Text that is not a host name becomes an empty string, which linkOn() takes to mean that
    // there is no web host.
    return lower.size() <= 253 && host.match(lower).hasMatch() ? lower : QString();
}

// Links made by builds that wrote this reserved name still read.
const QString kEarlierHost = QStringLiteral("zto.example");

} // namespace

namespace {
// The function-local static is built on first use, so it does not depend on the order in which
// other statics are initialised.
ZaveSharedLesson::LinkHostSetting& installedLinkHostSetting() {
    static ZaveSharedLesson::LinkHostSetting reader;
    return reader;
}
} // namespace

void ZaveSharedLesson::installLinkHostSetting(LinkHostSetting reader) { installedLinkHostSetting() = std::move(reader); }

QString ZaveSharedLesson::linkHost() {
    std::optional<QString> set;
    // An installed reader replaces the settings completely: when it answers nullopt, the build's
    // host is used and QSettings is not asked.
    if (const LinkHostSetting& reader = installedLinkHostSetting()) {
        set = reader();
    } else {
        const QVariant value = QSettings().value(linkHostKey);
        // A value stored as anything but a string counts as not set.
        if (value.typeId() == QMetaType::QString)
            set = value.toString();
    }
    // The build's host steps in only when nothing is set. A setting that holds an empty or
    // malformed string gives no host at all.
    return plainHost(set.value_or(QStringLiteral(VELTRANE_LESSON_WEB_HOST)));
}

bool ZaveSharedLesson::isLessonLinkForm(const QString& scheme, const QString& authority, const QString& path) {
    const QString host = linkHost();
    // Without the isEmpty() test, a link with an empty authority would match when no web host is
    // configured.
    const bool https = scheme == QLatin1String("https") && path == kLinkPath
        && ((!host.isEmpty() && authority == host) || authority == kEarlierHost);
    return https || (scheme == kScheme && authority == QLatin1String("lesson") && path.isEmpty());
}

// Fills one slot and leaves the other as it was, so it is meant for a newly built lesson: with
// both slots filled, validate() throws.
void ZaveSharedLesson::place(const ZaveLessonMaterial& m) {
    if (m.kind == QLatin1String("scale") || m.kind == QLatin1String("chord"))
        material = m;
    else
        extendedMaterial = m;
    // validate() accepts version 2 only when this same rule answers yes, so the two must stay in
    // step.
    version = m.requiresUpdatedLessonFormat() ? 2 : 1;
}

ZaveSharedLesson ZaveSharedLesson::withMaterial(const QString& materialTitle, const ZaveLessonMaterial& target,
                                                const QUuid& id) {
    ZaveSharedLesson lesson;
    lesson.id = id;
    lesson.title = materialTitle;
    // Formatting the truncated value keeps a non-finite tempo from ever being cast.
    const QString tempo = target.preserveTempo.value_or(false)
        ? QStringLiteral(". Use the tempo in your lesson notes.")
        : QStringLiteral(". Tempo: ") + QString::number(std::trunc(target.tempo), 'f', 0) + QStringLiteral(" BPM.");
    // The fraction of the tempo is cut, not rounded: 96.8 reads as "Tempo: 96 BPM."
    lesson.recap = QStringLiteral("Practise ") + materialTitle + tempo
        + QStringLiteral(" Follow your teacher's lesson directions.");
    lesson.place(target);
    return lesson;
}

void ZaveSharedLesson::validate() const {
    if (material)
        material->validate();
    if (extendedMaterial)
        extendedMaterial->validate();
    if (material && extendedMaterial)
        fail(Code::fileReadCorruptFile);
    // At most one slot is filled by now; with neither, this refers to the empty extendedMaterial,
    // which the version test allows for.
    const auto& present = material ? material : extendedMaterial;
    // Version 2 needs material that calls for it, so a lesson without material must be version 1.
    const bool versionOK = version == 1 || (version == 2 && present && present->requiresUpdatedLessonFormat());
    if (!versionOK)
        fail(Code::fileReadCorruptFile);
    using common::text::characterCount;
    // The title must hold more than white space, yet its length is counted untrimmed. Recap, notes
    // and the task list may be empty.
    bool ok = !common::text::trimmed(title).isEmpty() && characterCount(title) <= 1000
        && characterCount(recap) <= 100'000 && characterCount(notes) <= 100'000 && tasks.size() <= 200;
    for (const QString& task : tasks)
        ok = ok && characterCount(task) <= 4000;
    if (!ok)
        fail(Code::fileReadCorruptFile);
}

QString ZaveSharedLesson::text() const {
    QStringList parts;
    // Skipping empty parts keeps the join at the end from adding a blank gap where, say, the recap
    // is missing.
    auto add = [&parts](const QString& part) {
        if (!part.isEmpty())
            parts << part;
    };
    add(title);
    add(recap);
    if (!notes.isEmpty())
        add(QStringLiteral("Practice notes\n") + notes);
    if (!tasks.empty()) {
        QStringList lines;
        for (const QString& task : tasks)
            lines << QStringLiteral("• ") + task;
        add(QStringLiteral("Next steps\n") + lines.join(QLatin1Char('\n')));
    }
    return parts.join(QStringLiteral("\n\n"));
}

QString ZaveSharedLesson::link() const { return linkOn(linkHost()); }

QString ZaveSharedLesson::linkOn(const QString& host) const {
    // Validating first keeps a lesson that readLink() would refuse for its contents from becoming
    // a link.
    validate();
    // The limit applies to the encoded text. Base64 makes 4 characters of 3 bytes, so 12,000
    // characters hold at most 9,000 bytes of JSON.
    const QByteArray payload = common::base64::encodeURL(common::json::writeBytes(toJson()));
    if (payload.size() > maximumPayloadCharacters)
        fail(Code::fileWriteUnknown);
    // Without a web host the link is the app's own, which the desktop hands to the app.
    if (host.isEmpty())
        return kScheme + QStringLiteral("://lesson#") + QString::fromLatin1(payload);
    // The payload sits in the fragment, which a browser does not send to the web server.
    return QStringLiteral("https://") + host + kLinkPath + QLatin1Char('#') + QString::fromLatin1(payload);
}

bool ZaveSharedLesson::linkTextFits(const QString& link) {
    // Each UTF-16 unit is at least one UTF-8 byte: a longer text is refused without converting it.
    return link.size() <= maximumLinkBytes && link.toUtf8().size() <= maximumLinkBytes;
}

ZaveSharedLesson ZaveSharedLesson::readLink(const QString& link) {
    if (!linkTextFits(link))
        fail(Code::fileReadCorruptFile);
    // Split into components as written (no base, no normalisation): scheme, authority, path,
    // query, fragment.
    static const QRegularExpression parts(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?://([^/?#]*))?([^?#]*)(\\?[^#]*)?(?:#(.*))?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto m = parts.match(link);
    if (!m.hasMatch())
        fail(Code::fileReadCorruptFile);
    const QString scheme = m.captured(1);
    const bool hasAuthority = m.capturedStart(2) >= 0;
    const QString authority = m.captured(2);
    const QString path = m.captured(3);
    const bool hasQuery = m.capturedStart(4) >= 0;
    const bool hasFragment = m.capturedStart(5) >= 0;
    // The whole authority must be the host: no user, password or port.
    if (hasQuery || !hasAuthority || authority.contains(QLatin1Char('@')) || authority.contains(QLatin1Char(':')))
        fail(Code::fileReadCorruptFile);
    if (!isLessonLinkForm(scheme, authority, path))
        fail(Code::fileReadCorruptFile);
    const QByteArray fragment = m.captured(5).toUtf8();
    if (!hasFragment || fragment.isEmpty() || fragment.size() > maximumPayloadCharacters)
        fail(Code::fileReadCorruptFile);
    // Padding signs, percent escapes and non-ASCII bytes all end here, so the decoder is handed
    // only characters of the link alphabet.
    for (char c : fragment)
        if (!isPayloadByte(c))
            fail(Code::fileReadCorruptFile);
    const auto decoded = common::base64::decodeURL(fragment);
    if (!decoded)
        fail(Code::fileReadCorruptFile);
    return decodeAndValidate(*decoded);
}

ZaveSharedLesson ZaveSharedLesson::read(const QUrl& location) {
    if (!location.isLocalFile())
        fail(Code::fileReadCorruptFile);
    const QString path = location.toLocalFile();
    // suffix() is the text after the last dot, and lower-casing it lets "Lesson.VTLESSON" through
    // as well.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("vtlesson"))
        fail(Code::fileReadCorruptFile);
    // One descriptor, opened without following links, checked and read with a hard ceiling.
    const auto result = common::files::readRegularFile(path, maximumFileBytes);
    if (!result.bytes) {
        // Only the unreadable case reaches the general error below; the others leave by exception,
        // and as fail() is [[noreturn]] the first case cannot run on into the next.
        switch (result.failure) {
        case common::files::ReadFailure::tooLarge:
            fail(Code::fileReadTooLarge);
        case common::files::ReadFailure::missing:
            throw common::files::FileError(QStringLiteral("The file does not exist"));
        case common::files::ReadFailure::notRegular:
            throw common::files::FileError(QStringLiteral("Not a regular file"));
        case common::files::ReadFailure::unreadable:
            break;
        }
        throw common::files::FileError(QStringLiteral("The file could not be read"));
    }
    return decodeAndValidate(*result.bytes);
}

QByteArray ZaveSharedLesson::fileBytes() const {
    validate();
    QByteArray bytes = common::json::writeBytes(toJson());
    // Exactly 1,048,576 bytes is still accepted; read() passes the same limit when it opens a
    // file.
    if (bytes.size() > maximumFileBytes)
        fail(Code::fileWriteUnknown);
    return bytes;
}

QUrl ZaveSharedLesson::attachment() const {
    // Checked before the folder exists, so a refused share leaves nothing behind.
    const QByteArray bytes = fileBytes();
    // The file name inside is fixed, so the new UUID in the folder name is what keeps two shares
    // apart.
    const QString folder = QDir::tempPath() + QStringLiteral("/LessonShare-") + common::uuids::upper(common::uuids::make());
    common::files::ensurePrivateDirectory(folder);
    const QString path = folder + QStringLiteral("/Lesson-wrap-up.vtlesson");
    common::files::writeAtomically(path, bytes);
    return QUrl::fromLocalFile(path);
}

ZaveSharedLesson ZaveSharedLesson::decodeAndValidate(const QByteArray& bytes) {
    // Errors from parsing pass through unchanged, and the lesson is handed out only once
    // validate() has returned.
    ZaveSharedLesson lesson = fromJson(common::json::parse(bytes));
    lesson.validate();
    return lesson;
}

ZaveSharedLesson ZaveSharedLesson::fromJson(const common::json::Value& v) {
    using namespace common::json;
    ZaveSharedLesson l;
    l.version = required<qint64>(v, "version");
    l.id = required<QUuid>(v, "id");
    l.title = required<QString>(v, "title");
    l.recap = required<QString>(v, "recap");
    l.notes = required<QString>(v, "notes");
    l.tasks = required<std::vector<QString>>(v, "tasks");
    l.material = optional<ZaveLessonMaterial>(v, "material");
    l.extendedMaterial = optional<ZaveLessonMaterial>(v, "extendedMaterial");
    return l;
}

// The names must match those in fromJson(). Notes and tasks are written even when empty, because
// the reader asks for them with required().
common::json::Value ZaveSharedLesson::toJson() const {
    using namespace common::json;
    Value v = Value::object();
    v["version"] = encode(version);
    v["id"] = encode(id);
    v["title"] = encode(title);
    v["recap"] = encode(recap);
    v["notes"] = encode(notes);
    v["tasks"] = encode(tasks);
    putOptional(v, "material", material);
    putOptional(v, "extendedMaterial", extendedMaterial);
    return v;
}
