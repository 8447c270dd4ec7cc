#pragma once

// A harmony screen shown over a session fixture and driven as a student would: by the
// objectNames of its controls; screenshots in every theme at the standard and largest size.

#include "support/QmlTestSupport.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include <QImage>
#include <QQuickItem>

#include <memory>

namespace harmonytest {

using Theme = ZaveConsoleTheme;

using testsupport::findShown;

// A harmony screen's scene over a session fixture: the recording stand-in of the audio engine, or
// the app's engine on a null device.
template <typename Base>
class HarmonyScene : public Base {
protected:
    using Base::audio;
    using Base::session;
    using Base::settle;

    HarmonyScene() {
        styletest::useTemporarySettings();
        ZaveAppearance::shared()->setSelectedTheme(Theme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }
    ~HarmonyScene() override {
        scene.reset();
        ZaveAppearance::shared()->setSelectedTheme(Theme::original);
        ZaveAppearance::shared()->setTextSize(zavetextsize::standard);
    }

    // Shows a QML document whose root takes the session as `session`.
    void showScene(const QString& qml, QSize size) {
        scene = std::make_unique<testsupport::QmlScene>(qml, size);
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    QQuickItem* tryItem(const QString& name) const { return findShown(scene->window().contentItem(), name); }
    QQuickItem* item(const QString& name) const {
        QQuickItem* found = tryItem(name);
        if (!found)
            ADD_FAILURE() << "no visible item named " << name.toStdString();
        return found;
    }
    void press(QQuickItem* target, const QString& what) {
        ASSERT_NE(target, nullptr) << what.toStdString();
        testsupport::scrollIntoView(target);
        scene->settle();
        ASSERT_TRUE(target->isEnabled()) << what.toStdString() << " is disabled";
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    void press(const QString& name) { press(item(name), name); }
    void press(const QString& parent, const QString& child) {
        QQuickItem* outer = item(parent);
        ASSERT_NE(outer, nullptr) << parent.toStdString();
        press(scene->find(child, outer), parent + QLatin1Char('/') + child);
    }
    // A menu field: opens its sheet and takes the choice at the index; a choice that was
    // already made leaves the sheet open, which Done then closes.
    void choose(const QString& field, int index) {
        press(field);
        press(field + QStringLiteral(".choice.") + QString::number(index));
        if (tryItem(field + QStringLiteral(".done")))
            press(field + QStringLiteral(".done"));
    }
    QString text(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    const ZaveHarmony& harmony() const { return session->composition().harmony; }
    const ZaveProgressionStep& step(int i) const { return harmony().progressionSteps[std::size_t(i)]; }
    QString label(int i) const { return harmony().stepChord(i).label; }
    std::vector<QString> setupTitles() const {
        std::vector<QString> out;
        for (const auto& s : session->savedSetups())
            out.push_back(s.title);
        return out;
    }
    void shootEveryTheme(const QString& name) {
        styletest::shootEveryLook(*scene, QStringLiteral("HarmonyScreens"), name);
    }

    std::unique_ptr<testsupport::QmlScene> scene;
};

} // namespace harmonytest
