/*
 * Checks the teaching material catalogue and its search against fixed expectations. The first
 * group turns a text key into an id, finds the entry that has it, and compares its title, aliases,
 * revision, caption and the lesson its link decodes to. The search group first settles how a query
 * is normalised, then runs queries on the whole catalogue and on short lists made in the test,
 * where a known rule decides the order. Results are mostly compared as lists of titles, so a wrong
 * order fails as surely as a wrong entry.
 */
#include "TeacherFixtures.h"

#include "Veltrane/Lessons/ZaveSharedLesson.h"
#include "Veltrane/Teacher/TeacherMaterialCatalog.h"


using namespace teacherfixtures;

namespace {

// Goes by way of the id, since an entry keeps no key: the key is hashed to its id again and the
// list is scanned for it. The pointer refers into the list all() returns, so it is good only as
// long as that list. A key no entry was made from gives null.
const TeacherMaterial* catalogueByKey(const QString& key) {
    const QUuid id = TeacherMaterialCatalog::stableID(key);
    for (const TeacherMaterial& m : TeacherMaterialCatalog::all())
        if (m.id == id)
            return &m;
    return nullptr;
}

// An entry without a revision compares unequal to both numbers and so counts as fixed. Revision 6
// alone is not enough: "D♭ Minor 7 arpeggio · Position 3" is variable, while "D♭ Minor 7 arpeggio"
// of the same revision is fixed.
bool catalogueIsVariable(const TeacherMaterial& m) {
    return m.catalogueRevision == 3 || (m.catalogueRevision == 6 && m.title.contains(" arpeggio · Position "));
}

} // namespace

TEST(TeacherCatalogue, StableIdentifiersFromKeys) {
    // The expected id is written out so that a change in how ids are derived fails here first.
    // Every lookup by key in these tests depends on that derivation, and ids kept from an earlier
    // build would no longer match.
    EXPECT_EQ(TeacherMaterialCatalog::stableID(QStringLiteral("abc")), QUuid("BA7816BF-8F01-4FEA-8141-40DE5DAE2223"));
    // A plain literal and a QString must lead to the same id, because the tests below pass keys in
    // both forms.
    EXPECT_EQ(TeacherMaterialCatalog::stableID(QStringLiteral("abc")), TeacherMaterialCatalog::stableID("abc"));
    EXPECT_NE(TeacherMaterialCatalog::stableID(QStringLiteral("abd")), TeacherMaterialCatalog::stableID("abc"));
}

TEST(TeacherCatalogue, FixedFamiliesAndVariableOnes) {
    const auto& all = TeacherMaterialCatalog::all();
    // The variable entries are left out, so the exact number stays put when only their count
    // moves. Adding or dropping one entry of any other family changes it and has to be matched
    // here.
    const auto fixed = std::count_if(all.begin(), all.end(), [](const auto& m) { return !catalogueIsVariable(m); });
    EXPECT_EQ(fixed, 2891);
}


TEST(TeacherCatalogue, BuildingTwiceGivesTheSameEntriesLinksIncluded) {
    // The vectors are compared element by element, so a second build must also give the same
    // order, not just the same set of entries.
    EXPECT_EQ(TeacherMaterialCatalog::build(), TeacherMaterialCatalog::all());
}

