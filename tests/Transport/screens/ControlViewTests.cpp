// The level fader and the tone dial on screen: drag, wheel, keyboard and accessibility steps,
// with the owner writing every change back as the mixer does.

#include "TransportFixture.h"

#include <QCoreApplication>
#include <QWheelEvent>

using namespace transporttest;

namespace {

// Shows two faders and a dial whose onEdited handlers assign the new value back, so the tests can
// send input and read the result from the value property. The short fader has no room for the knob
// to travel. A second fixture reuses the same helpers on a scrolling page, where focus decides
// whether the wheel turns a control or moves the page.
const char* const controlsScene = R"(
Item {
    property QtObject session
    Row {
        ZaveLevelFader {
            objectName: "fader"; width: 44; height: 152; label: "Drums level"; value: 0.5
            onEdited: (v) => value = v
        }
        ZaveLevelFader {
            objectName: "shortFader"; width: 44; height: 20; label: "Short level"; value: 0.5
            onEdited: (v) => value = v
        }
        ZaveToneDial {
            objectName: "dial"; width: 60; label: "Drums tone, low-pass to high-pass"; value: 0.3
            onEdited: (v) => value = v
        }
    }
}
)";

class Controls : public TransportTest {
protected:
    // Shows the scene without starting a session, since these controls work from their own
    // properties.
    void SetUp() override { show(controlsScene, QSize(200, 360)); }
    double value(const char* name) const { return item(QString::fromUtf8(name))->property("value").toDouble(); }
    void setValue(const char* name, double v) { item(QString::fromUtf8(name))->setProperty("value", v); }
};

TEST_F(Controls, FaderKnobJumpsToThePressAndFollowsTheDrag) {
    // A press without movement at y = 76, the knob's centre at 0.5, must not shift the value.
    drag(QStringLiteral("fader"), QPointF(22, 76), QPointF(22, 76));
    EXPECT_DOUBLE_EQ(value("fader"), 0.5);
    // The pointer also moves sideways, from 5 to 30, which must not matter: y = 10 alone gives
    // 1.0.
    drag(QStringLiteral("fader"), QPointF(5, 142), QPointF(30, 10));
    EXPECT_DOUBLE_EQ(value("fader"), 1.0);
    // The drag ends far below the fader's 152 points; the value follows it out and stops at 0.
    drag(QStringLiteral("fader"), QPointF(22, 100), QPointF(22, 300));
    EXPECT_DOUBLE_EQ(value("fader"), 0.0);
    // y is the knob's top edge and 8 takes it to the centre, which stands at 142 when the value is
    // 0.
    EXPECT_DOUBLE_EQ(item(QStringLiteral("knob"))->y() + 8, 142);
}

TEST_F(Controls, AFaderWithoutTravelIgnoresDragsButTakesSteps) {
    // At a height of 20 there is no travel, so no position can be turned into a value and the
    // press is dropped.
    drag(QStringLiteral("shortFader"), QPointF(22, 2), QPointF(22, 18));
    EXPECT_DOUBLE_EQ(value("shortFader"), 0.5);
    // Keys add a step to the current value and need no travel: 0.5 + 0.05.
    key(QStringLiteral("shortFader"), Qt::Key_Up);
    EXPECT_NEAR(value("shortFader"), 0.55, 1e-12);
}

TEST_F(Controls, WheelAndArrowKeysStepByATwentiethAndStopAtFull) {
    for (const char* name : {"fader", "dial"}) {
        setValue(name, 0.33);
        // The wheel acts on a control only while it has focus, so this comes before the notches.
        item(QString::fromUtf8(name))->forceActiveFocus();
        // 120 is one notch of an ordinary wheel. From here the value runs 0.33, 0.38, 0.33, 0.28,
        // then 0.33 on Right and 0.28 on Down.
        wheel(QString::fromUtf8(name), 120);
        EXPECT_NEAR(value(name), 0.38, 1e-12) << name;
        wheel(QString::fromUtf8(name), -120);
        wheel(QString::fromUtf8(name), -120);
        EXPECT_NEAR(value(name), 0.28, 1e-12) << name;
        key(QString::fromUtf8(name), Qt::Key_Right);
        EXPECT_NEAR(value(name), 0.33, 1e-12) << name;
        key(QString::fromUtf8(name), Qt::Key_Down);
        EXPECT_NEAR(value(name), 0.28, 1e-12) << name;
        setValue(name, 0.98);
        key(QString::fromUtf8(name), Qt::Key_Up);
        // The first press already reaches 1.0 from 0.98; the second shows that it stays there.
        key(QString::fromUtf8(name), Qt::Key_Up);
        EXPECT_DOUBLE_EQ(value(name), 1.0) << name;
    }
}

// The controls on a page taller than the window: a wheel over one the user has not clicked
// scrolls the page and leaves the control as it was; after a click it turns the control.
const char* const scrollingControlsScene = R"(
ZavePage {
    property QtObject session
    ZaveLevelFader {
        objectName: "fader"; width: 44; height: 152; label: "Drums level"; value: 0.5
        onEdited: (v) => value = v
    }
    ZaveToneDial {
        objectName: "dial"; width: 60; label: "Drums tone, low-pass to high-pass"; value: 0.5
        onEdited: (v) => value = v
    }
    ZaveStepper {
        objectName: "stepper"; from: 0; to: 20; value: 10
        onValueModified: value = value
    }
    Item { implicitHeight: 900; implicitWidth: 10 }
}
)";

