#pragma once

// A loaded session on the app's own engines over a null output device and virtual time, holding
// a new 4/4 groove of `measures` measures in the funk style: what the groove and rhythm screen
// benchmarks edit and draw.

#include "BenchSupport.h"

namespace benchsupport {

struct GrooveSession : LoadedSession {
    GrooveSession(int measures, VTMeter meter, double detail) {
        session.newGroove(meter);
        while (static_cast<int>(session.timeline().measures.size()) < measures)
            session.addGrooveMeasure();
        session.generateGroove(ZaveGrooveStyle::funk, detail, false, false);
        settle();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace benchsupport
