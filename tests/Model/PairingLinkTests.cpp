/*
 * Checks both directions of the pairing link: a record written by linkFor() must come back
 * unchanged through payload(), and payload() must refuse links that are not in the exact pairing
 * form. The first test feeds the writer's output to the reader; the second gives the reader links
 * put together by hand.
 */
#include "Veltrane/Model/PairingLink.h"

#include "Common/Json.h"

#include <gtest/gtest.h>

namespace {

QUrl pairLink(const QString& afterScheme) { return QUrl(pairinglink::scheme + QStringLiteral("://") + afterScheme); }

} // namespace

TEST(PairingLink, TheWrittenLinkReadsBackAsItsRecord) {
    const auto record = common::json::parse(std::string_view(R"({"endpoint":"https://mac.local:8443/x","token":"t?/+"})"));
    const QString link = pairinglink::linkFor(record);
    ASSERT_TRUE(link.startsWith(pairinglink::prefix));
    EXPECT_FALSE(link.contains(QLatin1Char('='))) << "unpadded";
    const auto bytes = pairinglink::payload(QUrl(link));
    ASSERT_TRUE(bytes);
    // Parsed values are compared, not text, so spacing in the payload does not matter.
    EXPECT_EQ(common::json::parse(*bytes), record);
}

// A fragment is read below 8192 characters only; the rest of the link must be exactly the
// pairing form.
TEST(PairingLink, OnlyAPairLinkWithAFragmentUnderTheLimitIsRead) {
    // Both texts would decode, so the limit alone decides: 8191 leaves a remainder of 3 when
    // divided by 4, which unpadded base64 allows, and 8192 divides evenly.
    const QString under(pairinglink::fragmentLimit - 1, u'A');
    const QString at(pairinglink::fragmentLimit, u'A');
    struct Case {
        const char* name;
        QUrl link;
        bool read;
    } cases[] = {
        {"8191 characters", pairLink(QStringLiteral("pair#") + under), true},
        {"8192 characters", pairLink(QStringLiteral("pair#") + at), false},
        {"padded", pairLink(QStringLiteral("pair#e30=")), true},
        {"standard alphabet", pairLink(QStringLiteral("pair#+/8")), true},
        {"no fragment", pairLink(QStringLiteral("pair")), false},
        {"another host", pairLink(QStringLiteral("lesson#e30")), false},
        {"a path", pairLink(QStringLiteral("pair/x#e30")), false},
        {"a query", pairLink(QStringLiteral("pair?x=1#e30")), false},
        {"another scheme", QUrl(QStringLiteral("https://pair#e30")), false},
        {"not base64", pairLink(QStringLiteral("pair#e3*0")), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pairinglink::payload(c.link).has_value(), c.read) << c.name;
    // The unpadded e30 and the padded e30= above are both read.
    EXPECT_EQ(pairinglink::payload(pairLink(QStringLiteral("pair#e30"))), QByteArray("{}"));
}
