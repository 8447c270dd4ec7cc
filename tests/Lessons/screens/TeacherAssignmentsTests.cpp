// "From your teacher" on the rhythm screen and the Harmony page, driven by objectName: which
// kept lessons each page lists and in what order, and a row opening its lesson's preview.

#include "Lessons/screens/LessonScreenFixture.h"

#include "Lessons/LessonTestSupport.h"
#include "Veltrane/Lessons/screens/ZaveTeacherAssignmentsModel.h"

using namespace lessonscreen;
using namespace std::chrono_literals;

namespace {

// Checks which kept lessons a page offers as assignments, first by asking the model for its list
// and then by showing the section inside a page. Tests put entries with chosen kinds and times on
// the session, and the section follows that list even while it is on the screen. A text placed
// under the section shows through its position whether the section takes up space. Rows are found
// by the lesson's title, which need not be unique.
class TeacherAssignments : public LessonScreenTest {
protected:
    void showPage(const char* destination) {
        // The section sits in a page that passes its session on, and the destination replaces %1.
        // The text under it is the marker for the space tests.
        show(QStringLiteral("ZavePage {\n"
                            "  id: page\n"
                            "  property QtObject session\n"
                            "  ZaveTeacherAssignments { session: page.session; destination: \"%1\" }\n"
                            "  Text { objectName: \"below\"; text: \"Below\" }\n"
                            "}")
                 .arg(QLatin1String(destination)));
    }
    // A missing kind gives an entry with no material at all. The time is a parameter here because
    // the order of the list depends on it.
    KeptLessonWrapUp kept(const QString& title, std::optional<const char*> kind, QDateTime keptAt) {
        KeptLessonWrapUp k;
        k.id = QUuid::createUuid();
        k.title = title;
        k.writtenRecap = QStringLiteral("Recap of ") + title;
        k.keptAt = keptAt;
        if (kind)
            k.assignedMaterial = lessontest::ofKind(*kind);
        return k;
    }
    QStringList listed(const char* destination) const {
        QStringList titles;
        // The model returns pointers to lessons, so the titles are copied out and nothing that
        // points at an entry is kept.
        for (const KeptLessonWrapUp* k :
             ZaveTeacherAssignmentsModel::listed(session->keptLessons(), QLatin1String(destination)))
            titles << k->title;
        return titles;
    }
};

TEST_F(TeacherAssignments, EachPageListsTheKindsThatBelongThereLatestFirst) {
    const QDateTime now = clock.now();
    // The entries stand out of time order on purpose, and the one without material is the latest:
    // were it listed, it would come first.
    session->setKeptLessons({kept(QStringLiteral("No material"), std::nullopt, now.addSecs(50)),
                             kept(QStringLiteral("Groove A"), "groove", now),
                             kept(QStringLiteral("Chord"), "chord", now.addSecs(10)),
                             kept(QStringLiteral("Strum"), "strum", now.addSecs(20)),
                             kept(QStringLiteral("Groove B"), "groove", now),
                             kept(QStringLiteral("Scale"), "scale", now.addSecs(30)),
                             kept(QStringLiteral("Circle"), "circle", now.addSecs(5)),
                             kept(QStringLiteral("Progression"), "progression", now.addSecs(40))});
    EXPECT_EQ(listed("rhythm"), (QStringList{"Strum", "Groove A", "Groove B"})) << "equal times keep the notebook's order";
    // By the seconds added, progression 40, scale 30, chord 10 and circle 5. The grooves and the
    // strum are missing because they belong to the rhythm page.
    EXPECT_EQ(listed("harmony"), (QStringList{"Progression", "Scale", "Chord", "Circle"}));
    // A name the model does not know gets the harmony list, not an empty one.
    EXPECT_EQ(listed("anything"), listed("harmony"));

    showPage("rhythm");
    ASSERT_TRUE(shows(QStringLiteral("assignments.rhythm")));
    EXPECT_TRUE(shows(QStringLiteral("assignment.Groove A")));
    EXPECT_FALSE(shows(QStringLiteral("assignment.Chord")));
    // The same order again, now by position on the screen: the smaller y is the higher row.
    EXPECT_LT(yOf(QStringLiteral("assignment.Strum")), yOf(QStringLiteral("assignment.Groove A")));
    EXPECT_LT(yOf(QStringLiteral("assignment.Groove A")), yOf(QStringLiteral("assignment.Groove B")));
    screenshots(QStringLiteral("assignments-rhythm"));

    showPage("harmony");
    EXPECT_TRUE(shows(QStringLiteral("assignment.Chord")));
    EXPECT_FALSE(shows(QStringLiteral("assignment.Groove A")));
    EXPECT_FALSE(shows(QStringLiteral("assignment.No material")));
}

TEST_F(TeacherAssignments, WithNothingToListTheSectionTakesNoSpace) {
    // The notebook is not empty; its one entry belongs to the other page, which must count as
    // nothing to list here.
    session->setKeptLessons({kept(QStringLiteral("Chord"), "chord", clock.now())});
    showPage("rhythm");
    EXPECT_FALSE(shows(QStringLiteral("assignments.rhythm")));
    // The marker's place without the section is the measure for both checks that follow.
    const double emptyY = yOf(QStringLiteral("below"));

    // A groove kept now shows at once, and goes with its kept lesson.
    session->setKeptLessons({kept(QStringLiteral("Groove"), "groove", clock.now()), session->keptLessons().front()});
    scene->settle();
    ASSERT_TRUE(shows(QStringLiteral("assignment.Groove")));
    EXPECT_GT(yOf(QStringLiteral("below")), emptyY);
    session->setKeptLessons({session->keptLessons().back()});
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("assignments.rhythm")));
    // The same position to the point: no margin or heading of the section may remain.
    EXPECT_EQ(yOf(QStringLiteral("below")), emptyY);
}

TEST_F(TeacherAssignments, ARowOpensItsLessonInThePreviewAlreadyKept) {
    // Two kinds that both belong on the rhythm page, with one title, so two rows get the same
    // objectName.
    session->setKeptLessons({kept(QStringLiteral("Shuffle groove"), "groove", clock.now()),
                             kept(QStringLiteral("Shuffle groove"), "strum", clock.now() - 1h)});
    showPage("rhythm");
    int rows = 0;
    // A lookup by name gives one item, so the rows are counted by walking the item tree. The
    // function calls itself, which is why it is a named std::function.
    std::function<void(QQuickItem*)> count = [&](QQuickItem* item) {
        rows += item->objectName() == QLatin1String("assignment.Shuffle groove") ? 1 : 0;
        for (QQuickItem* child : item->childItems())
            count(child);
    };
    count(scene->window().contentItem());
    EXPECT_EQ(rows, 2) << "two lessons with one title share the identifier";

    // The name fits both rows, and the checks below hold for either lesson.
    tap(QStringLiteral("assignment.Shuffle groove"));
    ASSERT_TRUE(shows(QStringLiteral("lessonPreview")));
    EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), QStringLiteral("Shuffle groove"));
    EXPECT_TRUE(shows(QStringLiteral("lesson.exists")));
    EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Keep existing entry"));
    EXPECT_TRUE(shows(QStringLiteral("lesson.openMaterial")));
    screenshots(QStringLiteral("assignments-preview"));
    tap(QStringLiteral("lessonPreview.cancel"));
    EXPECT_FALSE(shows(QStringLiteral("lessonPreview")));
    // Looking at a kept lesson and cancelling neither removes nor adds an entry.
    EXPECT_EQ(session->keptLessons().size(), 2u);
}

} // namespace
