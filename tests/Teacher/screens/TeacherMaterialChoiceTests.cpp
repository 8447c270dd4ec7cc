// Choosing materials for the next lesson (or the lesson being recorded) from the practice
// tools, driven by objectName: the bookmark and its preview sheet, the toggle, the materials
// section, the chord-scale shape choices, and the teacher library file after each step.

#include "Teacher/screens/TeacherReviewFixture.h"

#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Platform/AudioSession.h"
#include "Veltrane/Platform/AudioBackend.h"
#include "Veltrane/Teacher/TeacherExperience.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

using namespace teacherreview;
using namespace teacherfixtures;

namespace {

// Scans the catalogue in order and returns the first match, so a loose predicate depends on
// catalogue order. When nothing matches, it records a test failure without stopping the test and
// hands back the first entry, so later failures in that test may be mere consequences. The
// catalogue must hold at least one material for that fallback. The result is a reference; the
// callers here copy it before changing it.
const TeacherMaterial& catalogued(const std::function<bool(const TeacherMaterial&)>& wanted) {
    for (const TeacherMaterial& m : TeacherMaterialCatalog::all())
        if (wanted(m))
            return m;
    ADD_FAILURE() << "no such catalogue material";
    return TeacherMaterialCatalog::all().front();
}

// Decodes the material's own link, so the tests feed the components the same content that the
// catalogue entry carries. A link holds its content in either material or extendedMaterial, and
// the second is read without a check: pass only materials whose link decodes to one of the two.
ZaveLessonMaterial targetOf(const TeacherMaterial& m) {
    ZaveSharedLesson lesson = ZaveSharedLesson::readLink(m.url);
    return lesson.material ? *lesson.material : *lesson.extendedMaterial;
}

// Each test starts from a library with one student and no chosen materials. Tests that need
// something already chosen edit the ledger and call openLibrary again before they show a
// component.
class MaterialChoice : public TeacherReviewTest {
protected:
    // The base set-up has to come first, because openLibrary builds on the fixture it prepares.
    // The catalogue entry is copied into scale, the material that most tests here choose.
    void SetUp() override {
        TeacherReviewTest::SetUp();
        TeacherLedger ledger;
        ledger.students = {student()};
        openLibrary(ledger);
        scale = catalogued([](const TeacherMaterial& m) { return m.title == QStringLiteral("F minor pentatonic"); });
    }
    // Reads the library file afresh on each call, so the checks see what was really saved and not
    // what the screen believes. A ledger with no list and one with an empty list both come back as
    // an empty vector.
    std::vector<TeacherMaterial> pending() { return onDisk().pendingMaterials.value_or(std::vector<TeacherMaterial>{}); }
    TeacherMaterial scale;
};

TEST_F(MaterialChoice, TheBookmarkPreviewsTheToolsContentAndAddsItToTheNextLesson) {
    show(QStringLiteral("TeacherBookmarkButton { property QtObject session; title: \"F minor pentatonic\"; buttonTitle: \"Lesson\" }"));
    // The target is a C++ value that the QML text cannot spell out, so it is handed over once the
    // component exists. The checks wait for settle(), after the bindings have seen it.
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("teacher.bookmark")), QStringLiteral("Lesson"));
    EXPECT_EQ(item(QStringLiteral("teacher.bookmark"))->property("accessibleValue").toString(), QStringLiteral("Not included"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.bookmark"), "description"),
              QStringLiteral("Preview this material, then add it to or remove it from the lesson"));

    tap(QStringLiteral("teacher.bookmark"));
    // The remaining steps work inside the preview sheet, so the test stops here if the sheet did
    // not open.
    ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
    EXPECT_EQ(text(QStringLiteral("teacher.material.title")), QStringLiteral("F minor pentatonic"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.material.emailNote"))) << "no lesson: the next lesson's list";
    tap(QStringLiteral("teacher.material.toggle"));
    ASSERT_EQ(pending().size(), 1u);
    const TeacherMaterial kept = pending().front();
    EXPECT_EQ(kept.title, QStringLiteral("F minor pentatonic"));
    // The id is derived from the text "bookmark:", the title, a colon and the target's JSON.
    // Changing that prefix, the title or the way the JSON is written gives a different id, and a
    // material saved earlier would then no longer be recognised as included.
    EXPECT_EQ(kept.id, TeacherMaterialCatalog::stableID(QStringLiteral("bookmark:F minor pentatonic:")
                                                            + QString::fromStdString(common::json::write(targetOf(scale).toJson()))));
    tap(QStringLiteral("teacher.material.done"));
    EXPECT_EQ(item(QStringLiteral("teacher.bookmark"))->property("accessibleValue").toString(), QStringLiteral("Included"));
    EXPECT_EQ(item(QStringLiteral("teacher.bookmark"))->property("symbolName").toString(), QStringLiteral("bookmark.fill"));

    // The same content under another title is another material.
    scene->root()->setProperty("title", QStringLiteral("F minor pentatonic · Position 1"));
    scene->settle();
    EXPECT_EQ(item(QStringLiteral("teacher.bookmark"))->property("accessibleValue").toString(), QStringLiteral("Not included"));
    // The label comes from buttonTitle, so changing the material's title leaves it as it was.
    EXPECT_EQ(text(QStringLiteral("teacher.bookmark")), QStringLiteral("Lesson"));
}

// While a lesson records, both ways of choosing put the material into that lesson, not into the
// next lesson's list.
TEST_F(MaterialChoice, WhileALessonRecordsTheBookmarkAndTheToggleAddToThatLesson) {
    // The raw pointer is kept only long enough to set the microphone. The unique_ptr below then
    // takes ownership, so nothing here may delete the backend.
    auto* backend = new platform::NullAudioBackend(48000, clock);
    platform::NullAudioBackend::NullInput microphone;
    microphone.sampleRate = 44100;
    backend->setInput(microphone);
    platform::AudioSession audioSession{std::unique_ptr<platform::AudioBackend>(backend), clock};
    // The teacher is given the address of a local object, so it has to let go of it before this
    // function returns; the last line of the test does that.
    teacher->setAudioSession(&audioSession);
    testsupport::await(teacher->startRecording(student()));
    // recordingID() is empty when recording did not start. Stopping here keeps the next line from
    // dereferencing an empty optional, and the teacher's message tells why the start failed.
    ASSERT_TRUE(teacher->recordingID()) << teacher->messageText().toStdString();
    const QUuid recording = *teacher->recordingID();
    // Collects the titles saved in the recorded lesson, in their stored order. If the lesson is
    // not in the file, the list is simply empty.
    const auto titlesInRecording = [&] {
        QStringList out;
        for (const TeacherLesson& l : onDisk().lessons)
            if (l.id == recording)
                for (const TeacherMaterial& m : l.materials)
                    out << m.title;
        return out;
    };
    // The lesson may already hold materials when recording starts. Comparing with this list plus
    // the added titles checks that the new ones go to the end, once each, and that the earlier
    // ones stay.
    const QStringList before = titlesInRecording();

    show(QStringLiteral("TeacherBookmarkButton { property QtObject session; title: \"F minor pentatonic\" }"));
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    tap(QStringLiteral("teacher.bookmark"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
    tap(QStringLiteral("teacher.material.toggle"));
    tap(QStringLiteral("teacher.material.done"));
    EXPECT_TRUE(pending().empty()) << "not the next lesson's list";
    EXPECT_EQ(titlesInRecording(), before + QStringList(QStringLiteral("F minor pentatonic")));
    EXPECT_EQ(item(QStringLiteral("teacher.bookmark"))->property("accessibleValue").toString(), QStringLiteral("Included"));

    // The toggle sits inside a page here, so the alias on the page lets setProperty on the root
    // reach the toggle's target. From here on, scene->root() is this page and no longer the
    // bookmark.
    show(QStringLiteral("ZavePage { id: host; property QtObject session; property QtObject store\n"
                        "  property alias target: toggle.target\n"
                        "  TeacherMaterialToggle { id: toggle; store: host.store; title: \"F minor pentatonic · Position 1\" } }"));
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    // The target is the one already added through the bookmark, but the title differs, so this tap
    // adds a second material. With the same title it would find the first one and remove it.
    tap(QStringLiteral("teacher.material.toggle"));
    EXPECT_TRUE(pending().empty()) << "not the next lesson's list";
    const QStringList both{QStringLiteral("F minor pentatonic"), QStringLiteral("F minor pentatonic · Position 1")};
    EXPECT_EQ(titlesInRecording(), before + both);
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.inclusion")), QStringLiteral("Included in lesson"));

    teacher->finishRecording(false);
    // finishRecording can return while the audio is still being stored. The wait lets that work
    // end before the audio session is taken away and destroyed.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !teacher->isStoringAudio(recording); }, 30000));
    teacher->setAudioSession(nullptr); // this test's session ends here
}

TEST_F(MaterialChoice, TheBookmarkShowsNothingOutsideTeacherMode) {
    // The setting is written before the component is created, so this covers the value read at the
    // start. The next test covers a switch made while the bookmark is on screen.
    QSettings().setValue(QStringLiteral("practice.teacherEnabled"), false);
    show(QStringLiteral("TeacherBookmarkButton { property QtObject session; title: \"F minor pentatonic\" }"));
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("teacher.bookmark")));
}

TEST_F(MaterialChoice, TheBookmarkFollowsTheTeacherModeSwitchWhileShown) {
    TeacherLedger ledger = onDisk();
    // Built from the same title and target that the bookmark will get, so both arrive at the same
    // id. That is what lets the bookmark report Included later without a tap.
    ledger.pendingMaterials = std::vector<TeacherMaterial>{TeacherMaterialCatalog::make(
        QStringLiteral("F minor pentatonic"), targetOf(scale), {}, std::nullopt, true, false, std::nullopt)};
    // Reopening puts the edited ledger in place before the component is shown; changing the local
    // copy alone would have no effect.
    openLibrary(ledger);
    TeacherExperience::setTeacherMode(false);
    show(QStringLiteral("TeacherBookmarkButton { property QtObject session; title: \"F minor pentatonic\"; buttonTitle: \"Lesson\" }"));
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("teacher.bookmark")));
    EXPECT_EQ(scene->root()->implicitWidth(), 0) << "a hidden bookmark takes no room";

    TeacherExperience::setTeacherMode(true);
    scene->settle();
    ASSERT_TRUE(shows(QStringLiteral("teacher.bookmark")));
    EXPECT_GT(scene->root()->implicitWidth(), 0);
    EXPECT_EQ(item(QStringLiteral("teacher.bookmark"))->property("accessibleValue").toString(), QStringLiteral("Included"))
        << "the material is built when the switch turns on";

    // Switching off again checks the way back: the bookmark must disappear and give up its width
    // even after it has been built and shown.
    TeacherExperience::setTeacherMode(false);
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("teacher.bookmark")));
    EXPECT_EQ(scene->root()->implicitWidth(), 0);
}

