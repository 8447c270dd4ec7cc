#pragma once

#include "Veltrane/Style/ZaveAppearance.h"
#include "Veltrane/Style/ZaveStyle.h"

#include <QColor>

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

// A QML document importing the kit, around `body`.
inline QString scene(const char* body) {
    return QStringLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Veltrane.Style\n") + QString::fromUtf8(body);
}

// Colours as "#AARRGGBB", so failures read as colours.
inline QString hexOf(const QColor& c) { return c.name(QColor::HexArgb).toUpper(); }
inline QString hexOf(const QVariant& v) { return hexOf(v.value<QColor>()); }
inline QString hexOf(ZaveStyle::Colour c, ZaveConsoleTheme theme) { return hexOf(ZaveStyle::colour(c, theme)); }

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