TEST(TeacherCatalogue, KeysTitlesAndAliasesOfOneRoot) {
    // The literals hold characters such as ♭, so they are decoded as UTF-8 explicitly.
    const auto list = [](std::initializer_list<const char*> items) {
        QStringList out;
        for (const char* i : items)
            out << QString::fromUtf8(i);
        return out;
    };
    // The two optional columns read differently when empty. No aliases means the aliases are not
    // compared, while no revision is itself the expected value: the entry must have none.
    const struct {
        const char* key;
        const char* title; // a prefix when it ends in "· "
        // An empty list is a real expectation, unlike std::nullopt: the spoken chord rows demand
        // an entry that holds a list with nothing in it.
        std::optional<QStringList> aliases;
        std::optional<qint64> revision;
    } rows[] = {
        {"circle", "Circle of fifths", list({"circle of fifths", "circle of fourths"}), std::nullopt},
        {"scale.1.Major.1", "D♭ Dorian", list({"C sharp Dorian scale", "C sharp Dorian mode", "C sharp Dorian"}), std::nullopt},
        {"scale.1.Major.1.keyboard", "D♭ Dorian · Keyboard",
         list({"C sharp Dorian scale", "C sharp Dorian mode", "C sharp Dorian"}), std::nullopt},
        {"scale.1.Major.5", "D♭ Natural minor / Aeolian",
         list({"C sharp Natural minor / Aeolian scale", "C sharp Natural minor / Aeolian mode", "C sharp minor scale",
               "C sharp natural minor", "C sharp aeolian"}),
         std::nullopt},
        {"three-nps:1:Major:1:0", "D♭ Dorian · ",
         list({"C sharp Dorian scale", "C sharp Dorian mode", "C sharp Dorian"}), 3},
        {"caged.1.1.0", "D♭ Dorian · ", std::nullopt, std::nullopt},
        {"pentatonic.1.5", "D♭ minor pentatonic", list({"C sharp minor pentatonic"}), std::nullopt},
        {"progression.1.ii–V–I", "D♭ major · ii–V–I",
         list({"two five one in C sharp", "two five one in C sharp major"}), std::nullopt},
        {"strum.basic-pop", "Basic Pop · D D U U D U", list({"basic pop strum", "basic pop strumming pattern"}),
         std::nullopt},
        {"arpeggio:1:Minor 7", "D♭ Minor 7 arpeggio", list({"D♭ Minor 7 arpeggio"}), std::nullopt},
        {"arpeggio:1:Minor 7.keyboard", "D♭ Minor 7 arpeggio · Keyboard", list({"D♭ Minor 7 arpeggio"}), std::nullopt},
        {"arpeggio-v2:1:Minor 7:true", "D♭ Minor 7 arpeggio · Keyboard", list({"D♭ Minor 7 arpeggio"}), 2},
        {"arpeggio-v6:1:Minor 7", "D♭ Minor 7 arpeggio", list({"D♭ Minor 7 arpeggio"}), 6},
        {"spoken-chord-v2:1:m7:false", "D♭m7", QStringList{}, 2},
        {"spoken-chord-default-v4:1:m7:true", "D♭m7 · Keyboard", QStringList{}, 5},
        {"chord-scale:1:true", "D♭ minor chord scale", list({"D♭ minor chord scale", "chord scale in D♭ minor"}),
         std::nullopt},
        {"chord-scale-v2:1:false:default", "D♭ major chord scale",
         list({"D♭ major chord scale", "chord scale in D♭ major"}), std::nullopt},
        {"chord-scale-v3:1:true:Open / easy", "D♭ minor chord scale · Open / easy",
         list({"D♭ minor chord scale Open / easy"}), 4},
        {"chord-scale-style:1:true:E-root barre", "D♭ minor chord scale · E-root barre",
         list({"D♭ minor chord scale E-root barre"}), std::nullopt},
        {"progression-preset:1:Minor 12-bar blues", "Minor 12-bar blues in D♭ minor",
         list({"Minor 12-bar blues in D♭ minor", "D♭ minor Minor 12-bar blues"}), std::nullopt},
        {"spoken-chord-v3:1:m7:ukulele:1", "D♭m7 · Ukulele · Fingering 2", QStringList{}, 3},
        {"spoken-arpeggio-v6:1:Minor 7:2", "D♭ Minor 7 arpeggio · Position 3", QStringList{}, 6},
    };
    for (const auto& row : rows) {
        // Rows are looked up by key and not by title, as several rows share one title, such as the
        // two keyboard arpeggios.
        const TeacherMaterial* m = catalogueByKey(QString::fromUtf8(row.key));
        // Stops the test on a missing key, since the checks below read through the pointer.
        ASSERT_TRUE(m) << row.key;
        const QString title = QString::fromUtf8(row.title);
        // "D♭ Dorian · " ends in the separator, so only the start is compared and the position
        // label after it is left open. "D♭ Dorian" has no such ending and must match in full.
        if (title.endsWith("· ")) {
            EXPECT_TRUE(m->title.startsWith(title)) << row.key << " " << m->title.toStdString();
        } else {
            EXPECT_EQ(m->title, title) << row.key;
        }
        if (row.aliases) {
            EXPECT_EQ(m->aliases, row.aliases) << row.key;
        }
        // Compared for every row, so an entry that gains a revision where the table has
        // std::nullopt fails too.
        EXPECT_EQ(m->catalogueRevision, row.revision) << row.key;
        EXPECT_TRUE(m->diagram) << row.key;
        EXPECT_FALSE(m->automatic || m->reviewRequired || m->spokenEvidence) << row.key;
    }
    // The CAGED label is the first part of the position's caption.
    const TeacherMaterial* caged = catalogueByKey("caged.1.1.0");
    // The prefix is 12 UTF-16 units long, ♭ and · being one each, so what remains of the title is
    // exactly the label.
    const QString label = caged->title.mid(QStringLiteral("D♭ Dorian · ").size());
    EXPECT_TRUE(caged->diagram->caption.startsWith(label + " · "));
    EXPECT_EQ(caged->aliases, QStringList{"C sharp Dorian " + label});
    // The number after "scale." picks the root: 0 gives C where the rows above use 1 for D♭.
    EXPECT_EQ(catalogueByKey("scale.0.Major.1")->title, "C Dorian");
    EXPECT_EQ(catalogueByKey("scale.0.Major.1.keyboard")->title, "C Dorian · Keyboard");
}

