// The teacher's lesson bookmark in each practice tool that hosts it, the real button as the
// shell hands it down: shown only in teacher mode and following the switch while shown; a
// click previews the tool's content, and adding it keeps it in the next lesson's list of the
// teacher library file under the tool's title.

#include "Teacher/screens/TeacherReviewFixture.h"

#include "Common/Json.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"

#include <functional>

using namespace teacherreview;

namespace {

struct Host {
    const char* name;
    // The tool's QML, with `%1` where the bookmark component goes.
    const char* qml;
    // The slot (a Loader) the tool keeps the bookmark in.
    const char* slot;
    const char* buttonText;
    const char* kind;
};

const Host hosts[] = {
    {"circle", "ZavePage { anchors.fill: parent; ZaveCircleView { id: tool; session: host.session; lessonBookmark: %1 } }",
     "circle.lessonBookmark", "Circle\n→ lesson", "circle"},
    {"chord-lens", "ZaveLensView { id: tool; anchors.fill: parent; session: host.session; lessonBookmark: %1 }",
     "lens.lessonBookmark", "Lesson", "chord"},
    {"strum", "ZaveStrumView { id: tool; anchors.fill: parent; session: host.session; lessonBookmark: %1 }",
     "strum.lessonBookmark", "Strum → lesson", "strum"},
    {"scale-position", "ZaveScaleLensView { id: tool; anchors.fill: parent; session: host.session; lessonBookmark: %1 }",
     "scaleLens.guitar.lessonBookmark", "Position → lesson", "scale"},
};

class LessonBookmark : public TeacherReviewTest {
protected:
    void SetUp() override {
        startAndLoad();
        openLibrary({});
    }
    void showHost(const Host& h) {
        scene.reset();
        const QString bookmark = QStringLiteral("Component { TeacherBookmarkButton { store: host.store } }");
        scene = std::make_unique<testsupport::QmlScene>(
            QStringLiteral("import QtQuick\nimport Veltrane.Style\nimport Veltrane.TeacherScreens\nimport Veltrane.HarmonyScreens\n"
                           "import Veltrane.LensesScreens\nimport Veltrane.GuitarScreens\n"
                           "Item { id: host; property QtObject session; property QtObject store\n")
                + QString::fromUtf8(h.qml).arg(bookmark) + QStringLiteral(" }"),
            QSize(430, 900));
        ASSERT_NE(scene->root(), nullptr) << scene->warnings().join(QLatin1Char('\n')).toStdString();
        scene->root()->setProperty("store", QVariant::fromValue<QObject*>(teacher.get()));
        scene->root()->setProperty("session", QVariant::fromValue<QObject*>(session.get()));
        scene->settle();
    }
    // The bookmark in the tool's own slot (the scale lens has a second one in its header).
    QQuickItem* button(const Host& h) const {
        QQuickItem* slot = testsupport::findShown(scene->window().contentItem(), QString::fromUtf8(h.slot));
        return slot ? testsupport::findShown(slot, QStringLiteral("teacher.bookmark")) : nullptr;
    }
    void click(QQuickItem* target) {
        ASSERT_NE(target, nullptr);
        testsupport::scrollIntoView(target);
        scene->settle();
        testsupport::click(scene->window(), target);
        scene->settle();
    }
    // The title the tool shows its content under, read from the screen.
    QString shownTitle(const Host& h) const {
        const QString name = QString::fromUtf8(h.name);
        if (name == QLatin1String("circle"))
            return QStringLiteral("Circle of fifths");
        if (name == QLatin1String("chord-lens"))
            return text(QStringLiteral("lens.chordName"));
        if (name == QLatin1String("strum"))
            return session->composition().strum.title;
        QObject* lens = scene->find(QStringLiteral("scaleLens.panel"))->property("model").value<QObject*>();
        return lens->property("scaleLabel").toString() + QStringLiteral(" · ") + text(QStringLiteral("scaleLens.guitar.shape"))
            + QStringLiteral(" · frets ") + text(QStringLiteral("scaleLens.guitar.frets")).section(QStringLiteral(" · "), 1);
    }
    std::vector<TeacherMaterial> pending() const { return onDisk().pendingMaterials.value_or(std::vector<TeacherMaterial>{}); }
};

TEST_F(LessonBookmark, EachToolHandsItsContentToTheNextLessonOnlyInTeacherMode) {
    for (const Host& h : hosts) {
        SCOPED_TRACE(h.name);
        TeacherExperience::setTeacherMode(false);
        openLibrary({});
        showHost(h);
        EXPECT_EQ(button(h), nullptr) << "nothing outside teacher mode";
        EXPECT_FALSE(testsupport::findShown(scene->window().contentItem(), QString::fromUtf8(h.slot)))
            << "and no room kept for it";

        // The switch turned on while the tool is shown brings the button at once.
        TeacherExperience::setTeacherMode(true);
        scene->settle();
        QQuickItem* shown = button(h);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->property("text").toString(), QString::fromUtf8(h.buttonText));
        EXPECT_EQ(shown->property("accessibleValue").toString(), QStringLiteral("Not included"));

        const QString title = shownTitle(h);
        click(shown);
        ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
        EXPECT_EQ(text(QStringLiteral("teacher.material.title")), title);
        tap(QStringLiteral("teacher.material.toggle"));
        EXPECT_EQ(accessible(QStringLiteral("teacher.material.status")), QStringLiteral("Included in lesson"));
        tap(QStringLiteral("teacher.material.done"));

        // Nothing records: the library file keeps it for the next lesson, with the tool's content.
        const std::vector<TeacherMaterial> kept = pending();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front().title, title);
        const ZaveSharedLesson link = ZaveSharedLesson::readLink(kept.front().url);
        const std::optional<ZaveLessonMaterial> content = link.material ? link.material : link.extendedMaterial;
        ASSERT_TRUE(content);
        EXPECT_EQ(content->kind, QString::fromUtf8(h.kind));
        EXPECT_EQ(kept.front().id, TeacherMaterialCatalog::stableID(QStringLiteral("bookmark:") + title + QLatin1Char(':')
                                                                     + QString::fromStdString(common::json::write(content->toJson()))));
        EXPECT_TRUE(kept.front().diagram) << "with its diagram";
        shown = button(h);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->property("accessibleValue").toString(), QStringLiteral("Included"));
        screenshots(QStringLiteral("bookmark-") + QString::fromUtf8(h.name));

        // Off again: gone at once; on: back, and still included.
        TeacherExperience::setTeacherMode(false);
        scene->settle();
        EXPECT_EQ(button(h), nullptr);
        TeacherExperience::setTeacherMode(true);
        scene->settle();
        ASSERT_NE(button(h), nullptr);
        EXPECT_EQ(button(h)->property("accessibleValue").toString(), QStringLiteral("Included"));
        EXPECT_EQ(pending().size(), 1u) << "the button itself changes nothing";
    }
}

} // namespace
