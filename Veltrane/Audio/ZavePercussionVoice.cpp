#include "Veltrane/Audio/ZavePercussionVoice.h"

namespace cj = common::json;

namespace percussionvoice {

QString rawValue(ZavePercussionVoice voice) { return cj::rawValue(voice); }

std::optional<ZavePercussionVoice> fromRawValue(const QString& raw) {
    return cj::fromRawValue<ZavePercussionVoice>(raw);
}

const QString& roleName(ZavePercussionVoice voice) {
    static const std::array<QString, 11> names{
        QStringLiteral("kick"),  QStringLiteral("snare"),   QStringLiteral("hatClosed"),
        QStringLiteral("rack"),  QStringLiteral("floor"),   QStringLiteral("cross"),
        QStringLiteral("hatOpen"), QStringLiteral("ride"),  QStringLiteral("crash"),
        QStringLiteral("click"), QStringLiteral("accentedClick")};
    return names[size_t(voice)];
}

} // namespace percussionvoice
