#pragma once

// What the lens screens' tests share: finding shown items by objectName anywhere in the window
// (menus open in its overlay, outside the page).

#include "support/QmlTestSupport.h"

namespace lenstest {

using testsupport::findShown;

} // namespace lenstest