TEST_F(MaterialChoice, TheToggleAddsAndRemovesTheSameMaterial) {
    show(QStringLiteral("ZavePage { id: host; property QtObject session; property QtObject store\n"
                        "  property alias target: toggle.target\n"
                        "  TeacherMaterialToggle { id: toggle; store: host.store; title: \"F minor pentatonic\" } }"));
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.inclusion")), QStringLiteral("Not included"));
    EXPECT_EQ(text(QStringLiteral("teacher.material.toggle")), QStringLiteral("Add to lesson"));
    // The first tap adds and the second removes, because title and target stay the same and so
    // lead to the same id. The saved list goes from empty to one material and back to empty.
    tap(QStringLiteral("teacher.material.toggle"));
    EXPECT_EQ(pending().size(), 1u);
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.inclusion")), QStringLiteral("Included in lesson"));
    EXPECT_EQ(text(QStringLiteral("teacher.material.toggle")), QStringLiteral("Remove from lesson"));
    screenshots(QStringLiteral("toggle"));
    tap(QStringLiteral("teacher.material.toggle"));
    EXPECT_TRUE(pending().empty());

    // A target that is no material: the preparation error and a disabled button.
    scene->root()->setProperty("target", QVariant());
    scene->settle();
    EXPECT_FALSE(enabled(QStringLiteral("teacher.material.toggle")));
    EXPECT_EQ(text(QStringLiteral("teacher.material.error")),
              QStringLiteral("This material could not be prepared. Try a shorter groove."));
}

