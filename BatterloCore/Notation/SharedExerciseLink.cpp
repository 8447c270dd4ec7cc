/*
 * Packs a groove and its destination into a URL fragment and reads them back. Reading goes from
 * cheap to costly: the URL's shape, the fragment's length, the base64 decoding, the JSON, then the
 * values inside. Both directions share the path, the destination words and the length limit, so a
 * change to the payload has to be made in both.
 */
#include "BatterloCore/Notation/SharedExerciseLink.h"

#include "BatterloCore/Notation/ExerciseDocument.h"
#include "Common/Base64.h"
#include "Common/Json.h"
#include "Common/Text.h"

#ifndef BATTERLO_WEB_HOST
#define BATTERLO_WEB_HOST "zto.example"
#endif

namespace batterlo {

namespace json = common::json;

namespace sharedexerciselink {
namespace {

const QString kWebPath = QStringLiteral("/batterlo/exercise/");
const QString kEditor = QStringLiteral("editor");
const QString kNotation = QStringLiteral("notation");

// It never returns, so code after a failed check can rely on the condition, as the use of the
// decoded bytes does.
[[noreturn]] void refuse() { throw ExerciseFailure(ExerciseFailure::Kind::invalid); }

} // namespace
} // namespace sharedexerciselink

QString SharedExerciseLink::webHost() { return QStringLiteral(BATTERLO_WEB_HOST); }

QUrl SharedExerciseLink::make(const Groove& groove, bool notation) {
    json::Value payload = json::Value::object();
    payload["version"] = 1;
    payload["destination"] = json::encode(notation ? sharedexerciselink::kNotation : sharedexerciselink::kEditor);
    payload["exercise"] = ExerciseDocument(groove).toJson();
    const QByteArray text = common::base64::encodeURL(json::writeBytes(payload));
    // The limit applies to the encoded text and is the one read uses, so no link is made that
    // reading would refuse for its length.
    if (text.size() > maximumFragmentCharacters)
        sharedexerciselink::refuse();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // In strict mode a malformed part makes the URL invalid, which the validity check below turns
    // into a refusal.
    url.setHost(webHost(), QUrl::StrictMode);
    url.setPath(sharedexerciselink::kWebPath, QUrl::StrictMode);
    url.setFragment(QString::fromLatin1(text), QUrl::StrictMode);
    if (webHost().isEmpty() || !url.isValid())
        sharedexerciselink::refuse();
    return url;
}

SharedExerciseLink SharedExerciseLink::read(const QUrl& url) {
    using sharedexerciselink::refuse;
    if (!url.isValid())
        refuse();
    // A port of -1 means none was written, so even an explicit :443 is refused.
    if (!url.userInfo().isEmpty() || url.port() != -1 || url.hasQuery())
        refuse();
    const QString scheme = url.scheme();
    const QString host = url.host(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    const bool web = scheme == QLatin1String("https") && !host.isEmpty() && host == webHost()
                     && path == sharedexerciselink::kWebPath;
    const bool app = scheme == QLatin1String("batterlo") && host == QLatin1String("exercise") && path.isEmpty();
    if (!web && !app)
        refuse();

    const QString fragment = url.fragment(QUrl::FullyDecoded);
    if (!url.hasFragment() || fragment.isEmpty() || fragment.size() > maximumFragmentCharacters)
        refuse();
    // Strict base64url: its alphabet only, no padding, no length that leaves a lone character.
    const auto bytes = common::base64::decodeURL(fragment.toLatin1());
    if (!bytes)
        refuse();

    const json::Value payload = json::parse(*bytes);
    json::requireObject(payload);
    const auto version = json::required<qint64>(payload, "version");
    const auto destination = json::required<QString>(payload, "destination");
    const auto exercise = json::required<ExerciseDocument>(payload, "exercise");
    if (version != 1 || (destination != sharedexerciselink::kEditor && destination != sharedexerciselink::kNotation))
        refuse();
    // These limits need the decoded document, so they come last. They are inclusive: a title of
    // exactly 1000 characters passes.
    if (common::text::characterCount(exercise.title) > 1000
        || (exercise.note && common::text::characterCount(*exercise.note) > 100'000))
        refuse();
    return SharedExerciseLink{exercise.groove(), destination == sharedexerciselink::kNotation};
}

} // namespace batterlo
