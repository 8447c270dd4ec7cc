#pragma once

// What the speech screen tests share: finding shown items and popups (support/ScreenTest.h
// holds the rest).

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"

namespace speechscreens {

using testsupport::findPopup;
using testsupport::findShown;

} // namespace speechscreens
