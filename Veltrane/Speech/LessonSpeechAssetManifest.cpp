/*
 * Reads the list of speech files to download, checks it and writes it back as JSON. bundled loads
 * the copy held in the app's resources and hands it to parse, which decodes with fromJson and then
 * insists on isValid. fromJson alone looks only at the shape, so a manifest taken straight from it
 * may still hold values that isValid refuses.
 */
#include "Veltrane/Speech/LessonSpeechAssetManifest.h"

#include "Common/Digest.h"
#include "Common/Json.h"
#include "Veltrane/Speech/LessonMusicVocabulary.h"
#include "Veltrane/Speech/LessonTranscriptionError.h"

#include <QFile>
#include <QSet>
#include <QUrl>

namespace cj = common::json;

LessonSpeechAssetManifest LessonSpeechAssetManifest::fromJson(const cj::Value& v) {
    cj::requireObject(v);
    LessonSpeechAssetManifest m;
    m.version = cj::required<QString>(v, "version");
    const cj::Value& files = cj::requireKey(v, "files");
    // An empty array passes here and is refused later by isValid.
    if (!files.is_array())
        throw common::DecodingError(QStringLiteral("The speech download information could not be read."));
    for (const cj::Value& f : files) {
        cj::requireObject(f);
        // Filled by position, so path, url, bytes and sha256 must keep the order of File's
        // members.
        m.files.push_back({cj::required<QString>(f, "path"), cj::required<QString>(f, "url"),
                           cj::required<std::int64_t>(f, "bytes"), cj::required<QString>(f, "sha256")});
    }
    return m;
}

cj::Value LessonSpeechAssetManifest::toJson() const {
    cj::Value list = cj::Value::array();
    for (const File& f : files)
        list.push_back({{"path", cj::encode(f.path)}, {"url", cj::encode(f.url)}, {"bytes", f.bytes},
                        {"sha256", cj::encode(f.sha256)}});
    return {{"version", cj::encode(version)}, {"files", list}};
}

// Paths must lie under model/ or tokenizer/. Two dots in a row are refused anywhere, so even
// model/a..b fails.
bool LessonSpeechAssetManifest::entryIsValid(const File& file) {
    if (file.path.contains(QStringLiteral("..")) || file.path.startsWith(QLatin1Char('/')) ||
        !(file.path.startsWith(QStringLiteral("model/")) || file.path.startsWith(QStringLiteral("tokenizer/"))))
        return false;
    // The address is relative to the base URL setting, so it may name neither a scheme nor a
    // host, and may not climb out of the base folder.
    const QUrl url(file.url, QUrl::StrictMode);
    // QUrl calls an address such as //host/file relative because it has no scheme, so the host is
    // tested separately.
    if (file.url.isEmpty() || !url.isValid() || !url.isRelative() || !url.host().isEmpty() ||
        file.url.startsWith(QLatin1Char('/')) || file.url.contains(QStringLiteral("..")) ||
        file.url.contains(QLatin1Char('\\')) || file.url.startsWith(QStringLiteral("//")))
        return false;
    // Both ends are allowed: 1 and 199,999,999 pass, 0 and 200,000,000 do not.
    if (file.bytes < 1 || file.bytes > 199'999'999)
        return false;
    return common::digest::isSha256Hex(file.sha256);
}

bool LessonSpeechAssetManifest::isValid() const {
    if (version != QLatin1String(currentVersion) || files.empty())
        return false;
    QSet<QString> paths;
    for (const File& f : files) {
        // Paths are compared exactly, case included. One repeat rejects the whole manifest, as one
        // bad entry does below.
        if (paths.contains(f.path))
            return false;
        paths.insert(f.path);
    }
    for (const File& f : files)
        if (!entryIsValid(f))
            return false;
    return true;
}

LessonSpeechAssetManifest LessonSpeechAssetManifest::parse(const QByteArray& json) {
    LessonSpeechAssetManifest m = fromJson(cj::parse(json));
    if (!m.isValid())
        throw LessonTranscriptionError::failed(QStringLiteral("Speech download information is invalid."));
    return m;
}

LessonSpeechAssetManifest LessonSpeechAssetManifest::bundled() {
    // The path below is a Qt resource, found only once its data is registered, so this call comes
    // before the existence check.
    LessonMusicVocabulary::ensureResources();
    QFile file(QStringLiteral(":/Veltrane.bundle/LessonSpeechAssets.json"));
    if (!file.exists())
        throw LessonTranscriptionError::failed(QStringLiteral("Speech download information is missing. Update Veltrane."));
    if (!file.open(QIODevice::ReadOnly))
        throw common::UserFacingError(file.errorString());
    return parse(file.readAll());
}