// Decodes the link of each entry and compares the result with the entry it came from. The
// assertions are fatal, so the first broken link ends the test instead of repeating one cause for
// thousands of entries.
TEST(TeacherCatalogue, LinksCarryTheEntryAndProgressionStepsHaveKeyedIds) {
    for (const TeacherMaterial& m : TeacherMaterialCatalog::all()) {
        const ZaveSharedLesson lesson = ZaveSharedLesson::readLink(m.url);
        ASSERT_EQ(lesson.id, m.id) << m.title.toStdString();
        ASSERT_EQ(lesson.title, m.title);
        // A link fills one of two fields depending on the material, so the first is preferred and
        // the second taken when it is empty. The reference points into the decoded lesson, which
        // lives for the whole pass of the loop.
        const auto& target = lesson.material ? lesson.material : lesson.extendedMaterial;
        ASSERT_TRUE(target);
        ASSERT_EQ(target->tempo, 80);
        ASSERT_EQ(target->preserveTempo, true);
    }
    const ZaveSharedLesson progression = ZaveSharedLesson::readLink(catalogueByKey("progression.1.ii–V–I")->url);
    const auto& steps = progression.extendedMaterial->harmony->progressionSteps;
    ASSERT_EQ(steps.size(), 3u);
    // A step's id is made from the entry's own key and the step's index counted from 0, so it
    // stays the same from one build to the next and differs between steps.
    EXPECT_EQ(steps[0].id, TeacherMaterialCatalog::stableID("catalog-step:progression.1.ii–V–I:0"));
    EXPECT_EQ(steps[2].id, TeacherMaterialCatalog::stableID("catalog-step:progression.1.ii–V–I:2"));
    const ZaveSharedLesson strum = ZaveSharedLesson::readLink(catalogueByKey("strum.basic-pop")->url);
    // The strum inside the lesson shares the id of its catalogue entry, as both come from the same
    // key.
    EXPECT_EQ(strum.extendedMaterial->strum->id, TeacherMaterialCatalog::stableID("strum.basic-pop"));
}

