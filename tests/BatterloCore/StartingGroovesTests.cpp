/*
 * Pins the built-in catalogue that StartingGrooves::entries() returns. Some tests check rules that
 * hold for the whole list, others the few entries with special settings, and others single grooves
 * down to their notes. The last test compares the list with a table by position, so reordering,
 * adding or changing an entry means changing that table too. All the tests read the same shared
 * list and leave it unmodified.
 */
#include "BatterloCore/StartingGrooves.h"

#include <gtest/gtest.h>

#include <thread>

using namespace batterlo;

TEST(StartingGrooves, Catalogue) {
    const auto& entries = StartingGrooves::entries();
    ASSERT_EQ(entries.size(), 24u);
    size_t notes = 0;
    for (const auto& e : entries) {
        notes += e.groove.notes.size();
        // The id doubles as the title, so renaming an entry means changing both.
        EXPECT_EQ(e.id, e.groove.title);
        EXPECT_EQ(e.groove.bars, 1);
        // One step count per beat is enough because the groove has a single bar.
        EXPECT_EQ(e.groove.subdivisions.size(), size_t(e.groove.beats));
        // No note may fall outside what activeNotes() keeps, so the catalogue holds no hidden
        // notes.
        EXPECT_EQ(e.groove.activeNotes().size(), e.groove.notes.size()) << e.id.toStdString();
        EXPECT_FALSE(e.groove.variationSeed || e.groove.note || e.groove.sticking || e.groove.showPercussion ||
                     e.groove.showSticking || e.groove.showCount);
        // Tom display must be chosen explicitly, on or off; DistinctSettings checks which entries
        // turn it on.
        EXPECT_TRUE(e.groove.showToms.has_value());
        for (const auto& n : e.groove.notes) {
            EXPECT_EQ(n.bar, 0);
            EXPECT_FALSE(n.probability);
        }
    }
    // This is also the sum of the note counts in the table of the last test, so adding a note
    // changes both.
    EXPECT_EQ(notes, 337u);

    EXPECT_EQ(StartingGrooves::categories(),
              (std::vector<QString>{"Rock & Pop", "Funk & Soul", "Shuffle & Triplets", "Meters & Textures",
                                    "Studies & Fills"}));
    // The counts add up to the 24 entries. A missing category would read as 0 here, since
    // operator[] inserts a zero.
    std::map<QString, int> perCategory;
    for (const auto& e : entries)
        ++perCategory[e.category];
    EXPECT_EQ(perCategory["Rock & Pop"], 6);
    EXPECT_EQ(perCategory["Funk & Soul"], 6);
    EXPECT_EQ(perCategory["Shuffle & Triplets"], 4);
    EXPECT_EQ(perCategory["Meters & Textures"], 5);
    EXPECT_EQ(perCategory["Studies & Fills"], 3);
}

TEST(StartingGrooves, DistinctSettings) {
    std::vector<QString> swung, grouped, toms;
    for (const auto& e : StartingGrooves::entries()) {
        // 50 is the straight setting, so any other value means the entry swings.
        if (e.groove.swing != 50)
            swung.push_back(e.id);
        if (e.groove.grouping)
            grouped.push_back(e.id);
        // The comparison with true matters: showToms is an optional that has a value in every
        // entry, so testing it alone would collect them all.
        if (e.groove.showToms == true)
            toms.push_back(e.id);
    }
    EXPECT_EQ(swung, std::vector<QString>{"Swung Pocket"});
    EXPECT_EQ(grouped, (std::vector<QString>{"Five-four 3 + 2", "Seven-eight 2 + 2 + 3"}));
    EXPECT_EQ(toms, (std::vector<QString>{"Tom Pulse", "16th fill", "Triplet fill"}));
}

