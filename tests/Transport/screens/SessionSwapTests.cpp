// The screens' view-models follow one session at a time: handing them another drops what they
// followed of the old one, its audio engine's signals included.

#include "TransportFixture.h"

#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Transport/screens/ZaveMixerModel.h"
#include "Veltrane/Transport/screens/ZaveTempoModel.h"
#include "Veltrane/Transport/screens/ZaveTransportPanelModel.h"
#include "Veltrane/Transport/screens/ZaveTransportRailModel.h"

#include <QSignalSpy>

using namespace transporttest;

namespace {

// Runs the same two checks over four view-models: after a swap only the new session reaches the
// model, and after a null session nothing does. Each case pairs a factory with the signal to spy
// on, as the models do not all name it alike. The fixture keeps a second session beside the
// inherited one, with its own store, directory and audio session but the same clock.
struct SwapCase {
    const char* name;
    std::function<std::unique_ptr<SessionViewModel>()> make;
    const char* signal; // what the model emits when the engine's transport changes
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of its
// raw bytes.
[[maybe_unused]] void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

// Gives back a factory and not a model: the table below is filled during static initialisation,
// and each test then builds a fresh model of its own.
template <typename Model>
std::function<std::unique_ptr<SessionViewModel>()> making() {
    return [] { return std::make_unique<Model>(); };
}

// SIGNAL turns the signature into a string that is matched at run time, so it has to spell the
// model's signal exactly; the compiler does not check it.
const SwapCase swapCases[] = {
    {"mixer", making<ZaveMixerModel>(), SIGNAL(layersChanged())},
    {"tempo", making<ZaveTempoModel>(), SIGNAL(changed())},
    {"transportPanel", making<ZaveTransportPanelModel>(), SIGNAL(changed())},
    {"transportRail", making<ZaveTransportRailModel>(), SIGNAL(changed())},
};

class SessionSwap : public EngineSessionTest, public ::testing::WithParamInterface<SwapCase> {
protected:
    void SetUp() override {
        startOnTheEngine();
        otherStore = std::make_unique<ZaveStore>(otherDir.path());
        SessionEngines engines;
        engines.audioSession = &otherAudioSession;
        other = std::make_unique<ZaveSession>(*otherStore, std::move(engines), clock);
        ASSERT_NE(other->audioEngine(), nullptr);
    }
    // The session was built on the store by reference, so it goes first.
    void TearDown() override {
        other.reset();
        otherStore.reset();
    }

    // Declared before the session that is given its address: members are destroyed in reverse
    // order, so it outlives that session.
    platform::AudioSession otherAudioSession{std::make_unique<platform::NullAudioBackend>(48000, clock), clock};
    QTemporaryDir otherDir;
    std::unique_ptr<ZaveStore> otherStore;
    std::unique_ptr<ZaveSession> other;
};

TEST_P(SessionSwap, theOldSessionsEngineNoLongerReachesTheModel) {
    const std::unique_ptr<SessionViewModel> model = GetParam().make();
    model->setSession(session.get());
    model->setSession(other.get());
    // Attached after both hand-overs, so signals sent by the swap itself are not counted.
    QSignalSpy spy(model.get(), GetParam().signal);

    // Real changes: the session passes on only what changed.
    engine->setTransportRunning(true);
    emit session->audio()->changed();
    EXPECT_EQ(spy.count(), 0) << "the old session's parts still reach the model";

    other->audioEngine()->setTransportRunning(true);
    // The counterpart to the zero above, which a model connected to nothing would also pass.
    EXPECT_GT(spy.count(), 0) << "the new session's engine does not reach the model";
}

TEST_P(SessionSwap, noSessionFollowsNothing) {
    const std::unique_ptr<SessionViewModel> model = GetParam().make();
    model->setSession(session.get());
    model->setSession(nullptr);
    QSignalSpy spy(model.get(), GetParam().signal);

    // Emitted by hand, so the signals go out without any state having to change.
    emit engine->isTransportRunningChanged();
    emit session->coreChanged();
    EXPECT_EQ(spy.count(), 0);
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Models, SessionSwap, ::testing::ValuesIn(swapCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
