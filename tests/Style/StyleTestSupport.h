#pragma once

#include "Veltrane/Style/ZaveAppearance.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace styletest {

// The settings live in a temporary folder for the whole test run.
inline void useTemporarySettings() {
    static QTemporaryDir dir;
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

// Every test that changes the shared appearance starts from the original look at the
// standard text size with empty settings, and leaves it so.
class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() {
        useTemporarySettings();
        ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
        QSettings().clear();
    }
};

inline const char* themeName(ZaveConsoleTheme theme) {
    switch (theme) {
    case ZaveConsoleTheme::original: return "original";
    case ZaveConsoleTheme::slateConsole: return "slateConsole";
    case ZaveConsoleTheme::darkConsole: return "darkConsole";
    case ZaveConsoleTheme::creamConsole: return "creamConsole";
    }
    return "?";
}

} // namespace styletest
