#pragma once

// What the drum pages' tests share: screenshots of a scene in every theme at the standard and
// the largest text size, into build/screenshots/DrumsScreens.

#include "support/QmlTestSupport.h"

#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include <QImage>

namespace drumsscreens {

inline void shootEveryTheme(testsupport::QmlScene& scene, const QString& name) {
    styletest::shootEveryLook(scene, QStringLiteral("DrumsScreens"), name);
}

} // namespace drumsscreens
