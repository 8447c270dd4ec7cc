// The fader's and the dial's geometry, steps and spoken values.

#include "support/TestSupport.h"

#include "Veltrane/Transport/screens/ZaveControlMath.h"

#include <cmath>

using namespace zavecontrolmath;

namespace {

// Checks the plain functions behind the fader and the dial with numbers in and numbers or text
// out, without a scene or a session. Where a function works on a drag, the test passes in the
// starting value, so no state carries over from call to call.
struct FaderPress {
    double y;
    double expected;
};

TEST(LevelFader, PressSetsTheValueUnderThePointerClampedToTheTravel) {
    // 152 points tall: 132 points of travel between y = 10 and y = 142.
    const FaderPress cases[] = {{10, 1.0}, {76, 0.5}, {142, 0.0}, {0, 1.0}, {160, 0.0}, {-40, 1.0}};
    for (const auto& c : cases) {
        const auto v = faderValue(c.y, 152);
        ASSERT_TRUE(v.has_value()) << "y = " << c.y;
        EXPECT_DOUBLE_EQ(*v, c.expected) << "y = " << c.y;
    }
}

TEST(LevelFader, AFaderWithoutTravelIgnoresPresses) {
    for (double height : {20.0, 12.0, 0.0})
        EXPECT_FALSE(faderValue(5, height).has_value()) << "height " << height;
    // The travel is the height less 20, 10 at each end, so 21 is the first whole height that
    // leaves any.
    EXPECT_TRUE(faderValue(5, 21).has_value());
}

TEST(LevelFader, KnobCentreFollowsTheValue) {
    EXPECT_DOUBLE_EQ(faderKnobCentre(0.5, 152), 76);
    // The reverse of the press: 10 + (1 - 0.25) * 132 = 109.
    EXPECT_DOUBLE_EQ(faderKnobCentre(0.25, 152), 109);
    EXPECT_DOUBLE_EQ(faderKnobCentre(1.0, 152), 10);
    EXPECT_DOUBLE_EQ(faderKnobCentre(0.0, 152), 142);
}

TEST(ToneDial, DragIsMeasuredFromItsStartAndComesBackAfterTheClamp) {
    // From 0.3: 60 up, then 200 up, then back to 60 up.
    EXPECT_NEAR(dialValue(0.3, -60), 0.8, 1e-12);
    // A full range takes 120 points, and up is negative: 0.3 + 200 / 120 passes 1 and is clamped.
    // The same call as before then gives 0.8 again.
    EXPECT_DOUBLE_EQ(dialValue(0.3, -200), 1.0);
    EXPECT_NEAR(dialValue(0.3, -60), 0.8, 1e-12);
    // A new drag from 0.8, 24 down.
    EXPECT_NEAR(dialValue(0.8, 24), 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(dialValue(0.1, 500), 0.0);
    EXPECT_DOUBLE_EQ(dialValue(0.0, -120), 1.0);
}

TEST(ToneDial, PointerAndStateText) {
    EXPECT_DOUBLE_EQ(dialAngle(0.5), 0);
    // The pointer sweeps 260 degrees, centred on 0.5: (0 - 0.5) * 260 = -130.
    EXPECT_DOUBLE_EQ(dialAngle(0), -130);
    EXPECT_DOUBLE_EQ(dialAngle(1), 130);
    // Both edges, 0.48 and 0.52, still count as open.
    const std::pair<double, const char*> states[] = {
        {0.4799, "Low-pass"}, {0.48, "Open"}, {0.5, "Open"}, {0.52, "Open"}, {0.5201, "High-pass"}, {0, "Low-pass"}};
    for (const auto& [value, text] : states)
        EXPECT_EQ(toneState(value), QString::fromUtf8(text)) << value;
}

TEST(ContinuousControl, SpokenAsATruncatedWholePercentage) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "50 percent"}, {0.29, "28 percent"}, {1.0, "100 percent"}, {0.0, "0 percent"}, {0.999, "99 percent"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(spokenValue(value), QString::fromUtf8(text)) << value;
}

TEST(ContinuousControl, StepsAreAddedUnsnappedAndClamped) {
    EXPECT_DOUBLE_EQ(stepped(0.98, true), 1.0);
    EXPECT_DOUBLE_EQ(stepped(1.0, true), 1.0);
    EXPECT_DOUBLE_EQ(stepped(0.02, false), 0.0);
    // A step is 0.05 and keeps the odd value: 0.33 becomes 0.38, not a multiple of 0.05.
    EXPECT_NEAR(stepped(0.33, true), 0.38, 1e-12);
    EXPECT_NEAR(stepped(0.33, false), 0.28, 1e-12);
}

} // namespace
