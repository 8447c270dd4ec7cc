// Changing a finished lesson through its wrap-up detail, as a teacher would: the notes editor
// (checklist lines, refusals that keep the sheet open), the material picker (the fixed choices
// and the catalogue search) handing its choice to the preview sheet, and adding it there.

#include "Teacher/screens/TeacherReviewFixture.h"

#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"
#include "Veltrane/Teacher/screens/TeacherCompletedNotesModel.h"
#include "Veltrane/Teacher/screens/TeacherMaterialPickerModel.h"

using namespace teacherreview;
using namespace teacherfixtures;

namespace {

// Opens one finished lesson on its detail page. `saved` stays as the lesson was before the test
// touched it; the tests use its id to read the current state from disk.
class FinishedLesson : public TeacherReviewTest {
protected:
    void SetUp() override {
        TeacherReviewTest::SetUp();
        TeacherLedger ledger;
        ledger.students = {student()};
        saved = savedLesson(1);
        ledger.lessons = {saved};
        // The library has to hold the lesson before the page is shown, since the page is given
        // nothing but the id.
        openLibrary(ledger);
        show(QStringLiteral("TeacherLessonDetail { lessonID: \"%1\" }").arg(idText(saved.id)));
    }
    TeacherLesson saved;
};

// The splitting is a static function, so this test needs neither a scene nor a library.
TEST(CompletedNotesChecklist, SplitsAtEveryKindOfLineEndAndDropsBlankItems) {
    // The third case shows that a Windows line end counts once: its text splits into One, Two and
    // blanks, and the blanks are dropped after trimming. The last case mixes the Unicode line and
    // paragraph separators with a lone carriage return, which gives four items.
    const struct {
        const char* typed;
        QStringList items;
    } cases[] = {
        {"", {}},
        {"One\n\n   \nTwo", {"One", "Two"}},
        {"  One  \r\nTwo\r\n\r\n", {"One", "Two"}},
        {"A\u2028B\u2029C\rD", {"A", "B", "C", "D"}},
    };
    // The cases are read as UTF-8 because the two Unicode separators take several bytes each.
    for (const auto& c : cases)
        EXPECT_EQ(TeacherCompletedNotesModel::checklist(QString::fromUtf8(c.typed)), c.items) << c.typed;
}

TEST_F(FinishedLesson, EditingTheWrapUpSavesTheNotesAndChecklist) {
    tap(QStringLiteral("teacher.editCompleted"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.edit.save")));
    EXPECT_EQ(text(QStringLiteral("teacher.edit.wrapUp")), QStringLiteral("Great work on barre chords today."));
    EXPECT_EQ(text(QStringLiteral("teacher.edit.steps")), QStringLiteral("Scale at 80 BPM"));
    screenshots(QStringLiteral("edit-wrap-up"));

    // Too short: refused, the sheet stays with the text as typed.
    replace(QStringLiteral("teacher.edit.wrapUp"), QStringLiteral("Too short"));
    // The text is nine characters long, one short of the ten a wrap-up needs.
    tap(QStringLiteral("teacher.edit.save"));
    EXPECT_TRUE(shows(QStringLiteral("teacher.edit.save")));
    EXPECT_EQ(text(QStringLiteral("teacher.edit.message")), QStringLiteral("Check the notes and checklist before saving."));
    EXPECT_EQ(text(QStringLiteral("teacher.edit.wrapUp")), QStringLiteral("Too short"));
    // An edit is kept in an optional of its own, and a refused save must leave that unset.
    EXPECT_FALSE(lessonOnDisk(saved.id).editedWrapUp.has_value());

    replace(QStringLiteral("teacher.edit.wrapUp"), QStringLiteral("Lovely barre chords today"));
    // Four lines are typed, one empty and one of three spaces, and two items remain. That is why
    // the chord changes appear below as practice step 1 and not 3.
    replace(QStringLiteral("teacher.edit.steps"), QStringLiteral("Scale at 90 BPM\n\n   \nChord changes"));
    tap(QStringLiteral("teacher.edit.save"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.edit.save"))) << "a saved edit closes the sheet";
    const TeacherLesson& edited = lessonOnDisk(saved.id);
    EXPECT_EQ(edited.editedWrapUp, QStringLiteral("Lovely barre chords today"));
    EXPECT_EQ(edited.editedPracticeSteps, (QStringList{QStringLiteral("Scale at 90 BPM"), QStringLiteral("Chord changes")}));
    // The page behind the sheet must show the edit without being opened again.
    EXPECT_EQ(text(QStringLiteral("teacher.wrapUp")), QStringLiteral("Lovely barre chords today"));
    EXPECT_EQ(text(QStringLiteral("teacher.practiceStep.1")), QStringLiteral("Chord changes"));

    // Cancel drops what was typed.
    tap(QStringLiteral("teacher.editCompleted"));
    replace(QStringLiteral("teacher.edit.wrapUp"), QStringLiteral("Something else entirely"));
    tap(QStringLiteral("teacher.edit.cancel"));
    // The sheet held another text when it was cancelled, so an edit written while typing would
    // show up here.
    EXPECT_EQ(lessonOnDisk(saved.id).editedWrapUp, QStringLiteral("Lovely barre chords today"));
}

// Adds nothing to the base fixture. Under its own name the test builds its own two lessons and
// runs without the page that FinishedLesson opens.
class CompletedNotes : public TeacherReviewTest {};

// The notes editor holds what the lesson it names holds: moved on to a lesson without a result,
// nothing of the lesson before stays (its private notes would be saved into the other lesson).
TEST_F(CompletedNotes, ALessonWithoutAResultLoadsNothingOfTheLessonBefore) {
    TeacherLedger ledger;
    ledger.students = {student()};
    const TeacherLesson finished = savedLesson(1);
    const TeacherLesson ready = lesson(2);
    ledger.lessons = {finished, ready};
    openLibrary(ledger);

    // The model is used directly, without the sheet, and the same object serves both lessons. A
    // fresh one for the second lesson would be empty anyway and prove nothing.
    TeacherCompletedNotesModel notes;
    notes.setLessonID(idText(finished.id));
    notes.load();
    EXPECT_EQ(notes.wrapUp(), QStringLiteral("Great work on barre chords today."));
    EXPECT_EQ(notes.steps(), QStringLiteral("Scale at 80 BPM"));
    EXPECT_EQ(notes.privateNotes(), QStringLiteral("Left hand tension."));

    notes.setLessonID(idText(ready.id));
    notes.load();
    // A null and an empty QString compare equal, so either passes.
    EXPECT_EQ(notes.wrapUp(), QString());
    EXPECT_EQ(notes.steps(), QString());
    EXPECT_EQ(notes.privateNotes(), QString());
}

TEST_F(FinishedLesson, SearchingPicksACatalogueMaterialThatThePreviewAdds) {
    tap(QStringLiteral("teacher.addCompletedMaterial"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.add.done")));
    EXPECT_TRUE(shows(QStringLiteral("teacher.add.currentProgression")));
    EXPECT_TRUE(shows(QStringLiteral("teacher.add.currentGroove")));
    // An empty search lists the blues progression presets once the catalogue is ready.
    ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("teacher.add.preparing")); }));
    // The catalogue is not ready at once after the picker opens, so the test waits twice: for the
    // preparing note to go and then for the results to hold the preset.
    ASSERT_TRUE(waitFor([&] { return allText(QStringLiteral("teacher.add.results")).contains(QStringLiteral("12-bar blues")); }));
    screenshots(QStringLiteral("picker"));

    replace(QStringLiteral("teacher.add.search"), QStringLiteral("F minor pentatonic"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.add.currentGroove"))) << "typing hides the fixed choices";
    // The expected match is worked out with the catalogue's own search and preparation, so the
    // test depends on no particular entry. Its first hit supplies the id in the choice's object
    // name and the title and link compared further down.
    const auto wanted = TeacherMaterialCatalog::search(
        QStringLiteral("F minor pentatonic"),
        TeacherMaterialPickerModel::prepareCatalogue(TeacherMaterialCatalog::all()), 150);
    ASSERT_FALSE(wanted.empty());
    const QString choice = QStringLiteral("teacher.add.choice.") + idText(wanted.front().id);
    ASSERT_TRUE(waitFor([&] { return shows(choice); }));
    tap(choice);

    // The picker closes and the chosen material's preview opens, not yet in the lesson.
    EXPECT_FALSE(shows(QStringLiteral("teacher.add.done")));
    ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
    EXPECT_EQ(text(QStringLiteral("teacher.material.title")), wanted.front().title);
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.status")), QStringLiteral("Not included"));
    EXPECT_TRUE(shows(QStringLiteral("teacher.material.diagram")));
    EXPECT_TRUE(shows(QStringLiteral("teacher.material.emailNote")));
    screenshots(QStringLiteral("preview"));
    // Choosing a material opens its preview but adds nothing. This toggle is the step that writes
    // it into the lesson, and the status changes with it.
    tap(QStringLiteral("teacher.material.toggle"));
    EXPECT_EQ(accessible(QStringLiteral("teacher.material.status")), QStringLiteral("Included in lesson"));
    const TeacherLesson& added = lessonOnDisk(saved.id);
    // The checks on the optionals and the size are fatal because the lines after them dereference
    // the list and take its first entry.
    ASSERT_TRUE(added.addedMaterials.has_value());
    ASSERT_EQ(added.addedMaterials->size(), 1u);
    EXPECT_EQ(added.addedMaterials->front().url, wanted.front().url);
    ASSERT_TRUE(added.addedDiagrams.has_value()) << "a material added to a saved wrap-up gets its diagram";
    tap(QStringLiteral("teacher.material.done"));

    // Now listed with the lesson's materials; its circle takes it out again.
    const QString quick = QStringLiteral("teacher.material.quickToggle.") + idText(wanted.front().id);
    ASSERT_TRUE(shows(quick));
    EXPECT_EQ(accessible(quick), QStringLiteral("Remove from lesson: ") + wanted.front().title);
    // The row stays listed after the material is taken out, and its label turns round to offer
    // including it again.
    tap(quick);
    EXPECT_EQ(accessible(quick), QStringLiteral("Include in lesson: ") + wanted.front().title);
    // Asks the store as well, since the label alone would not prove that the lesson changed.
    EXPECT_FALSE(teacher->included(wanted.front(), saved.id));
}

TEST_F(FinishedLesson, TheSearchListsAtMostOneHundredAndFiftyMatches) {
    const QString words = QStringLiteral("major");
    // The limit of 100000 is far above the picker's, so the list holds matches beyond the 150th,
    // in the same search order.
    const auto everything = TeacherMaterialCatalog::search(
        words, TeacherMaterialPickerModel::prepareCatalogue(TeacherMaterialCatalog::all()), 100000);
    // Also keeps choice(150) below within bounds: with more than 150 matches, index 150 exists.
    ASSERT_GT(everything.size(), 150u) << "a search with more matches than the picker lists";
    tap(QStringLiteral("teacher.addCompletedMaterial"));
    ASSERT_TRUE(waitFor([&] { return !shows(QStringLiteral("teacher.add.preparing")); }));
    replace(QStringLiteral("teacher.add.search"), words);
    const auto choice = [&](std::size_t i) { return QStringLiteral("teacher.add.choice.") + idText(everything[i].id); };
    // The first match is awaited before the others are looked for. On a list that has not filled
    // yet, the absence of the 151st match would say nothing.
    ASSERT_TRUE(waitFor([&] { return shows(choice(0)); }));
    EXPECT_TRUE(shows(choice(149))) << "the 150th match";
    EXPECT_FALSE(shows(choice(150))) << "the 151st match";
}

TEST_F(FinishedLesson, TheCurrentStrumAndSavedGroovesBecomeMaterials) {
    tap(QStringLiteral("teacher.addCompletedMaterial"));
    tap(QStringLiteral("teacher.add.currentStrum"));
    ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
    // The title is read from the session's composition, so the check holds whatever strum the
    // session starts with.
    EXPECT_EQ(text(QStringLiteral("teacher.material.title")), session->composition().strum.title);
    tap(QStringLiteral("teacher.material.toggle"));
    const TeacherLesson& added = lessonOnDisk(saved.id);
    ASSERT_TRUE(added.addedMaterials.has_value());
    EXPECT_EQ(added.addedMaterials->front().title, session->composition().strum.title);
    tap(QStringLiteral("teacher.material.done"));

    // Closing the picker without a choice opens nothing.
    tap(QStringLiteral("teacher.addCompletedMaterial"));
    tap(QStringLiteral("teacher.add.done"));
    EXPECT_FALSE(shows(QStringLiteral("teacher.material.done")));
}

// Each fixed choice, added to the lesson, carries what its route names: the transport tempo for
// the current progression, groove (its own tempo set to it too) and strum; the measures' meters for
// the progression; a saved groove's own tempo; 80 for a saved strum.
TEST_F(FinishedLesson, EachFixedChoiceCarriesTheTempoGrooveAndMetersOfItsRoute) {
    // The current groove gets 70, a tempo no row expects. Were its own tempo carried over in place
    // of the transport's, the groove row would show 70.
    ZaveGroove current = ZaveGroove::preserving(session->timeline(), 70);
    current.title = QStringLiteral("Current beat");
    session->setGroove(current);
    ZaveGroove verse = ZaveGroove::preserving(session->timeline(), 66);
    verse.title = QStringLiteral("Verse");
    // One saved groove and one saved strum, which is why both library buttons used below end in 0.
    session->setGrooveLibrary({verse});
    ZaveStrumPattern strum = ZaveStrumPattern::makeDefault();
    strum.id = testsupport::uuid(61);
    strum.title = QStringLiteral("Island strum");
    session->setStrumLibrary({strum});
    scene->settle();
    const double tempo = session->core().transport.tempoBPM;
    // The sources can be told apart only if their tempos differ. A transport at 80, for example,
    // would make the saved strum's row pass for the wrong reason.
    ASSERT_TRUE(tempo != 66 && tempo != 70 && tempo != 80) << tempo;
    // One meter for each measure, repeats included, in timeline order.
    std::vector<VTMeter> meters;
    for (const VTMeasure& m : session->timeline().measures)
        meters.push_back(m.meter);

    // An unset `grooveTempo` means that the material must carry no groove at all.
    const struct {
        const char* button;
        const char* kind;
        double tempo;
        std::optional<double> grooveTempo;
        bool carriesMeters;
    } rows[] = {
        {"teacher.add.currentProgression", "progression", tempo, std::nullopt, true},
        {"teacher.add.currentGroove", "groove", tempo, tempo, false},
        {"teacher.add.currentStrum", "strum", tempo, std::nullopt, false},
        {"teacher.add.groove.0", "groove", 66, 66, false},
        {"teacher.add.strum.0", "strum", 80, std::nullopt, false},
    };
    // The rows add to the same lesson without taking anything out, so the list must grow by one
    // each time and back() is the material just added.
    std::size_t count = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        tap(QStringLiteral("teacher.addCompletedMaterial"));
        tap(QString::fromUtf8(row.button));
        ASSERT_TRUE(shows(QStringLiteral("teacher.material.done")));
        tap(QStringLiteral("teacher.material.toggle"));
        tap(QStringLiteral("teacher.material.done"));
        const TeacherLesson& added = lessonOnDisk(saved.id);
        ASSERT_TRUE(added.addedMaterials.has_value());
        ASSERT_EQ(added.addedMaterials->size(), ++count);
        // Decodes the material's link, so the checks below cover what travels in the link itself.
        const ZaveSharedLesson lesson = ZaveSharedLesson::readLink(added.addedMaterials->back().url);
        // The link can hold its material in either of two fields, and the first is used when it is
        // set.
        const std::optional<ZaveLessonMaterial>& target = lesson.material ? lesson.material : lesson.extendedMaterial;
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->kind, QString::fromUtf8(row.kind));
        EXPECT_EQ(target->tempo, row.tempo);
        // Comparing optionals checks presence and value together: an unset one equals only another
        // unset one.
        EXPECT_EQ(target->groove ? std::optional<double>(target->groove->tempo) : std::nullopt, row.grooveTempo);
        EXPECT_EQ(target->meterSequence, row.carriesMeters ? std::optional(meters) : std::nullopt);
    }
}

TEST(MaterialPickerCatalogue, KeepsOneMaterialPerTitleByRevisionSortedByCodePoint) {
    // Builds a material with a given title and revision. The number determines its id, so
    // material(n) further down finds the same id again.
    const auto make = [](int n, const char* title, std::optional<qint64> revision) {
        TeacherMaterial m = material(n, QString::fromUtf8(title));
        m.catalogueRevision = revision;
        return m;
    };
    // Titles that differ in case are separate entries. For the lower-case b, number 3 with
    // revision 2 beats number 1, which has none; for the upper-case B, numbers 2 and 4 tie at 2
    // and the earlier stays.
    const std::vector<TeacherMaterial> all{make(1, "b scale", std::nullopt), make(2, "B scale", 2),
                                           make(3, "b scale", 2), make(4, "B scale", 2), make(5, "A♭ scale", 1),
                                           make(6, "A scale", std::nullopt)};
    const auto kept = TeacherMaterialPickerModel::prepareCatalogue(all);
    // The ids are compared because the title alone cannot tell which of two entries with the same
    // title was kept.
    std::vector<QUuid> ids;
    for (const auto& m : kept)
        ids.push_back(m.id);
    // Upper case before lower, "A " before "A♭"; the higher revision wins, the first on a tie.
    EXPECT_EQ(ids, (std::vector<QUuid>{material(6).id, material(5).id, material(2).id, material(3).id}));
}

} // namespace