TEST(TeacherCatalogue, CaptionsLeaveTheTempoToTheLessonNotes) {
    // The links carry a tempo of 80, but these captions must not print it.
    const QString tempo = QStringLiteral("Veltrane · Use the tempo in your lesson notes");
    EXPECT_EQ(catalogueByKey("progression.1.ii–V–I")->diagram->caption, tempo);
    EXPECT_EQ(catalogueByKey("chord-scale-v2:1:false:default")->diagram->caption, tempo);
    EXPECT_EQ(catalogueByKey("chord-scale-v3:1:true:Open / easy")->diagram->caption, tempo);
    EXPECT_EQ(catalogueByKey("arpeggio:1:Minor 7.keyboard")->diagram->caption, "Keyboard · Use the tempo in your lesson notes");
    EXPECT_EQ(catalogueByKey("scale.1.Major.1.keyboard")->diagram->caption, "Keyboard · Use the tempo in your lesson notes");
    // Entries made directly keep the diagram's own caption.
    EXPECT_EQ(catalogueByKey("spoken-chord-default-v4:1:m7:true")->diagram->caption, "Veltrane · 80 BPM");
    // Same title, different families, different ids.
    EXPECT_EQ(catalogueByKey("arpeggio-v6:1:Minor 7")->title, catalogueByKey("arpeggio:1:Minor 7")->title);
    EXPECT_NE(catalogueByKey("arpeggio-v6:1:Minor 7")->id, catalogueByKey("arpeggio:1:Minor 7")->id);
}

// These entries have no key, so the id has to come from what is passed in. Equal title and content
// give an equal id, and a change to either gives another.
TEST(TeacherCatalogue, BookmarkIdsFollowTitleAndContent) {
    ZaveLessonMaterial target;
    target.kind = QStringLiteral("circle");
    target.collection = QStringLiteral("Major");
    target.family = QStringLiteral("CAGED");
    target.tempo = 96;
    const auto id = [](const QString& title, const ZaveLessonMaterial& t) {
        return TeacherMaterialCatalog::make(title, t, {}, std::nullopt, true, false).id;
    };
    const QUuid first = id(QStringLiteral("My circle"), target);
    // A second call with the same arguments rules out a random id.
    EXPECT_EQ(id(QStringLiteral("My circle"), target), first);
    EXPECT_NE(id(QStringLiteral("My circle 2"), target), first);
    ZaveLessonMaterial faster = target;
    // One beat more, 97 for 96, is enough to count as different content.
    faster.tempo = 97;
    EXPECT_NE(id(QStringLiteral("My circle"), faster), first);
    const TeacherMaterial made = TeacherMaterialCatalog::make(QStringLiteral("My circle"), target, {}, std::nullopt,
                                                              true, false);
    EXPECT_EQ(made.diagram->caption, "Clockwise: fifths · Counterclockwise: fourths · Inner ring: relative minors");
    EXPECT_FALSE(made.catalogueRevision);
}

namespace {
// Keeps the order of the list, so comparing the result checks ranking and membership together.
QStringList catalogueTitles(const std::vector<TeacherMaterial>& list) {
    QStringList out;
    for (const auto& m : list)
        out << m.title;
    return out;
}
} // namespace

