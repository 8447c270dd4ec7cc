#pragma once

// A loaded session on the app's own engines over a null output device and virtual time, holding
// a new 4/4 groove of `measures` measures in the funk style: what the groove and rhythm screen
// benchmarks edit and draw.

#include "AwaitTask.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Store/ZaveStore.h"

#include <QTemporaryDir>

namespace benchsupport {

struct GrooveSession {
    GrooveSession(int measures, VTMeter meter, double detail)
        : audioSession(std::make_unique<platform::NullAudioBackend>(48000, clock), clock),
          store(dir.path() + QStringLiteral("/Veltrane")),
          session(store, engines(audioSession), clock) {
        common::Clock::install(&clock);
        awaitTask(session.loadSavedMusic());
        session.newGroove(meter);
        while (static_cast<int>(session.timeline().measures.size()) < measures)
            session.addGrooveMeasure();
        session.generateGroove(ZaveGrooveStyle::funk, detail, false, false);
        settle();
    }
    ~GrooveSession() { common::Clock::install(nullptr); }

    static SessionEngines engines(platform::AudioSession& audioSession) {
        SessionEngines engines;
        engines.audioSession = &audioSession;
        return engines;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    common::VirtualClock clock;
    platform::AudioSession audioSession;
    ZaveStore store;
    ZaveSession session;
};

} // namespace benchsupport
