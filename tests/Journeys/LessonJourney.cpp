// A student receives lessons from a teacher, as files handed over by a second start of the
// app and as links, one of each kind of practice material: each is previewed, its material
// opened in its tool with the material applied, and kept in the notebook; then a question is
// written for the next lesson, and after a quit and a new start all of it is still there.

#include "JourneyFixture.h"

#include "Common/UuidText.h"
#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace journey;

namespace {

// The ground every material below starts from; each builder then adds what its kind needs. The
// tempo of 92 differs from the groove's own 84, so the test can tell which of the two was applied.
ZaveLessonMaterial material(const char* kind) {
    ZaveLessonMaterial m;
    m.kind = QString::fromUtf8(kind);
    m.collection = QStringLiteral("Major");
    m.family = QStringLiteral("CAGED");
    m.tempo = 92;
    return m;
}

// A groove in 4/4 with the kick on one and the snare on two.
ZaveLessonMaterial backbeat() {
    // Called once, when the row is built, so a fresh id at each call does no harm here; island()
    // is called twice and has to keep its id.
    ZaveLessonMaterial m = material("groove");
    ZaveGroove g;
    g.id = QUuid::createUuid();
    g.title = QStringLiteral("Backbeat");
    g.tempo = 84;
    g.meter = VTMeter{4, 4, {4}};
    ZaveGrooveMeasure measure = ZaveGrooveMeasure::blank(QStringLiteral("m1"), g.meter);
    // Bound by reference, so the strokes go into the measure itself and not into a copy of the
    // lane.
    for (auto& [lane, cells] : measure.data) {
        // Lanes are found by name whatever their case. A name that matched nothing would leave the
        // groove without that stroke, which the test's count of two events would show.
        if (lane.compare(QLatin1String("kick"), Qt::CaseInsensitive) == 0)
            cells[0][0] = ZaveArticulation::normal;
        // The first index is the beat and the second the place within it: [1][0] is the start of
        // beat two, which the timeline holds at tick 960.
        if (lane.compare(QLatin1String("snare"), Qt::CaseInsensitive) == 0)
            cells[1][0] = ZaveArticulation::normal;
    }
    // Comes after the strokes are set, because the list takes a copy of the measure.
    g.measures = {measure};
    m.groove = g;
    return m;
}

// Called once to build the lesson and again to check what was applied, so both calls must give
// equal patterns.
ZaveLessonMaterial island() {
    ZaveLessonMaterial m = material("strum");
    ZaveStrumPattern p = ZaveStrumPattern::makeDefault();
    // Static, so the id is made at the first call and kept for later ones; a new id each time
    // would make the pattern sent differ from the one expected.
    static const QUuid id = QUuid::createUuid();
    p.id = id;
    p.title = QStringLiteral("Island");
    m.strum = p;
    return m;
}

// G minor on the chord lens.
ZaveLessonMaterial gMinor() {
    // The root is given twice, on the material and in the lens chord, and the two have to agree.
    // The test reads the result back from the lens as "Gm".
    ZaveLessonMaterial m = material("chord");
    ZaveHarmony h;
    h.keyPc = 7;
    h.lens = ZaveChord{7, ZaveChordQuality::minor};
    m.root = 7;
    m.harmony = h;
    return m;
}

// D Dorian: the second mode of the major collection on D.
ZaveLessonMaterial dDorian() {
    // Modes count from zero, so index 1 is the second. The root is the mode's own first note, D at
    // pitch class 2, and not C, the major scale it shares its notes with.
    ZaveLessonMaterial m = material("scale");
    m.root = 2;
    m.modeIndex = 1;
    return m;
}

ZaveLessonMaterial circleInG() {
    ZaveLessonMaterial m = material("circle");
    ZaveHarmony h;
    h.keyPc = 7;
    m.root = 7;
    m.harmony = h;
    return m;
}

// I–vi–IV–V in E flat.
ZaveLessonMaterial progressionInEFlat() {
    // Sets the key and the view but no steps: the chords come from the progression a new
    // ZaveHarmony holds. In key 3 the test expects them as roots 3, 0, 8 and 10, that is E flat, C
    // minor, A flat and B flat.
    ZaveLessonMaterial m = material("progression");
    ZaveHarmony h;
    h.keyPc = 3;
    h.view = QStringLiteral("progression");
    m.root = 3;
    m.harmony = h;
    return m;
}

// Helpers for both ends of the handover: lesson() and received() play the teacher and the mail
// client, the rest read what the student's app holds and draws.
class LessonJourney : public Journey {
protected:
    // The lesson as the teacher sends it, validated as the student's app reads it.
    static ZaveSharedLesson lesson(const QString& title, const ZaveLessonMaterial& m) {
        // A new id for each lesson, by which the notebook recognises one that arrives again and
        // keptOf() finds the entry.
        ZaveSharedLesson l = ZaveSharedLesson::withMaterial(title, m, QUuid::createUuid());
        l.title = title;
        l.recap = QStringLiteral("What we worked on: ") + title;
        l.tasks = {QStringLiteral("Ten minutes a day")};
        // Last, so that it sees the title, recap and tasks as they will be sent.
        l.validate();
        return l;
    }
    // The file a mail client saved, in the journey's own folder.
    QString received(const ZaveSharedLesson& l, const QString& name) const {
        const QString path = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".vtlesson");
        // QFile::copy doesn't overwrite, so a file left under this name would stay in place and be
        // opened instead.
        QFile::remove(path);
        const QString written = l.attachment().toLocalFile();
        QFile::copy(written, path);
        // Removes the whole folder the attachment was written to, not just the file, so this
        // relies on attachment() giving it a folder of its own.
        QDir(QFileInfo(written).absolutePath()).removeRecursively();
        return path;
    }
    // Points into the session's list: look it up again after a lesson is added or the app
    // restarted. Null when no entry has the id.
    const KeptLessonWrapUp* keptOf(const QUuid& id) const {
        const auto& kept = run->session().keptLessons();
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptLessonWrapUp& k) { return k.id == id; });
        return found == kept.end() ? nullptr : &*found;
    }
    const ZaveHarmony& harmony() const { return run->session().composition().harmony; }
    // The texts drawn inside the named item.
    QStringList texts(const QString& name) const {
        QStringList out;
        // A std::function because the walk calls itself by name. A hidden item ends its branch, so
        // text in a closed part of the tool isn't taken for drawn text.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (!at->isVisible())
                return;
            if (const QVariant t = at->property("text"); t.isValid() && !t.toString().isEmpty())
                out << t.toString();
            for (QQuickItem* child : at->childItems())
                walk(child);
        };
        // An item that isn't shown gives an empty list, so a check for a chord in it fails instead
        // of passing unnoticed.
        if (QQuickItem* found = item(name))
            walk(found);
        return out;
    }
    // An item that isn't shown gives an invalid QVariant, which reads as an empty string or list
    // and so fails the comparisons made with it.
    QVariant property(const QString& name, const char* p) const {
        QQuickItem* found = item(name);
        return found ? found->property(p) : QVariant();
    }
};

