// The walk of every screen (ScreenWalk.h) in every theme at the standard text size.

#include "ScreenWalk.h"

namespace {

INSTANTIATE_TEST_SUITE_P(Looks, ScreenWalk,
                         ::testing::Values(Look{ZaveConsoleTheme::original, zavetextsize::standard},
                                           Look{ZaveConsoleTheme::slateConsole, zavetextsize::standard},
                                           Look{ZaveConsoleTheme::darkConsole, zavetextsize::standard},
                                           Look{ZaveConsoleTheme::creamConsole, zavetextsize::standard}),
                         lookTestName);

} // namespace