TEST(StartingGrooves, EntriesAsWritten) {
    // The explicit return type avoids copying the groove, and the reference stays valid because it
    // points into the shared list. An unknown id throws, which fails the test instead of yielding
    // some other groove.
    const auto find = [](const char* id) -> const Groove& {
        for (const auto& e : StartingGrooves::entries())
            if (e.id == QString::fromUtf8(id))
                return e.groove;
        throw std::runtime_error(id);
    };
    const Groove& ballad = find("Six-eight Ballad");
    EXPECT_EQ(ballad.beats, 6);
    EXPECT_EQ(ballad.denominator, 8);
    EXPECT_EQ(ballad.tempo, 72);
    EXPECT_EQ(ballad.subdivisions, std::vector<qint64>(6, 2));
    // With two steps to a beat, index 10 is beat 10 / 2 = 5 and step 10 % 2 = 0.
    EXPECT_EQ(ballad.notes[1].beat, 5); // kick step index 10
    EXPECT_EQ(ballad.notes[1].step, 0);

    const Groove& blues = find("Blues Shuffle");
    // Beat 3, step 2 of a triplet grid is index 3 * 3 + 2 = 11, the last of the bar's 12 steps.
    const auto& lastHat = blues.notes.back();
    EXPECT_EQ(lastHat.role, DrumRole::hatClosed);
    EXPECT_EQ(lastHat.beat, 3);
    EXPECT_EQ(lastHat.step, 2);

    const Groove& first = StartingGrooves::entries().front().groove;
    EXPECT_EQ(first.title, "Straight Rock");
    EXPECT_EQ(first.tempo, 92);
    // Must stop the test on failure, as the checks below index into the notes.
    ASSERT_EQ(first.notes.size(), 12u);
    EXPECT_EQ(first.notes[0].role, DrumRole::kick);
    // Notes are grouped by role here, not sorted by time: the kicks on steps 0 and 8 come before
    // the snare on beat 1, which is step 4.
    EXPECT_EQ(first.notes[2].role, DrumRole::snare);
    EXPECT_EQ(first.notes[2].articulation, "accent");
    EXPECT_EQ(first.notes[2].beat, 1);

    const Groove& fill = find("Triplet fill");
    ASSERT_EQ(fill.notes.size(), 12u);
    const DrumRole roles[] = {DrumRole::snare, DrumRole::snare, DrumRole::rack, DrumRole::floor};
    // The fill has one note on each triplet step, and the drum changes with the beat. Note 7, for
    // example, is the rack tom on beat 2, step 1, and unaccented, since 7 / 3 = 2 and 7 % 3 = 1.
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(fill.notes[i].role, roles[i / 3]);
        EXPECT_EQ(fill.notes[i].beat, qint64(i / 3));
        EXPECT_EQ(fill.notes[i].step, qint64(i % 3));
        EXPECT_EQ(fill.notes[i].articulation, i % 3 == 0 ? "accent" : "normal");
    }
    EXPECT_EQ(find("16th fill").notes.size(), 16u);
    EXPECT_EQ(find("Five-four 3 + 2").grouping, (std::vector<qint64>{3, 2}));
}

TEST(StartingGrooves, SameListEveryTime) {
    const auto* fromOtherThread = static_cast<const std::vector<StartingGrooves::Entry>*>(nullptr);
    std::thread t([&] { fromOtherThread = &StartingGrooves::entries(); });
    // The join has to come before the pointer is read, because the thread writes it without a
    // lock.
    t.join();
    // Addresses are compared, not contents: both threads must get the very same list object.
    EXPECT_EQ(fromOtherThread, &StartingGrooves::entries());
    // Without a reference in the declaration this copies the list, so the next check compares
    // separate notes by value.
    const auto copy = StartingGrooves::entries();
    EXPECT_EQ(copy.front().groove.notes, StartingGrooves::entries().front().groove.notes);
}

