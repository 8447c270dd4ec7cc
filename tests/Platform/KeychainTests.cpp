#include "support/TestSupport.h"

#include "Veltrane/Platform/Keychain.h"

// Without a secret service (CI has no session bus) the system keychain answers instead of
// waiting, and never falls back to storing the secret in plain text.
TEST(Keychain, SystemKeychainAnswersWithoutASecretService) {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus is present";
    SystemKeychain keychain;
    const Keychain::Status written =
        testsupport::await(keychain.write(QStringLiteral("Veltrane.Test"), QStringLiteral("probe"), "secret"));
    EXPECT_EQ(written, Keychain::Status::unavailable);
    const Keychain::Item read = testsupport::await(keychain.read(QStringLiteral("Veltrane.Test"), QStringLiteral("probe")));
    EXPECT_EQ(read.status, Keychain::Status::unavailable);
    EXPECT_TRUE(read.data.isEmpty());
}
