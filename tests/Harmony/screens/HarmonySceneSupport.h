#pragma once

// A harmony screen shown over a session fixture and driven as a student would: by the
// objectNames of its controls (support/ScreenTest.h), with the harmony's own reads.

#include "support/QmlTestSupport.h"
#include "support/ScreenTest.h"
#include "support/TestSupport.h"

#include "Session/SessionFixture.h"
#include "Style/EveryLook.h"
#include "Style/StyleTestSupport.h"

#include <QQuickItem>

#include <memory>

namespace harmonytest {

using Theme = ZaveConsoleTheme;

using testsupport::findShown;

// A harmony screen's scene over a session fixture: the recording stand-in of the audio engine, or
// the app's engine on a null device.
template <typename Base>
class HarmonyScene : public testsupport::ScreenTest<Base> {
protected:
    using Base::audio;
    using Base::session;
    using Base::settle;
    using testsupport::ScreenTest<Base>::scene;
    using testsupport::ScreenTest<Base>::press;
    using testsupport::ScreenTest<Base>::item;
    using testsupport::ScreenTest<Base>::tryItem;
    using testsupport::ScreenTest<Base>::text;
    using testsupport::ScreenTest<Base>::shootEveryTheme;

    // Shows a QML document whose root takes the session as `session`.
    void showScene(const QString& qml, QSize size) { this->showQml(qml, size); }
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
    const ZaveHarmony& harmony() const { return session->composition().harmony; }
    const ZaveProgressionStep& step(int i) const { return harmony().progressionSteps[std::size_t(i)]; }
    QString label(int i) const { return harmony().stepChord(i).label; }
    std::vector<QString> setupTitles() const {
        std::vector<QString> out;
        for (const auto& s : session->savedSetups())
            out.push_back(s.title);
        return out;
    }
};

} // namespace harmonytest