// The rows share one running app, so their order matters: the checks after the restart expect the
// key of the last row and the groove of the first to stand together.
TEST_F(LessonJourney, EachKindOfMaterialArrivesOpensInItsToolAndIsKept) {
    {
        Step step(*this, "first start");
        ASSERT_NO_FATAL_FAILURE(start());
    }
    // The table gives each kind the way it arrives first, the tool that must open and a check of
    // what was applied there.
    struct Row {
        const char* name;
        ZaveSharedLesson lesson;
        bool asFile;
        QString tool;
        std::function<void()> applied;
    };
    // The checks capture by reference and reach the app through run when they are called, not when
    // they are stored. That lets one of them serve again after the restart, on the new app.
    std::vector<Row> rows;
    rows.push_back({"groove", lesson(QStringLiteral("Week 1: backbeat"), backbeat()), true, QStringLiteral("rhythm"), [&] {
                        EXPECT_TRUE(shows(QStringLiteral("rhythm.view")));
                        EXPECT_EQ(run->session().articulation(DrumLane::kick, 0), ZaveArticulation::normal);
                        // Beat two begins at tick 960, one quarter note after the kick at 0.
                        EXPECT_EQ(run->session().articulation(DrumLane::snare, 960), ZaveArticulation::normal);
                        // The kick and the snare and nothing else: strokes left from an earlier
                        // groove would raise the count.
                        EXPECT_EQ(run->session().timeline().events.size(), 2u);
                        EXPECT_EQ(property(QStringLiteral("grid.Kick.0.0"), "articulation").toString(), QStringLiteral("normal"));
                        EXPECT_EQ(property(QStringLiteral("grid.Snare.1.0"), "articulation").toString(), QStringLiteral("normal"));
                        EXPECT_EQ(run->session().core().transport.tempoBPM, 84) << "a groove brings its own tempo";
                    }});
    rows.push_back({"strum", lesson(QStringLiteral("Week 2: island strum"), island()), false, QStringLiteral("strum"), [&] {
                        EXPECT_TRUE(shows(QStringLiteral("strumView")));
                        const ZaveStrumPattern& sounding = run->session().composition().strum;
                        // A copy, because island() returns a temporary that is gone at the end of
                        // this line; a reference into it would dangle.
                        const ZaveStrumPattern sent = *island().strum;
                        // The grid draws the pattern's strokes.
                        for (const auto& [bar, strokes] : {std::pair{"a", sent.A}, std::pair{"b", sent.B}}) {
                            // The grid hands its strokes to C++ as a list of variants, so they are
                            // turned into ints before they can be compared with the pattern's bar.
                            std::vector<int> drawn;
                            for (const QVariant& v : property(QStringLiteral("strum.grid"), bar).toList())
                                drawn.push_back(v.toInt());
                            EXPECT_EQ(drawn, strokes) << bar;
                        }
                        EXPECT_EQ(sounding, sent);
                        // The tempo set in material(). The groove row before it left 84, so 92
                        // shows that this lesson changed it.
                        EXPECT_EQ(run->session().core().transport.tempoBPM, 92);
                    }});
    rows.push_back({"chord", lesson(QStringLiteral("Week 3: G minor"), gMinor()), true, QStringLiteral("lenses"), [&] {
                        EXPECT_EQ(harmony().lens, (ZaveChord{7, ZaveChordQuality::minor}));
                        EXPECT_EQ(text(QStringLiteral("lens.chordName")), QStringLiteral("Gm"));
                    }});
    rows.push_back({"scale", lesson(QStringLiteral("Week 4: Dorian"), dDorian()), false, QStringLiteral("scaleLens"), [&] {
                        EXPECT_EQ(property(QStringLiteral("scaleLens.root"), "title").toString(), QStringLiteral("D"));
                        // Looks for the mode's name within the title, so other words around it
                        // don't matter.
                        EXPECT_TRUE(property(QStringLiteral("scaleLens.scale"), "title").toString().contains(QStringLiteral("Dorian")))
                            << property(QStringLiteral("scaleLens.scale"), "title").toString().toStdString();
                    }});
    rows.push_back({"circle", lesson(QStringLiteral("Week 5: around the circle"), circleInG()), true, QStringLiteral("circle"), [&] {
                        EXPECT_EQ(harmony().keyPc, 7);
                        EXPECT_EQ(text(QStringLiteral("circle.middle.key")), QStringLiteral("G"));
                    }});
    rows.push_back({"progression", lesson(QStringLiteral("Week 6: changes"), progressionInEFlat()), false,
                    QStringLiteral("progression"), [&] {
                        EXPECT_EQ(harmony().keyPc, 3);
                        const QStringList chords{QStringLiteral("E\u266D"), QStringLiteral("Cm"), QStringLiteral("A\u266D"),
                                                 QStringLiteral("B\u266D")};
                                                // One score cell for each chord, in order;
                                                // contains() lets a cell draw other texts beside the
                                                // chord's name.
                                                for (int i = 0; i < chords.size(); ++i)
                            EXPECT_TRUE(texts(QStringLiteral("harmony.progression.score.%1").arg(i)).contains(chords[i]))
                                << i << ": " << texts(QStringLiteral("harmony.progression.score.%1").arg(i)).join(QLatin1Char(' ')).toStdString();
                    }});

    // Every row goes the same way: preview, tool, keep, then the same lesson once more. Previews
    // and tools are closed again before the next row starts.
    for (const Row& row : rows) {
        Step step(*this, row.name);
        if (row.asFile) {
            run->app->open(received(row.lesson, QString::fromUtf8(row.name)));
        } else {
            run->app->open(row.lesson.link());
        }
        settle();
        ASSERT_TRUE(shows(QStringLiteral("lessonPreview"))) << "the preview opens";
        EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), row.lesson.title);
        EXPECT_EQ(text(QStringLiteral("lessonPreview.text.0")), row.lesson.recap);
        EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Add to my notebook"));

        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.openMaterial")));
        // The item's name ends in the tool's, so this fails when the material opens in the wrong
        // tool: a groove must show "lesson.material.rhythm".
        ASSERT_TRUE(shows(QStringLiteral("lesson.material.") + row.tool)) << "the material opens in its tool";
        row.applied();
        // Closes the tool but leaves the material applied, which the key and the groove checked
        // after the restart depend on.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.material.done")));
        EXPECT_FALSE(shows(QStringLiteral("lesson.material")));

        // Counted just before keeping, so the increase by one below belongs to this click.
        const size_t before = run->session().keptLessons().size();
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.import.add")));
        ASSERT_TRUE(shelltest::waitUntil([&] { return !shows(QStringLiteral("lessonPreview")); })) << "keeping it closes the preview";
        ASSERT_EQ(run->session().keptLessons().size(), before + 1);
        // Looked up after the lesson was added, as a pointer taken earlier might not survive the
        // list growing.
        const KeptLessonWrapUp* kept = keptOf(row.lesson.id);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->title, row.lesson.title);
        // A lesson carries its material in one of two fields, depending on the material, so the
        // plain one is tried first and the extended one taken otherwise.
        const ZaveLessonMaterial& sent = row.lesson.material ? *row.lesson.material : *row.lesson.extendedMaterial;
        ASSERT_TRUE(kept->assignedMaterial);
        EXPECT_EQ(*kept->assignedMaterial, sent);

        // The same lesson the other way it can come, a link for a file and a file for a
        // link: the preview says it is kept, and nothing is kept twice.
        if (row.asFile) {
            run->app->open(row.lesson.link());
        } else {
            run->app->open(received(row.lesson, QString::fromUtf8(row.name)));
        }
        settle();
        ASSERT_TRUE(shows(QStringLiteral("lessonPreview")));
        EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), row.lesson.title);
        EXPECT_TRUE(shows(QStringLiteral("lesson.exists")));
        // The same button as before under another label: the preview has recognised the id,
        // although the lesson came by the other way.
        EXPECT_EQ(text(QStringLiteral("lesson.import.add")), QStringLiteral("Keep existing entry"));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lessonPreview.cancel")));
        EXPECT_FALSE(shows(QStringLiteral("lessonPreview")));
        // Still one more than before this row, so the second arrival added no entry.
        EXPECT_EQ(run->session().keptLessons().size(), before + 1);
    }

    // typeInto() sends each character through toLatin1(), so the text has to stay within Latin-1
    // to arrive as written.
    const QString question = QStringLiteral("How slow should the Dorian runs be?");
    {
        Step step(*this, "the notebook lists them; a question for the next lesson");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("destination.My Music")));
        // The page may open on the notebook already; the section is clicked when it doesn't.
        if (!shows(QStringLiteral("notebook")))
            ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("library.section.Lesson Notebook")));
        for (const Row& row : rows) {
            // Item names carry the id in upper case, so it has to be written the same way to be
            // found.
            const QString entry = QStringLiteral("notebook.entry.") + common::uuids::upper(row.lesson.id);
            EXPECT_TRUE(shows(entry)) << row.name;
        }
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("notebook.page.questions")));
        ASSERT_NO_FATAL_FAILURE(typeInto(QStringLiteral("questions.new"), question));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("questions.add")));
        // Asserted, not just expected: front() on an empty list is undefined.
        ASSERT_EQ(run->session().lessonQuestions().size(), 1u);
        EXPECT_EQ(run->session().lessonQuestions().front().text, question);
        // The app gives the question its id, so the card's name can't be known before the question
        // is read back from the session.
        const QString card = QStringLiteral("questions.text.") + common::uuids::upper(run->session().lessonQuestions().front().id);
        EXPECT_EQ(text(card), question);
        ASSERT_TRUE(finishSaving());
    }
    {
        Step step(*this, "quit and start again");
        ASSERT_NO_FATAL_FAILURE(restart());
    }
    {
        Step step(*this, "every lesson, its material and the question are back");
        // Six entries for twelve arrivals, so the lessons opened twice are not doubled by saving
        // and loading either.
        ASSERT_EQ(run->session().keptLessons().size(), rows.size());
        for (const Row& row : rows) {
            // Looked up anew, since the pointers from before the restart went with the old
            // session.
            const KeptLessonWrapUp* kept = keptOf(row.lesson.id);
            ASSERT_NE(kept, nullptr) << row.name;
            ASSERT_TRUE(kept->assignedMaterial) << row.name;
            EXPECT_EQ(*kept->assignedMaterial, row.lesson.material ? *row.lesson.material : *row.lesson.extendedMaterial) << row.name;
        }
        ASSERT_EQ(run->session().lessonQuestions().size(), 1u);
        EXPECT_EQ(run->session().lessonQuestions().front().text, question);
        EXPECT_EQ(harmony().keyPc, 3) << "the last material opened is still applied";
        // Set by the first row and untouched by the five after it, so the groove has to come back
        // beside the last row's key.
        EXPECT_EQ(run->session().articulation(DrumLane::kick, 0), ZaveArticulation::normal);
    }
    {
        Step step(*this, "a kept lesson opens from My Lesson with its material");
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("transport.allTools")));
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("teacher.open")));
        // Row 3 is the Dorian scale; the index, the tool name below and the check all depend on
        // the order in which the rows were added.
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("student.lesson.") + common::uuids::upper(rows[3].lesson.id)));
        ASSERT_TRUE(shows(QStringLiteral("lessonPreview")));
        EXPECT_EQ(text(QStringLiteral("lessonPreview.title")), rows[3].lesson.title);
        ASSERT_NO_FATAL_FAILURE(click(QStringLiteral("lesson.openMaterial")));
        ASSERT_TRUE(shows(QStringLiteral("lesson.material.scaleLens")));
        // The check used on first arrival, now run against the restarted app and the material as
        // it was loaded from the notebook.
        rows[3].applied();
    }
    run->reportWarnings();
}

} // namespace
