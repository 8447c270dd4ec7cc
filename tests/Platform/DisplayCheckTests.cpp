// The question asked before any window: no display, or a DISPLAY whose X server does not
// answer, is one line to print; a chosen platform or Wayland is left to Qt.

#include "support/TestSupport.h"

#include "Veltrane/Platform/DisplayCheck.h"

#include <QByteArray>


namespace {

// Sets the display variables for one case and puts them back after.
class DisplayEnvironment {
public:
    DisplayEnvironment(const char* display, const char* wayland, const char* platform) {
        set("DISPLAY", display);
        set("WAYLAND_DISPLAY", wayland);
        set("QT_QPA_PLATFORM", platform);
    }

private:
    static void set(const char* name, const char* value) { value ? qputenv(name, value) : qunsetenv(name); }
    testsupport::ScopedEnvironmentVariable m_display{"DISPLAY"}, m_wayland{"WAYLAND_DISPLAY"},
        m_platform{"QT_QPA_PLATFORM"};
};

TEST(DisplayCheck, NoDisplayOrOneThatDoesNotAnswerIsOneLine) {
    {
        DisplayEnvironment env(nullptr, nullptr, nullptr);
        const auto problem = platform::displayProblem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->startsWith(QStringLiteral("veltrane: no display found"))) << problem->toStdString();
    }
    {
        // No X server listens on display 987 here.
        DisplayEnvironment env(":987", nullptr, nullptr);
        const auto problem = platform::displayProblem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(*problem, QStringLiteral("veltrane: cannot open the display \":987\" named by DISPLAY; check DISPLAY, "
                                           "or start it with QT_QPA_PLATFORM=offscreen to run without one"));
        EXPECT_FALSE(problem->contains(QLatin1Char('\n')));
    }
}

TEST(DisplayCheck, AChosenPlatformOrWaylandIsLeftToQt) {
    {
        DisplayEnvironment env(":987", nullptr, "offscreen");
        EXPECT_EQ(platform::displayProblem(), std::nullopt);
    }
    {
        DisplayEnvironment env(nullptr, "wayland-0", nullptr);
        EXPECT_EQ(platform::displayProblem(), std::nullopt);
    }
}

} // namespace
