#include "CloudTestSupport.h"

using namespace cloudtest;

// The session in the system keychain. Under scripts/with-secret-service (its own ctest entry)
// a private GNOME keyring keeps it across clients; with no session bus at all the session is
// kept for this run only. A session bus that is not the test's own is left alone.
namespace {
class CloudSecretService : public CloudTest {};
} // namespace

TEST_F(CloudSecretService, keepsTheSessionInTheSystemKeychainOrForThisRunOnly) {
    const bool keyring = qEnvironmentVariable("VELTRANE_TEST_SECRET_SERVICE") == QLatin1String("1");
    if (!keyring && qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "a session bus that is not the test's own";
    Keychain::install(nullptr);

    auto cloud = client();
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_EQ(run(cloud->signInOnMac()), std::nullopt);
    ASSERT_TRUE(cloud->signedIn());
    EXPECT_EQ(cloud->sessionForThisRunOnly(), !keyring);

    auto next = client(); // as the next start of the app
    EXPECT_EQ(next->signedIn(), keyring);
    if (keyring) {
        EXPECT_EQ(next->session(), cloud->session());
    }

    EXPECT_EQ(run(cloud->signOut()), std::nullopt);
    EXPECT_FALSE(cloud->signedIn());
    EXPECT_FALSE(client()->signedIn());
}
