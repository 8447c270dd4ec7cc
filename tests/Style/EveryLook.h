#pragma once

// The looks a screen is checked and photographed in: the four themes at the standard and the
// largest text size.

#include "Style/StyleTestSupport.h"
#include "support/DrawnText.h"
#include "support/QmlTestSupport.h"

#include <functional>

namespace styletest {

// Runs `look` in each theme at the standard, then at the largest text size, the scene settled
// in it; then puts the original theme at the standard size back.
inline void inEveryLook(testsupport::QmlScene& scene, const std::function<void(ZaveConsoleTheme, ZaveTextSize)>& look) {
    for (const ZaveTextSize size : {zavetextsize::standard, ZaveTextSize::accessibility5}) {
        ZaveAppearance::shared()->setTextSize(size);
        for (const ZaveConsoleTheme theme : zavethemes::allCases) {
            ZaveAppearance::shared()->setSelectedTheme(theme);
            scene.settle();
            look(theme, size);
        }
    }
    ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    ZaveAppearance::shared()->setSelectedTheme(ZaveConsoleTheme::original);
    scene.settle();
}

// "<name>-<theme>", with "-largest" at the largest text size.
inline QString lookName(const QString& name, ZaveConsoleTheme theme, ZaveTextSize size) {
    return name + QLatin1Char('-') + QString::fromUtf8(themeName(theme))
        + (size == zavetextsize::standard ? QString() : QStringLiteral("-largest"));
}

// The theme's text inks and the surfaces text is read on: what body text is judged by.
inline testsupport::TextColours bodyText(ZaveConsoleTheme theme) {
    using C = ZaveStyle::Colour;
    testsupport::TextColours c;
    for (C ink : {C::ink, C::darkInk, C::onDark})
        c.inks.push_back(ZaveStyle::colour(ink, theme));
    for (C face : {C::pageFace, C::panelFace, C::controlFace, C::raisedFace, C::inputFace, C::pianoWhite})
        c.surfaces.push_back(ZaveStyle::colour(face, theme));
    return c;
}

// The scene photographed in every look into `folder` of the screenshots (the writer's own test
// reads its files back; each shot is not read again).
inline void shootEveryLook(testsupport::QmlScene& scene, const QString& folder, const QString& name) {
    inEveryLook(scene, [&](ZaveConsoleTheme theme, ZaveTextSize size) { scene.screenshot(folder, lookName(name, theme, size)); });
}

} // namespace styletest
