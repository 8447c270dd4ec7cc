/*
 * Wraps Qt's Base64 conversion in checks of length and alphabet made beforehand, so that malformed
 * text gives none instead of a partial result.
 */
#include "Common/Base64.h"

namespace common::base64 {

namespace {

// "=" is left out on purpose: padding is counted apart, and one inside the body is refused.
bool standardChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool urlChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

} // namespace

QByteArray encode(const QByteArray& data) { return data.toBase64(); }

std::optional<QByteArray> decode(const QByteArray& text) {
    // Empty text passes and decodes to empty data.
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    if (text.endsWith("=="))
        padding = 2;
    else if (text.endsWith('='))
        padding = 1;
    // "QQ==" has a body of 2 characters. "Q===" leaves "Q=" as its body and fails on the "=".
    const qsizetype body = text.size() - padding;
    for (qsizetype i = 0; i < body; ++i)
        if (!standardChar(text[i]))
            return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

QByteArray encodeURL(const QByteArray& data) {
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> decodeURL(const QByteArray& text) {
    // Two leftover characters carry one byte and three carry two, but a single one holds only 6
    // bits.
    if (text.size() % 4 == 1)
        return std::nullopt;
    for (char c : text)
        if (!urlChar(c))
            return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return result.decoded;
}

} // namespace common::base64