// Each pitch ends up with one spelling, whichever way it was typed: "a#" becomes "b flat" and "Db"
// becomes "c sharp". In "Éb three notes per string" the accent goes, "eb" becomes "e flat" and the
// phrase shrinks to "3nps". A query of punctuation alone leaves an empty string.
TEST(TeacherCatalogueSearch, QueriesNormaliseToTheCataloguesWords) {
    const struct {
        const char* query;
        const char* normal;
    } cases[] = {
        {"Bb major scale", "b flat major scale"},
        {"b♭ major scale", "b flat major scale"},
        {"B flat major scale", "b flat major scale"},
        {"a# major scale", "b flat major scale"},
        {"Db", "c sharp"},
        {"Am", "a minor"},
        {"I–IV–V", "i iv v"},
        {"Major / Ionian", "major ionian"},
        {"Éb three notes per string", "e flat 3nps"},
        {"G 3 notes per string", "g 3nps"},
        {"G 3 notes/string", "g 3nps"},
        {"  ... ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeacherMaterialCatalog::normalize(QString::fromUtf8(c.query)), QString::fromUtf8(c.normal)) << c.query;
}

TEST(TeacherCatalogueSearch, FindsRootsKindsAndWholeWords) {
    FixedEnvironment environment;
    const auto& all = TeacherMaterialCatalog::all();
    // Hands back a list of its own, so the loops below can run straight over the result of a call.
    const auto search = [&](const char* q, int limit = 150) {
        return TeacherMaterialCatalog::search(QString::fromUtf8(q), all, limit);
    };

    // An empty or punctuation-only query offers the blues presets in catalogue order.
    const auto blues = search("", 5);
    ASSERT_EQ(blues.size(), 5u);
    EXPECT_EQ(catalogueTitles(blues).first(), "12-bar blues in C major");
    EXPECT_EQ(catalogueTitles(search(" ?! ", 24)), catalogueTitles(search("", 24)));
    // A limit of 150 still gives 24, so the comparison at limit 24 above covers the whole offer.
    EXPECT_EQ(search("", 150).size(), 24u);

    for (const char* q : {"Bb major scale", "b♭ major scale", "B flat major scale", "a# major scale"}) {
        const auto found = search(q);
        ASSERT_FALSE(found.empty()) << q;
        // Exact alias matches first, the newest family among them (three notes per string).
        EXPECT_TRUE(found.front().title.startsWith("B♭ Major / Ionian · ")) << q;
        EXPECT_EQ(found.front().catalogueRevision, 3) << q;
        EXPECT_TRUE(catalogueTitles(found).contains("B♭ Major / Ionian")) << q;
        for (const auto& m : found)
            EXPECT_TRUE(m.title.startsWith("B♭") && m.diagram->kind == "scale" && !m.title.contains("arpeggio"))
                << q << ": " << m.title.toStdString();
    }
    // D♭ entries are found by their titles or by their spoken "C sharp" aliases.
    for (const auto& m : search("Db"))
        EXPECT_TRUE(m.title.contains("D♭") || m.aliases->join(" ").contains("C sharp")) << m.title.toStdString();
    // The loop above passes on an empty result, so this makes sure it had something to check.
    EXPECT_FALSE(search("Db").empty());
    // "C sharp major" holds both words of the query, so matching words alone would let D♭ entries
    // in. A root without its sharp must not match one that has it.
    for (const auto& m : search("c major"))
        EXPECT_FALSE(m.title.startsWith("D♭")) << m.title.toStdString();
    for (const auto& m : search("c sharp major"))
        EXPECT_TRUE(m.title.contains("D♭")) << m.title.toStdString();

    // The query holds the word "scale", yet plain scales must stay out.
    for (const auto& m : search("chord scale"))
        EXPECT_EQ(m.diagram->kind, "progression") << m.title.toStdString();
    for (const auto& m : search("blues", 500))
        EXPECT_EQ(m.diagram->kind, "progression") << m.title.toStdString();
    for (const auto& m : search("minor 7 arpeggio"))
        EXPECT_TRUE(m.title.contains("arpeggio"));

    // A query whose words match nothing gives an empty list. The blues offer is kept for queries
    // that are empty once normalised.
    EXPECT_TRUE(search("xylophone").empty());
}

// On any list, not only the catalogue: "blues" keeps progressions only, and a diagram's kind is
// one of the texts its words are found in.
TEST(TeacherCatalogueSearch, KindWordsFilterAnyListAndTheKindIsFoundAsAWord) {
    FixedEnvironment environment;
    const auto withKind = [](const char* title, const char* kind) {
        TeacherMaterial m;
        m.id = TeacherMaterialCatalog::stableID(title);
        m.title = QString::fromUtf8(title);
        m.url = QStringLiteral("u");
        TeacherDiagram diagram;
        diagram.kind = QString::fromUtf8(kind);
        diagram.title = m.title;
        m.diagram = diagram;
        return m;
    };
    const std::vector<TeacherMaterial> list{
        withKind("A blues scale", "scale"),
        withKind("Slow blues in A", "progression"),
        withKind("E minor pentatonic", "scale"),
    };
    // The first entry has the word in its title and is still dropped, because its kind is "scale".
    EXPECT_EQ(catalogueTitles(TeacherMaterialCatalog::search("blues", list, 10)), QStringList{"Slow blues in A"});
    // The title lacks the word "scale", so the match succeeds only if the diagram's kind supplies
    // it.
    EXPECT_EQ(catalogueTitles(TeacherMaterialCatalog::search("e minor pentatonic scale", list, 10)),
              QStringList{"E minor pentatonic"});
    EXPECT_EQ(catalogueTitles(TeacherMaterialCatalog::search("progression", list, 10)), QStringList{"Slow blues in A"});
}

// Each list is set up so that its input order differs from the expected one. The order is decided
// by how well the text matches, then by the higher revision, then by title.
TEST(TeacherCatalogueSearch, RankingPrefersExactPrefixAndNewerRevisions) {
    FixedEnvironment environment;
    const auto material = [](const char* title, std::optional<qint64> revision, QStringList aliases = {}) {
        TeacherMaterial m;
        m.id = TeacherMaterialCatalog::stableID(title);
        m.title = QString::fromUtf8(title);
        m.url = QStringLiteral("u");
        TeacherDiagram diagram;
        diagram.kind = QStringLiteral("scale");
        diagram.title = m.title;
        m.diagram = diagram;
        m.catalogueRevision = revision;
        m.aliases = aliases;
        return m;
    };
    const std::vector<TeacherMaterial> list{
        material("E minor scale · Position 10", std::nullopt),
        material("E minor scale · Position 2", std::nullopt),
        material("E minor scale · Position 3", 6),
        material("E minor scale · Position 4", 2),
        material("Something else", std::nullopt, {"e minor scale position"}),
    };
    // The alias equals the whole query, so "Something else" leads without any revision. The other
    // four titles begin with the query and go by revision, 6 before 2 before none. The last two
    // tie, and their numbers are compared as numbers: 2 comes before 10, which plain text order
    // would reverse.
    EXPECT_EQ(catalogueTitles(TeacherMaterialCatalog::search("e minor scale position", list, 10)),
              (QStringList{"Something else", "E minor scale · Position 3", "E minor scale · Position 4",
                           "E minor scale · Position 2", "E minor scale · Position 10"}));
    // The limit cuts after ranking. Cutting first would keep Position 10 and Position 2, the first
    // two of the input.
    EXPECT_EQ(catalogueTitles(TeacherMaterialCatalog::search("e minor scale position", list, 2)),
              (QStringList{"Something else", "E minor scale · Position 3"}));
    // "scale" is the kind of every one of them: an exact match text for all.
    EXPECT_EQ(TeacherMaterialCatalog::search("scale", list, 10).front().title, "E minor scale · Position 3");
    // Words match whole: "maj" is not inside "maj7".
    const std::vector<TeacherMaterial> chords{material("C maj7 voicing", std::nullopt)};
    EXPECT_TRUE(TeacherMaterialCatalog::search("maj", chords, 10).empty());
    // The same entry is found by its full word, so the empty result above comes from the word rule
    // and not from the entry.
    EXPECT_EQ(TeacherMaterialCatalog::search("maj7", chords, 10).size(), 1u);
    // A title that begins with the query outranks a newer revision that only holds its words;
    // no revision counts as revision 1, so the two tie and go by title.
    const std::vector<TeacherMaterial> ranked{
        material("E minor pentatonic scale", 6),
        material("E minor scale · Position 9", 1),
        material("E minor scale · Position 8", std::nullopt),
    };
    // Position 8 has no revision and Position 9 has 1. Were a missing revision ranked below 1,
    // these two would change places.
    EXPECT_EQ(catalogueTitles(TeacherMaterialCatalog::search("e minor scale", ranked, 10)),
              (QStringList{"E minor scale · Position 8", "E minor scale · Position 9", "E minor pentatonic scale"}));
}