// Each entry's own meter, tempo, steps per beat, note count and kick steps (counted across the
// bar), as the catalogue gives them.
TEST(StartingGrooves, EachEntrysMeterTempoAndKick) {
    struct Row {
        const char* id;
        const char* category;
        qint64 beats, denominator;
        double tempo;
        // One number covers the whole bar, as all beats of an entry have the same step count.
        qint64 steps;
        size_t notes;
        std::vector<qint64> kick;
    };
    const char* rock = "Rock & Pop";
    const char* funk = "Funk & Soul";
    const char* shuffle = "Shuffle & Triplets";
    const char* meters = "Meters & Textures";
    const char* studies = "Studies & Fills";
    // Rows stand in catalogue order, because entry i is compared with row i. The two fills have no
    // kick at all, hence their empty lists.
    const std::vector<Row> rows{
        {"Straight Rock", rock, 4, 4, 92, 4, 12, {0, 8}},
        {"Pop Lift", rock, 4, 4, 110, 4, 14, {0, 6, 8, 10}},
        {"Four on the Floor", rock, 4, 4, 120, 4, 14, {0, 4, 8, 12}},
        {"Half-time Heavy", rock, 4, 4, 140, 4, 12, {0, 6, 10}},
        {"Double-time Punk", rock, 4, 4, 160, 4, 16, {0, 4, 8, 12}},
        {"Ride Chorus", rock, 4, 4, 105, 4, 14, {0, 2, 8, 10}},
        {"Sixteenth Funk", funk, 4, 4, 95, 4, 25, {0, 3, 6, 10}},
        {"Sparse Pocket", funk, 4, 4, 78, 4, 13, {0, 7, 10}},
        {"Soul Push", funk, 4, 4, 88, 4, 16, {0, 6, 8, 14}},
        {"Disco Offbeats", funk, 4, 4, 118, 4, 14, {0, 4, 8, 12}},
        {"Broken Beat", funk, 4, 4, 104, 4, 16, {0, 5, 10, 14}},
        {"Cross-stick Soul", funk, 4, 4, 74, 4, 13, {0, 6, 8}},
        {"Blues Shuffle", shuffle, 4, 4, 100, 3, 12, {0, 6}},
        {"Half-time Shuffle", shuffle, 4, 4, 122, 3, 16, {0, 5, 8}},
        {"Ride Swing", shuffle, 4, 4, 136, 3, 10, {0, 6}},
        {"Swung Pocket", shuffle, 4, 4, 86, 4, 16, {0, 6, 8, 14}},
        {"Six-eight Ballad", meters, 6, 8, 72, 2, 9, {0, 10}},
        {"Three-four Waltz", meters, 3, 4, 98, 2, 9, {0}},
        {"Five-four 3 + 2", meters, 5, 4, 108, 2, 14, {0, 6}},
        {"Seven-eight 2 + 2 + 3", meters, 7, 8, 112, 2, 11, {0, 8}},
        {"Tom Pulse", meters, 4, 4, 90, 4, 13, {0, 6, 8}},
        {"Ghost-note Study", studies, 4, 4, 70, 4, 20, {0, 8}},
        {"16th fill", studies, 4, 4, 80, 4, 16, {}},
        {"Triplet fill", studies, 4, 4, 80, 3, 12, {}},
    };
    const auto& entries = StartingGrooves::entries();
    ASSERT_EQ(entries.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const auto& e = entries[i];
        // Adds the row's id to every failure message in this pass of the loop.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(e.id, QString::fromUtf8(row.id));
        EXPECT_EQ(e.category, QString::fromUtf8(row.category));
        EXPECT_EQ(e.groove.beats, row.beats);
        EXPECT_EQ(e.groove.denominator, row.denominator);
        EXPECT_EQ(e.groove.tempo, row.tempo);
        EXPECT_EQ(e.groove.subdivisions, std::vector<qint64>(size_t(row.beats), row.steps));
        EXPECT_EQ(e.groove.notes.size(), row.notes);
        std::vector<qint64> kick;
        // Beat and step become one index across the bar: in "Half-time Shuffle", beat 1, step 2
        // with three steps a beat gives 1 * 3 + 2 = 5. Kicks are not sorted here, so the catalogue
        // has to list them in rising order.
        for (const auto& n : e.groove.notes)
            if (n.role == DrumRole::kick)
                kick.push_back(n.beat * row.steps + n.step);
        EXPECT_EQ(kick, row.kick);
    }
}