// A mouse wheel notch, each a second after the last.
class ScrollingControls : public Controls {
protected:
    // A window 400 high is shorter than the page, whose last item alone is 900, so there is
    // something to scroll. The control names match those of the other scene, so value() works here
    // too.
    void SetUp() override { show(scrollingControlsScene, QSize(300, 400)); }
    // Sends the event to the window at the control's centre and leaves it to Qt to deliver, so the
    // test sees whether the control or the page takes it.
    void scroll(const QString& objectName, int angleDeltaY) {
        auto* target = item(objectName);
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // The pixel delta is empty and there is no scroll phase, as with a plain mouse wheel and
        // unlike a touchpad.
        QWheelEvent event(at, scene->window().mapToGlobal(at), QPoint(), QPoint(0, angleDeltaY),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        event.setTimestamp(m_timestamp += 1000);
        QCoreApplication::sendEvent(&scene->window(), &event);
        scene->settle();
    }

private:
    ulong m_timestamp = 1000;
};

TEST_F(ScrollingControls, TheWheelOverAControlWithoutFocusScrollsThePage) {
    auto* page = item(QStringLiteral("scroller"));
    for (const char* name : {"fader", "dial", "stepper"}) {
        SCOPED_TRACE(name);
        const QString control = QString::fromUtf8(name);
        // Takes the focus away from the control that the previous pass left focused.
        scene->root()->forceActiveFocus();
        scene->settle();
        const double before = value(name);
        scroll(control, -120);
        EXPECT_DOUBLE_EQ(value(name), before) << "the wheel moved a control the user only scrolled over";
        // The page takes the notch as a flick (its travel runs on the animation clock).
        EXPECT_TRUE(page->property("flicking").toBool()) << "the page did not scroll";
        // A flick still running would make the later check, that the page stays still, fail.
        QMetaObject::invokeMethod(page, "cancelFlick");

        // Clicked, it is the control's: the wheel steps it and leaves the page where it is.
        item(control)->forceActiveFocus();
        // The notch goes up this time, so the value has to rise above the one read before.
        scroll(control, 120);
        EXPECT_GT(value(name), before);
        EXPECT_FALSE(page->property("flicking").toBool());
    }
}

TEST_F(Controls, EachIsOneAccessibleElementSpeakingAPercentage) {
    auto* fader = item(QStringLiteral("fader"));
    setValue("fader", 0.29);
    scene->settle();
    EXPECT_EQ(fader->property("accessibleValue").toString(), QStringLiteral("28 percent"));
    auto* dial = item(QStringLiteral("dial"));
    EXPECT_EQ(dial->property("accessibleValue").toString(), QStringLiteral("30 percent"));
    // The steps an assistive technology takes.
    for (QQuickItem* control : {fader, dial}) {
        control->setProperty("value", 0.02);
        // A QML function takes its arguments as QVariant when invoked this way. False means a step
        // down: 0.02 - 0.05 is clamped to 0.
        QMetaObject::invokeMethod(control, "step", Q_ARG(QVariant, false));
        EXPECT_DOUBLE_EQ(control->property("value").toDouble(), 0.0) << control->objectName().toStdString();
    }
}

TEST_F(Controls, DialDragCountsFromWhereItStartedAndForgetsItOnRelease) {
    const QString face = QStringLiteral("dialFace");
    const QPointF centre(30, 22);
    // The final false keeps the button down, so the moves below belong to the same drag. 60 points
    // up from 0.3 give 0.3 + 60 / 120 = 0.8.
    drag(face, centre, centre - QPointF(0, 60), false);
    EXPECT_NEAR(value("dial"), 0.8, 1e-9);
    moveTo(face, centre - QPointF(0, 200));
    EXPECT_DOUBLE_EQ(value("dial"), 1.0);
    // Back at 60 up the value is 0.8 again. Had the drag counted from the clamped 1.0, coming back
    // 140 points would have taken it to 0.
    moveTo(face, centre - QPointF(0, 60));
    EXPECT_NEAR(value("dial"), 0.8, 1e-9);
    release(face, centre - QPointF(0, 60));
    // The stored start is undefined after the release, so the next drag takes a fresh one.
    EXPECT_FALSE(item(QStringLiteral("dial"))->property("start").isValid());
    // Counts from 0.8, where the last drag ended: 0.8 - 24 / 120 = 0.6.
    drag(face, centre, centre + QPointF(0, 24));
    EXPECT_NEAR(value("dial"), 0.6, 1e-9);
}

TEST_F(Controls, DialIgnoresSidewaysDragsAndNamesItsState) {
    // 50 points sideways at one height: only vertical movement counts.
    drag(QStringLiteral("dialFace"), QPointF(5, 22), QPointF(55, 22));
    EXPECT_DOUBLE_EQ(value("dial"), 0.3);
    EXPECT_EQ(text(QStringLiteral("toneState")), QStringLiteral("Low-pass"));
    setValue("dial", 0.5);
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("toneState")), QStringLiteral("Open"));
}

} // namespace
