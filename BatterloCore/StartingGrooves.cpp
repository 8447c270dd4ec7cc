/*
 * Describes each groove as a compact recipe of step numbers and expands the recipes into full
 * grooves. The catalogue is made on the first call for the entries and then shared; the category
 * list is derived from it on each call. The order of the recipes is therefore the order of both
 * the entries and the categories.
 */
#include "BatterloCore/StartingGrooves.h"

#include <algorithm>

namespace batterlo::StartingGrooves {

namespace {

// One drum at one articulation. A role may have several rows in a recipe, as the snare does for
// its accents and its ghost notes.
struct Row {
    DrumRole role;
    const char* articulation;
    std::vector<qint64> steps; // counted across the bar from 0
};

// Recipes are filled in by position, so the order of the fields is part of the table's format. The
// fields with defaults stand last, and a recipe that sets a later one has to spell out those
// before it: "50, {}, true" repeats the default swing and grouping just to reach showToms.
struct Recipe {
    const char* title;
    const char* category;
    qint64 beats;
    qint64 denominator;
    double tempo;
    qint64 stepsPerBeat;
    std::vector<Row> rows;
    double swing = 50;
    std::vector<qint64> grouping = {};
    bool showToms = false;
    bool fill = false;
};

// Turns a recipe into a one-bar groove: settings first, then the generated fill if asked for, then
// the notes of the rows. All notes go into bar 0.
Entry build(const Recipe& recipe) {
    Groove g;
    g.title = QString::fromUtf8(recipe.title);
    g.tempo = recipe.tempo;
    g.swing = recipe.swing;
    g.beats = recipe.beats;
    g.denominator = recipe.denominator;
    // Each beat gets the same number of steps: 4 beats of 3 steps make a triplet bar of 12, and 7
    // beats of 2 steps make a 7/8 bar of 14.
    g.subdivisions.assign(size_t(recipe.beats), recipe.stepsPerBeat);
    // Without a grouping in the recipe the groove keeps the one it was constructed with.
    if (!recipe.grouping.empty())
        g.grouping = recipe.grouping;
    g.showToms = recipe.showToms;
    // Only the recipe's notes may end up in the groove, whatever a new one starts with.
    g.notes.clear();
    const qint64 n = recipe.stepsPerBeat;
    if (recipe.fill) {
        // The fill covers four beats whatever the recipe's meter, so a fill recipe needs four
        // beats in its bar. Beats 0 and 1 go to the snare, 2 to the rack tom and 3 to the floor
        // tom, with the first step of each accented: 16 notes at 4 steps per beat, 12 at 3.
        for (qint64 beat = 0; beat < 4; ++beat) {
            const DrumRole role = beat < 2 ? DrumRole::snare : beat == 2 ? DrumRole::rack : DrumRole::floor;
            for (qint64 s = 0; s < n; ++s)
                g.notes.push_back(GrooveNote::make(role, 0, beat, s, s == 0 ? QStringLiteral("accent") : QStringLiteral("normal")));
        }
    }
    // A step number splits into beat and step within the beat: with 4 steps per beat, 14 becomes
    // beat 3, step 2; with 3 per beat, 5 becomes beat 1, step 2. Steps must stay below beats ×
    // stepsPerBeat, as nothing here checks them.
    for (const Row& row : recipe.rows)
        for (qint64 k : row.steps)
            g.notes.push_back(GrooveNote::make(row.role, 0, k / n, k % n, QString::fromUtf8(row.articulation)));
    // Braced initialisers run from left to right, so the title is copied into the id before the
    // groove is moved away.
    return {g.title, QString::fromUtf8(recipe.category), std::move(g)};
}

std::vector<Entry> buildCatalogue() {
    using R = DrumRole;
    const char* rock = "Rock & Pop";
    const char* funk = "Funk & Soul";
    const char* shuffle = "Shuffle & Triplets";
    const char* meters = "Meters & Textures";
    const char* studies = "Studies & Fills";
    // Every second step of a 16-step bar; this fits only the 4/4 recipes with 4 steps per beat.
    // Triplet and odd-meter recipes list their own steps.
    const std::vector<qint64> eighths = {0, 2, 4, 6, 8, 10, 12, 14};
    // Titles become entry ids, so renaming one changes its id. Most shuffles are written on a
    // triplet grid, where 0, 2, 3, 5 are the first and last thirds of the beats; "Swung Pocket"
    // keeps 4 steps per beat and sets swing to 62 instead. Where a grouping is given, it adds up
    // to the beats of the bar, as 2 + 2 + 3 does to 7.
    const std::vector<Recipe> recipes{
        {"Straight Rock", rock, 4, 4, 92, 4,
         {{R::kick, "normal", {0, 8}}, {R::snare, "accent", {4, 12}}, {R::hatClosed, "normal", eighths}}},
        {"Pop Lift", rock, 4, 4, 110, 4,
         {{R::kick, "normal", {0, 6, 8, 10}}, {R::snare, "accent", {4, 12}},
          {R::hatClosed, "normal", {0, 2, 4, 6, 8, 10, 12}}, {R::hatOpen, "normal", {14}}}},
        {"Four on the Floor", rock, 4, 4, 120, 4,
         {{R::kick, "normal", {0, 4, 8, 12}}, {R::snare, "accent", {4, 12}}, {R::hatClosed, "normal", eighths}}},
        {"Half-time Heavy", rock, 4, 4, 140, 4,
         {{R::kick, "normal", {0, 6, 10}}, {R::snare, "accent", {8}}, {R::hatClosed, "normal", eighths}}},
        {"Double-time Punk", rock, 4, 4, 160, 4,
         {{R::kick, "normal", {0, 4, 8, 12}}, {R::snare, "accent", {2, 6, 10, 14}}, {R::hatClosed, "normal", eighths}}},
        {"Ride Chorus", rock, 4, 4, 105, 4,
         {{R::kick, "normal", {0, 2, 8, 10}}, {R::snare, "accent", {4, 12}}, {R::ride, "normal", eighths}}},
        {"Sixteenth Funk", funk, 4, 4, 95, 4,
         {{R::kick, "normal", {0, 3, 6, 10}}, {R::snare, "accent", {4, 12}},
          {R::hatClosed, "normal", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
          {R::snare, "ghost", {7, 9, 15}}}},
        {"Sparse Pocket", funk, 4, 4, 78, 4,
         {{R::kick, "normal", {0, 7, 10}}, {R::snare, "accent", {4, 12}},
          {R::hatClosed, "normal", {0, 2, 4, 8, 10, 12, 14}}, {R::snare, "ghost", {11}}}},
        {"Soul Push", funk, 4, 4, 88, 4,
         {{R::kick, "normal", {0, 6, 8, 14}}, {R::snare, "accent", {4, 12}}, {R::hatClosed, "normal", eighths},
          {R::snare, "ghost", {3, 11}}}},
        {"Disco Offbeats", funk, 4, 4, 118, 4,
         {{R::kick, "normal", {0, 4, 8, 12}}, {R::snare, "accent", {4, 12}}, {R::hatClosed, "normal", {0, 4, 8, 12}},
          {R::hatOpen, "normal", {2, 6, 10, 14}}}},
        {"Broken Beat", funk, 4, 4, 104, 4,
         {{R::kick, "normal", {0, 5, 10, 14}}, {R::snare, "accent", {4, 11}},
          {R::hatClosed, "normal", {0, 2, 5, 6, 8, 10, 13, 14}}, {R::snare, "ghost", {7, 15}}}},
        {"Cross-stick Soul", funk, 4, 4, 74, 4,
         {{R::kick, "normal", {0, 6, 8}}, {R::cross, "normal", {4, 12}}, {R::hatClosed, "normal", eighths}}},
        {"Blues Shuffle", shuffle, 4, 4, 100, 3,
         {{R::kick, "normal", {0, 6}}, {R::snare, "accent", {3, 9}},
          {R::hatClosed, "normal", {0, 2, 3, 5, 6, 8, 9, 11}}}},
        {"Half-time Shuffle", shuffle, 4, 4, 122, 3,
         {{R::kick, "normal", {0, 5, 8}}, {R::snare, "accent", {6}}, {R::hatClosed, "normal", {0, 2, 3, 5, 6, 8, 9, 11}},
          {R::snare, "ghost", {1, 4, 7, 10}}}},
        {"Ride Swing", shuffle, 4, 4, 136, 3,
         {{R::kick, "normal", {0, 6}}, {R::snare, "accent", {5, 9}}, {R::ride, "normal", {0, 3, 5, 6, 9, 11}}}},
        {"Swung Pocket", shuffle, 4, 4, 86, 4,
         {{R::kick, "normal", {0, 6, 8, 14}}, {R::snare, "accent", {4, 12}}, {R::hatClosed, "normal", eighths},
          {R::snare, "ghost", {7, 15}}},
         62},
        {"Six-eight Ballad", meters, 6, 8, 72, 2,
         {{R::kick, "normal", {0, 10}}, {R::snare, "accent", {6}}, {R::hatClosed, "normal", {0, 2, 4, 6, 8, 10}}}},
        {"Three-four Waltz", meters, 3, 4, 98, 2,
         {{R::kick, "normal", {0}}, {R::snare, "accent", {2, 4}}, {R::ride, "normal", {0, 1, 2, 3, 4, 5}}}},
        {"Five-four 3 + 2", meters, 5, 4, 108, 2,
         {{R::kick, "normal", {0, 6}}, {R::snare, "accent", {4, 8}},
          {R::hatClosed, "normal", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
         50, {3, 2}},
        {"Seven-eight 2 + 2 + 3", meters, 7, 8, 112, 2,
         {{R::kick, "normal", {0, 8}}, {R::snare, "accent", {4, 10}},
          {R::hatClosed, "normal", {0, 2, 4, 6, 8, 10, 12}}},
         50, {2, 2, 3}},
        {"Tom Pulse", meters, 4, 4, 90, 4,
         {{R::kick, "normal", {0, 6, 8}}, {R::snare, "accent", {4, 12}}, {R::floor, "normal", eighths}},
         50, {}, true},
        {"Ghost-note Study", studies, 4, 4, 70, 4,
         {{R::kick, "normal", {0, 8}}, {R::snare, "accent", {4, 12}}, {R::hatClosed, "normal", eighths},
          {R::snare, "ghost", {1, 3, 6, 7, 9, 11, 14, 15}}}},
        {"16th fill", studies, 4, 4, 80, 4, {}, 50, {}, true, true},
        {"Triplet fill", studies, 4, 4, 80, 3, {}, 50, {}, true, true},
    };
    std::vector<Entry> out;
    out.reserve(recipes.size());
    for (const Recipe& recipe : recipes)
        out.push_back(build(recipe));
    return out;
}

} // namespace

const std::vector<Entry>& entries() {
    // Built once, thread-safely, and never changed.
    static const std::vector<Entry> catalogue = buildCatalogue();
    // Callers share this one list, and references into it stay valid for as long as the static
    // lives.
    return catalogue;
}

// A linear search of the result keeps the order of first appearance, which a sorted set would
// lose.
std::vector<QString> categories() {
    std::vector<QString> out;
    for (const Entry& e : entries())
        if (std::find(out.begin(), out.end(), e.category) == out.end())
            out.push_back(e.category);
    return out;
}

} // namespace batterlo::StartingGrooves