// The groove lesson sheet hands the toggle its target before its title: the material is made
// once both are there (the title is part of its identity), with no error left from the moment
// the title was still empty.
TEST_F(MaterialChoice, TheToggleIsReadyWhenItsTitleArrivesAfterItsTarget) {
    show(QStringLiteral("ZavePage { id: host; property QtObject session; property QtObject store\n"
                        "  property alias target: toggle.target; property alias title: toggle.title\n"
                        "  TeacherMaterialToggle { id: toggle; store: host.store } }"));
    scene->root()->setProperty("target", QVariant::fromValue(targetOf(scale)));
    scene->settle();
    // Only the disabled button is checked at this point. Whether an error shows is checked after
    // the title has arrived, when none may be left.
    EXPECT_FALSE(enabled(QStringLiteral("teacher.material.toggle"))) << "no title yet";
    scene->root()->setProperty("title", QStringLiteral("F minor pentatonic"));
    scene->settle();
    EXPECT_FALSE(shows(QStringLiteral("teacher.material.error"))) << text(QStringLiteral("teacher.material.error")).toStdString();
    ASSERT_TRUE(enabled(QStringLiteral("teacher.material.toggle")));
    tap(QStringLiteral("teacher.material.toggle"));
    ASSERT_EQ(pending().size(), 1u);
    // The saved title shows that the material was made after the title arrived, not from the empty
    // title it began with.
    EXPECT_EQ(pending().front().title, QStringLiteral("F minor pentatonic"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.inclusion")), QStringLiteral("Included in lesson"));
}

TEST_F(MaterialChoice, TheNextLessonSectionIncludesAndRemovesWithOneClick) {
    TeacherLedger ledger = onDisk();
    ledger.pendingMaterials = std::vector<TeacherMaterial>{scale};
    openLibrary(ledger);
    show(QStringLiteral("ZavePage { id: host; property QtObject session; property QtObject store\n"
                        "  property alias materials: section.materials; readonly property alias title: section.title\n"
                        "  TeacherMaterialsSection { id: section; store: host.store } }"));
    // Picked by a different link, so the two rows differ in content whichever entry the catalogue
    // lists first.
    const TeacherMaterial other = catalogued([&](const TeacherMaterial& m) { return m.url != scale.url; });
    scene->root()->setProperty("materials", teacherscreen::materialValues({scale, other}));
    scene->settle();
    EXPECT_EQ(scene->root()->property("title").toString(), QStringLiteral("Materials for the next lesson"));
    // Each row's object names end in the material's id, so the test can address a row without
    // relying on its position.
    const QString first = QStringLiteral("teacher.material.quickToggle.") + idText(scale.id);
    const QString second = QStringLiteral("teacher.material.quickToggle.") + idText(other.id);
    EXPECT_EQ(accessible(first, "description"), QStringLiteral("Included"));
    EXPECT_EQ(accessible(second, "description"), QStringLiteral("Not included"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.") + idText(scale.id), "description"),
              QStringLiteral("Preview lesson material"));
    // The saved list starts as scale, becomes scale and other after the first tap, and ends as
    // other alone. One check of the final list therefore covers both adding and removing.
    tap(second);
    tap(first);
    ASSERT_EQ(pending().size(), 1u);
    EXPECT_EQ(pending().front().url, other.url);
    EXPECT_EQ(accessible(first, "description"), QStringLiteral("Not included")) << "the row stays, its circle empties";
    screenshots(QStringLiteral("next-lesson"));
}

TEST_F(MaterialChoice, ShapesAreOfferedOnlyForAChordScaleOfExactlySevenChordsAndStayWithIt) {
    // The title alone is not enough: the diagram must be present, be a progression and have seven
    // chords. The presence test comes first because the later conditions dereference the diagram.
    const TeacherMaterial chordScale = catalogued([](const TeacherMaterial& m) {
        return m.title.contains(QStringLiteral("chord scale"), Qt::CaseInsensitive) && m.diagram
               && m.diagram->kind == QStringLiteral("progression") && m.diagram->chords.size() == 7;
    });
    show(QStringLiteral("Item { id: host; property QtObject session; property QtObject store; property var material\n"
                        "  TeacherMaterialPreview { store: host.store; material: host.material; shown: true } }"));
    // Tests the limit from both sides: 6 keeps the first six chords, 7 keeps them all, and 8 takes
    // all seven and appends the first chord again. The same preview is reused, so the shapes
    // control must also appear and disappear as the material changes.
    for (const qsizetype count : {6, 7, 8}) {
        SCOPED_TRACE(count);
        TeacherMaterial shaped = chordScale;
        shaped.diagram->chords = chordScale.diagram->chords.mid(0, std::min<qsizetype>(count, 7));
        while (shaped.diagram->chords.size() < count)
            shaped.diagram->chords << chordScale.diagram->chords.front();
        scene->root()->setProperty("material", teacherscreen::materialValue(shaped));
        scene->settle();
        EXPECT_EQ(shows(QStringLiteral("teacher.chordScale.shapes")), count == 7);
    }

    // Shapes chosen for the chord scale do not carry over to the next material opened in the sheet.
    scene->root()->setProperty("material", teacherscreen::materialValue(chordScale));
    scene->settle();
    tap(QStringLiteral("teacher.chordScale.shapes"));
    tap(QStringLiteral("teacher.chordScale.all"));
    tap(QStringLiteral("choice.2"));
    scene->root()->setProperty("material", teacherscreen::materialValue(scale));
    scene->settle();
    EXPECT_EQ(text(QStringLiteral("teacher.material.title")), scale.title);
    tap(QStringLiteral("teacher.material.toggle"));
    const auto kept = pending();
    // A count of one also shows that choosing shapes saves nothing by itself; only the toggle
    // writes to the list.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].url, scale.url) << "the material on screen, not the reshaped chord scale";
}

TEST_F(MaterialChoice, EachChordScaleShapeFamilyIsAMaterialOfItsOwn) {
    const TeacherMaterial chordScale = catalogued([](const TeacherMaterial& m) {
        return m.title.contains(QStringLiteral("chord scale"), Qt::CaseInsensitive) && m.diagram
               && m.diagram->kind == QStringLiteral("progression") && m.diagram->chords.size() == 7;
    });
    TeacherLedger ledger = onDisk();
    // The unchanged chord scale is already chosen, so the first status check shows that opening it
    // in the preview, with its shapes still on automatic, keeps its id.
    ledger.pendingMaterials = std::vector<TeacherMaterial>{chordScale};
    openLibrary(ledger);
    show(QStringLiteral("Item { id: host; property QtObject session; property QtObject store; property var material\n"
                        "  TeacherMaterialPreview { store: host.store; material: host.material; shown: true } }"));
    scene->root()->setProperty("material", teacherscreen::materialValue(chordScale));
    scene->settle();
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.status")), QStringLiteral("Included in lesson"));
    tap(QStringLiteral("teacher.chordScale.shapes"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.chordScale.shape.0"), "description"), QStringLiteral("Automatic"));
    // Shape rows count from 0, so row 6 belongs to the seventh and last chord.
    EXPECT_EQ(accessible(QStringLiteral("teacher.chordScale.shape.6")),
              QStringLiteral("Shape for ") + chordScale.diagram->chords[6]);
    tap(QStringLiteral("teacher.chordScale.all"));
    tap(QStringLiteral("choice.2"));
    // One choice under "all" has to reach each of the seven rows, not just the first.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(accessible(QStringLiteral("teacher.chordScale.shape.%1").arg(i), "description"),
                  QStringLiteral("E-root barre"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.status")), QStringLiteral("Not included"))
        << "the rebuilt material is a new one";
    screenshots(QStringLiteral("chord-scale-shapes"));
    // Adds the version with E-root shapes throughout as the second saved material. Changing only
    // row 3 afterwards makes yet another id, so the next toggle adds a third instead of removing
    // the second.
    tap(QStringLiteral("teacher.material.toggle"));
    tap(QStringLiteral("teacher.chordScale.shape.3"));
    tap(QStringLiteral("choice.3"));
    tap(QStringLiteral("teacher.material.toggle"));
    const auto kept = pending();
    ASSERT_EQ(kept.size(), 3u) << "the original and both shape versions";
    // New materials go to the end, so index 2 is the version made last. Its shapes are read back
    // out of the saved link, which shows that they travel with the material: row 3 has the single
    // change and row 0 still has the choice made for all.
    const auto shapes = targetOf(kept[2]).chordScaleShapes;
    ASSERT_TRUE(shapes.has_value());
    EXPECT_EQ(shapes->at(3), QStringLiteral("A-root barre"));
    EXPECT_EQ(shapes->at(0), QStringLiteral("E-root barre"));
}

TEST_F(MaterialChoice, TheGuidesListTheirSteps) {
    show(QStringLiteral("TeacherQuickStartGuide { property QtObject session; property QtObject store; width: 640; height: 1000 }"));
    EXPECT_EQ(text(QStringLiteral("teacher.guide.quickStart.title")), QStringLiteral("Teacher guide"));
    const QStringList headers{QStringLiteral("1 · Choose your student"), QStringLiteral("Schedule lessons"),
                              QStringLiteral("2 · Record the lesson"), QStringLiteral("3 · Add teaching materials"),
                              QStringLiteral("4 · Undo a material"), QStringLiteral("5 · Finish and review"),
                              QStringLiteral("6 · Change a finished wrap-up"),
                              QStringLiteral("7 · Send and return next week"),
                              QStringLiteral("Help without leaving your work")};
    // The row index is not the number in the heading: "Schedule lessons" has none, so index 0 is
    // step 1 while index 2 is step 2. The nine headings use indexes 0 to 8, and the check for
    // index 9 below catches an added section.
    for (int i = 0; i < headers.size(); ++i)
        EXPECT_EQ(must(QStringLiteral("teacher.guide.quickStart.section.%1").arg(i))->property("title").toString(), headers[i]);
    EXPECT_FALSE(shows(QStringLiteral("teacher.guide.quickStart.section.9")));
    screenshots(QStringLiteral("guide-quick-start"));

    show(QStringLiteral("TeacherMaterialsGuide { property QtObject session; property QtObject store; width: 640; height: 1000 }"));
    EXPECT_EQ(text(QStringLiteral("teacher.guide.materials.title")), QStringLiteral("Add lesson materials"));
    // Finding index 4 but not index 5 pins the end of this guide. A section added or removed there
    // must be matched here.
    EXPECT_TRUE(shows(QStringLiteral("teacher.guide.materials.section.4")));
    EXPECT_FALSE(shows(QStringLiteral("teacher.guide.materials.section.5")));
    EXPECT_TRUE(allText(QStringLiteral("teacher.guide.materials.section.4")).contains(QStringLiteral("Add to my notebook")));
}

} // namespace
