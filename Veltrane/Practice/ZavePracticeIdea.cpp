/*
 * Holds the built-in practice ideas in one constant table and serves them as lists, a word search
 * and look-ups by id. `all`, `recovered`, `additionalIdeas` and `advancedModes` each pick their
 * part of the table by id, and `catalog` joins these parts into a fresh vector. The search and
 * `inCatalog` work on that fresh vector, while `inAll` reads a shared list. An idea's category is
 * not stored but worked out from its id, so the ids, the order of the table and the id lists in
 * `forIdeaID` have to be kept in step.
 */
#include "Veltrane/Practice/ZavePracticeIdea.h"

#include "Veltrane/Practice/ZavePracticeMode.h"

#include <QLocale>

namespace {

// Turns one row of the table into an idea. The first four arguments are all plain C strings, so
// the compiler accepts them in a wrong order: keep id, tag, title, body. Categories, lists and
// look-ups compare the id, while the tag only takes part in the text search.
ZavePracticeIdea idea(const char* id, const char* tag, const char* title, const char* body,
                      std::initializer_list<const char*> steps, const char* question,
                      std::optional<VTDestination> jump) {
    ZavePracticeIdea i;
    // Decoded as UTF-8 because the texts hold characters outside ASCII, such as the ♭ in "A♭"; a
    // Latin-1 conversion would turn each of them into several wrong ones.
    i.id = QString::fromUtf8(id);
    i.tag = QString::fromUtf8(tag);
    i.title = QString::fromUtf8(title);
    i.body = QString::fromUtf8(body);
    for (const char* s : steps)
        i.steps.push_back(QString::fromUtf8(s));
    i.question = QString::fromUtf8(question);
    i.jump = jump;
    return i;
}

// Every built-in idea once, in catalogue order, then "dorian".
const std::vector<ZavePracticeIdea>& builtIn() {
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The order matters: `ZavePracticeIdea::all` copies rows from the top and stops at
    // "see-chord-everywhere". A row added above that one joins `all` and the catalogue; a row
    // added below it is offered nowhere until some list names its id.
    static const std::vector<ZavePracticeIdea> ideas{
    idea("free", "Explore", "Free Exploration",
         "Put your fingers somewhere unfamiliar. Make a shape. Move one note. Do not rush to name it.",
         {"Choose any starting note or shape.",
          "Change one thing.",
          "Listen longer than you normally would.",
          "Follow the sound somewhere new."},
         "What mood, image, color, or physical feeling does the sound suggest?", std::nullopt),
    idea("beat", "Listen + move", "Find the Beat",
         "Put on a song you actually like. Listen before touching the instrument.",
         {"Tap a foot or move gently until the pulse feels obvious.",
          "Count 1 · 2 · 3 · 4.",
          "Mute the strings and strum only that pulse.",
          "Notice where the kick and snare land."},
         "Can your body keep the beat after you stop counting?", std::nullopt),
    idea("voice", "Ear first", "Vocalize the Phrase",
         "Your voice is an ear-training tool, not a performance.",
         {"Listen to a short phrase or riff. For a chord progression, follow its roots or top notes.",
          "Hum, sing, mumble, or vocalize the shape of it.",
          "Do it again until you can anticipate the next sound.",
          "Now find it on the instrument."},
         "Did your fingers find the phrase faster after your voice knew it?", std::nullopt),
    idea("slow", "Awareness", "Slow Down",
         "Slow enough that you can actually hear what you are doing.",
         {"Choose a phrase, riff, or chord progression that feels difficult.",
          "Reduce the tempo until your body is not bracing for it.",
          "Breathe through the whole passage.",
          "Use only the effort you need."},
         "What became easier to hear when speed stopped being the goal?", std::nullopt),
    idea("repeat", "Repetition", "Stay With It",
         "Let repetition become meditation rather than a task to finish.",
         {"Choose a short phrase, riff, or chord progression.",
          "Repeat it without trying to improve it every time.",
          "Shift your attention: timing, sound, breath, touch.",
          "Then stop monitoring and just play."},
         "At what point did the music begin to feel familiar instead of chased?", std::nullopt),
    idea("one-note", "Ear + touch", "One Note, Many Meanings",
         "Choose one note and place different chords underneath it.",
         {"Hold or repeat one note.",
          "Change the chord or drone underneath it.",
          "Keep the note identical.",
          "Listen to how its role changes."},
         "Did the note feel settled, tense, sweet, rough, suspended—or something else?", std::nullopt),
    idea("walk", "Pulse", "Walk the Beat",
         "If you can walk steadily, you already understand something about pulse.",
         {"Walk at an easy pace.",
          "Notice the repeating left-right motion.",
          "Count four steps as 1 · 2 · 3 · 4.",
          "Transfer that steadiness to a strum or muted note."},
         "Can your playing borrow the steadiness without becoming physically rigid?", std::nullopt),
    idea("context", "Harmony", "One Chord, Different Context",
         "A chord does not carry one fixed emotion. What surrounds it matters.",
         {"Build a progression of any length that feels useful.",
          "Pick one chord to listen for.",
          "Move that chord to another position.",
          "Describe it again."},
         "Did the same chord change character when the before-and-after changed?", VTDestination::harmony),
    idea("three-notes", "Improvise", "Three Notes Only",
         "Restriction can make your ears more active than your fingers.",
         {"Choose any three nearby notes.",
          "Improvise for one minute using only those notes.",
          "Change rhythm, register, articulation, and space instead of adding pitches.",
          "Then add one new note and notice what changes."},
         "Did fewer notes make phrasing easier to hear?", std::nullopt),
    idea("target-third", "Ear + harmony", "Target the Third",
         "The third often tells your ear whether a chord feels major or minor.",
         {"Start a chord drone.",
          "Find its third on your instrument.",
          "Approach that note from above and below.",
          "Build short phrases that land on it deliberately."},
         "How strongly did the third reveal the chord color?", VTDestination::harmony),
    idea("chord-tones", "Harmony", "Chord Tones First",
         "Hear the structure before adding passing color.",
         {"Start a chord drone.",
          "Play only root, third, and fifth for several phrases.",
          "Make those three notes sound musical rather than like an exercise.",
          "Then add one scale tone between them."},
         "Could you hear the difference between structure and color?", VTDestination::harmony),
    idea("one-string", "Fretboard", "One String Journey",
         "Take away your familiar shapes and let the ear lead horizontally.",
         {"Choose one string.",
          "Play a simple phrase or riff using only that string.",
          "Repeat it in a different area of the neck.",
          "Notice interval distances rather than fretboard patterns."},
         "What did you hear differently when shapes were unavailable?", std::nullopt),
    idea("space", "Phrasing", "Leave More Space",
         "Give your phrase, riff, or chord progression zave to breathe.",
         {"Play a short phrase, riff, or chord progression.",
          "Wait longer than feels comfortable.",
          "Answer it with something smaller.",
          "Keep alternating sound and silence."},
         "Did the rests change the meaning of the notes around them?", std::nullopt),
    idea("call-response", "Ear first", "Call and Response",
         "Make one musical thought answer another.",
         {"Play a two- or three-note call.",
          "Pause.",
          "Answer it with a related phrase.",
          "Keep the rhythm or contour connected while changing something else."},
         "What made the response feel related to the call?", std::nullopt),
    idea("motif", "Compose", "Change One Motif",
         "A small idea can become a whole improvisation if you keep transforming it.",
         {"Invent a tiny motif.",
          "Repeat it exactly once.",
          "Change only the ending.",
          "Then change rhythm, register, or direction one at a time."},
         "Which small change created the biggest musical difference?", std::nullopt),
    idea("rhythm-shift", "Rhythm", "Shift the Rhythm",
         "Keep the notes or chords; change where the idea sits against the beat.",
         {"Choose a short phrase, riff, or chord progression you know well.",
          "Play it starting on beat 1.",
          "Start the same idea on beat 2 or an offbeat.",
          "Keep the notes or chords identical and listen to the new character."},
         "How much did timing change the music without changing its notes or chords?", std::nullopt),
    idea("subdivide", "Groove", "Hear the Subdivision",
         "The pulse is the floor; subdivision is how you move across it.",
         {"Start a simple groove or click.",
          "Play one note as quarter notes.",
          "Change to eighths, then sixteenths or triplets.",
          "Return to quarters without losing the underlying pulse."},
         "Which subdivision felt most natural in your body?", VTDestination::rhythm),
    idea("behind-ahead", "Groove", "Around the Pocket",
         "Timing can change feel even when the written rhythm stays the same.",
         {"Start a comfortable groove.",
          "Play a simple repeated part directly with the pulse.",
          "Try laying it slightly back without changing tempo.",
          "Then try a slightly more forward feeling."},
         "Which placement felt relaxed, urgent, heavy, or light?", VTDestination::rhythm),
    idea("drone-center", "Modes", "Move the Center",
         "Keep one parent scale but change which note feels like home.",
         {"Choose a major key.",
          "Start a drone on a different scale degree.",
          "Use only notes from the parent major scale.",
          "End phrases on the drone note until it begins to feel like home."},
         "When did the old major-key center stop feeling like home?", VTDestination::harmony),
    idea("guide-tones", "Harmony", "Follow the Guide Tones",
         "Thirds and sevenths can reveal how one chord wants to move to the next.",
         {"Build a short progression.",
          "On each chord, find the third or seventh.",
          "Move to the nearest useful tone in the next chord.",
          "Play the line by itself before adding more notes."},
         "Could you hear the progression even without playing full chords?", VTDestination::harmony),
    idea("transpose", "Ear + fretboard", "Move the Phrase",
         "If your ear really knows a phrase, it can survive a new starting pitch.",
         {"Choose a tiny phrase you can sing.",
          "Play it once.",
          "Move the starting note somewhere else.",
          "Rebuild the phrase by ear rather than by copying a shape."},
         "Which intervals did your ear recognize before your fingers did?", std::nullopt),
    idea("dynamics", "Touch", "One Idea, Five Volumes",
         "Expression can change while every pitch and rhythm stays identical.",
         {"Choose a short phrase, riff, or chord progression.",
          "Play it as quietly as you can with a good sound.",
          "Gradually make each repetition stronger.",
          "Come back down without speeding up."},
         "Did volume change your articulation, timing, or physical tension?", std::nullopt),
    idea("register", "Color", "Change the Register",
         "The same notes can feel like different material in another octave.",
         {"Choose a small phrase or riff, or a short chord progression.",
          "Play it low.",
          "Move it one or two octaves higher.",
          "Alternate registers while keeping the melody or chord movement recognizable."},
         "Which register changed the emotional weight most?", std::nullopt),
    idea("rhythm-only", "Rhythm", "Rhythm Before Notes",
         "A strong rhythmic idea can survive almost any pitch choice.",
         {"Mute the strings or use one repeated note.",
          "Invent a two-bar rhythm.",
          "Repeat it until it feels intentional.",
          "Now apply different notes while preserving the rhythm exactly."},
         "Did the rhythm give the notes a clearer identity?", VTDestination::rhythm),
    idea("sing-root", "Ear + harmony", "Sing the Roots",
         "Hear the movement underneath the chord names.",
         {"Build a short progression.",
          "Play it once and listen only to the bass/root movement.",
          "Sing or hum those roots without the instrument.",
          "Play the progression again and keep hearing that line internally."},
         "Did the harmony feel easier to follow once you knew the root motion?", VTDestination::harmony),
    idea("question-note", "Listening", "Find the Question Note",
         "Some notes feel like punctuation; others feel like they want the sentence to continue.",
         {"Start a drone or simple chord.",
          "Play one scale note at a time against it.",
          "Notice which notes feel settled and which feel unfinished.",
          "Build a phrase that ends on an intentionally unresolved note."},
         "Which note most strongly made you want to hear what came next?", VTDestination::harmony),
    idea("copy-ear", "Ear first", "Steal One Tiny Thing by Ear",
         "You do not need the whole solo. One fragment is enough.",
         {"Choose a recording you love.",
          "Find a phrase only a few notes long.",
          "Sing it before touching the instrument.",
          "Find it by ear and move it to another key or register."},
         "What part of the phrase mattered most: pitch, rhythm, articulation, or contour?", std::nullopt),
    idea("see-chord-everywhere", "Ear + fretboard", "See the Chord Everywhere",
         "Choose any chord. Learn its notes, not one frozen grip.",
         {"Choose a chord here, or bring in the chord you are using in Harmony or Chord Lens. Play one voicing and listen.",
          "Find the same chord in another part of the neck. Try it by ear before revealing the chord tones or reference shapes.",
          "Use the Chord Lens panel right here to reveal the notes, try frets, and compare your voicing with a reference when one is available.",
          "Move between the voicings slowly. Listen for the notes they share and how the top note changes the sound."},
         "Can you find the same chord without needing the same shape?", VTDestination::harmony),
    idea("explore-modes", "Modes", "Explore the modes",
         "Explore Ionian, Dorian, Phrygian, Lydian, Mixolydian, Aeolian and Locrian in one lesson. Keep one home note and change its color, or keep one note collection and move the center.",
         {"Choose a tonic and a mode. Listen before naming its mood.",
          "Sing a short phrase and find it on your instrument.",
          "Keep the tonic and change the mode; notice which notes move.",
          "Now keep a parent major scale and move the center. Follow what your ear notices."},
         "Which change caught your ear? Stay with it long enough to make a little music.", VTDestination::harmony),
    idea("advanced-modes", "Modes · deeper exploration", "Beyond major: minor-scale modes",
         "Explore melodic minor and harmonic minor, then discover their modes. Start with a familiar sound and change one note at a time. Melodic minor here uses the ascending/jazz form in both directions.",
         {"Begin in C. In the Scale Lens below, compare Major / Natural minor (Aeolian), Harmonic minor / Harmonic minor, and Melodic minor / Melodic minor. Keep Root on C. Hum the sixth and seventh: natural minor has A♭ and B♭, harmonic minor has A♭ and B, and melodic minor has A and B.",
          "Choose Melodic minor / Lydian dominant, still on C. Play C–E–F♯–G–B♭–C, then make a short phrase. Compare Major / Mixolydian on C: only the fourth changes. Leave space around that raised fourth.",
          "Choose Harmonic minor / Phrygian dominant on C. Try C–D♭–E–F–G–A♭–B♭–C. Compare Major / Phrygian: the third changes from E♭ to E. Hear both the close C–D♭ step and the wider D♭–E leap.",
          "For the same parent collection, compare C melodic minor with F Lydian dominant (Root F), or C harmonic minor with G Phrygian dominant (Root G). The notes stay the same, but make the new tonic feel like home by returning to it and holding it.",
          "Return to one tonic, explore the other mode choices, and write a two-bar melody from three or four notes. Record it here. Use the Lens’s Hear controls for the exact selected notes; exploring the Lens does not change your backing."},
         "Which changed note gave you a phrase you want to keep? Record the tonic, collection and mode in your notes so you can return to it.", VTDestination::harmony),
    idea("dorian", "Harmony", "Hear Dorian",
         "In G major, start an A minor-family drone and use only notes from G major.",
         {"Let A feel like home.",
          "Improvise before reading any explanation.",
          "Land on A, C, and E sometimes.",
          "Notice F♯ against the A minor sound."},
         "How does the same G-major note collection feel when A becomes home?", VTDestination::harmony),
    };
    return ideas;
}

// Scans the table from the top and returns a reference into it, not a copy, which is why
// `advancedModes` can pass it on. Renaming an id in the table means changing the literal in each
// call that asks for it.
const ZavePracticeIdea& builtInIdea(const char* id) {
    const QString wanted = QString::fromUtf8(id);
    for (const auto& i : builtIn())
        if (i.id == wanted)
            return i;
    // A reference has no way to say "not found", so a missing id ends the program at once. The
    // lists are built on first use, so a mistyped id shows up only when its list is first asked
    // for.
    std::abort(); // only called with ids of the table above
}

// Splits a search text at white space by collecting characters until a space arrives. Runs of
// spaces and spaces at either end give no empty words: "  slow  beat " becomes "slow" and "beat".
// An empty or blank query gives an empty list.
std::vector<QString> words(const QString& query) {
    std::vector<QString> out;
    QString current;
    for (QChar c : query) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last word has no space after it to trigger the push in the loop, so it is added here;
    // without this step "slow beat" would search for "slow" only.
    if (!current.isEmpty())
        out.push_back(current);
    return out;
}

} // namespace

namespace practicecategory {

QString rawValue(ZavePracticeCategory category) { return common::json::rawValue(category); }

std::optional<ZavePracticeCategory> fromRawValue(const QString& raw) {
    return common::json::fromRawValue<ZavePracticeCategory>(raw);
}

// Compares exactly and with case: the mode ids first, then fixed lists, and what is left falls to
// harmony. The lists do not overlap, so the order of the tests does not affect the result. `all`
// is never returned. A new idea that belongs outside harmony needs its id in one of these lists.
ZavePracticeCategory forIdeaID(const QString& id) {
    auto among = [&id](std::initializer_list<const char*> ids) {
        for (const char* candidate : ids)
            if (id == QLatin1String(candidate))
                return true;
        return false;
    };
    // Asks the mode code for each mode's id, so "dorian" and ids such as "mode-lydian" count as
    // modes without being repeated here. This makes "dorian" a modes idea although its own tag
    // says "Harmony".
    for (ZavePracticeMode mode : practicemode::allCases)
        if (id == practicemode::ideaID(mode))
            return ZavePracticeCategory::modes;
    if (among({"explore-modes", "drone-center", "advanced-modes"}))
        return ZavePracticeCategory::modes;
    if (among({"voice", "transpose", "copy-ear"}))
        return ZavePracticeCategory::listening;
    if (among({"beat", "walk", "rhythm-shift", "subdivide", "behind-ahead", "rhythm-only"}))
        return ZavePracticeCategory::rhythm;
    if (among({"slow", "repeat", "dynamics"}))
        return ZavePracticeCategory::awareness;
    if (among({"free", "three-notes", "space", "call-response", "motif", "register"}))
        return ZavePracticeCategory::creating;
    // Nine catalogue ideas get their category from this line, among them "one-note", "one-string"
    // and "target-third". An id misspelt in a list above also ends up here, without any sign of
    // it.
    return ZavePracticeCategory::harmony;
}

} // namespace practicecategory

QString ZavePracticeIdea::help() const { return practicetext::help(body, steps, question); }

// Fills the guide by position, so the order must follow the fields of `ZavePracticeGuide`: `id`
// lands in `ideaID`, then tag, title, body, steps and question. Swapping two of the texts would
// still compile. The result holds its own values and does not depend on the idea staying alive.
ZavePracticeGuide ZavePracticeIdea::guide() const { return {id, tag, title, body, steps, question}; }

// Copies the leading 27 rows and slips "dorian" in as the sixth entry, which makes 28. The vector
// is built once and shared, so a caller must copy an idea before changing it.
const std::vector<ZavePracticeIdea>& ZavePracticeIdea::all() {
    static const std::vector<ZavePracticeIdea> ideas = [] {
        std::vector<ZavePracticeIdea> out;
        for (const auto& i : builtIn()) {
            if (i.id == QLatin1String("see-chord-everywhere"))
                break; // the first 27 catalogue ideas, with "dorian" after "repeat"
            out.push_back(i);
            // The "dorian" row sits at the end of the table, after the row that stops this loop,
            // so it can only get here through this look-up. Moving it above "see-chord-everywhere"
            // would list it twice.
            if (i.id == QLatin1String("repeat"))
                out.push_back(builtInIdea("dorian"));
        }
        return out;
    }();
    return ideas;
}

// A list of one. Its idea is the row at which `all` stops, so the two lists share no id and
// `catalog` can join them without duplicates.
const std::vector<ZavePracticeIdea>& ZavePracticeIdea::recovered() {
    static const std::vector<ZavePracticeIdea> ideas{builtInIdea("see-chord-everywhere")};
    return ideas;
}

// Refers straight to the row in the table, so the reference stays valid as long as the program
// runs. The idea is in neither `all` nor `recovered`; `catalog` appends it separately.
const ZavePracticeIdea& ZavePracticeIdea::advancedModes() { return builtInIdea("advanced-modes"); }

// Declared in the modes' namespace but defined here, because the texts come from the table in this
// file's unnamed namespace, which other source files cannot reach.
const std::vector<ZavePracticeIdea>& practicemode::additionalIdeas() {
    static const std::vector<ZavePracticeIdea> ideas{builtInIdea("explore-modes")};
    return ideas;
}

// Takes 27 ideas from `all` once "dorian" is dropped, then one each from `recovered`,
// `additionalIdeas` and `advancedModes`, 30 in total. Each call builds a new vector with its own
// ideas, so a caller may move them out, but repeated look-ups repeat the whole build.
std::vector<ZavePracticeIdea> ZavePracticeIdea::catalog() {
    std::vector<ZavePracticeIdea> out;
    for (const auto& i : all())
        if (i.id != QLatin1String("dorian"))
            out.push_back(i);
    for (const auto& i : recovered())
        out.push_back(i);
    for (const auto& i : practicemode::additionalIdeas())
        out.push_back(i);
    out.push_back(advancedModes());
    return out;
}

// Keeps the ideas that pass the category test and contain each query word, in catalogue order.
// "Minor drone" with the `all` category finds just "Target the Third", whose body has "minor" and
// whose first step has "drone". Words may stand in any order and may match inside longer ones. A
// blank query returns the whole category.
std::vector<ZavePracticeIdea> ZavePracticeIdea::matching(const QString& query, ZavePracticeCategory category) {
    // The default locale, used for both the query and the ideas: folding the two sides by
    // different rules could make equal words differ, as with the Turkish dotted and dotless i.
    const QLocale locale;
    std::vector<QString> wanted;
    for (const QString& w : words(query))
        wanted.push_back(locale.toLower(w));
    std::vector<ZavePracticeIdea> out;
    for (auto& i : catalog()) {
        // The `all` value has to skip the comparison, because no idea has it as its category and a
        // plain comparison would reject everything.
        if (category != ZavePracticeCategory::all && i.category() != category)
            continue;
        // The spaces between the parts keep the end of the title from running into the tag. Query
        // words hold no spaces, so a match cannot span two parts. The id is not in this text and
        // cannot be searched for.
        const QString text = locale.toLower(i.title + QLatin1Char(' ') + i.tag + QLatin1Char(' ') + i.help());
        // `all_of` is true for an empty list, which is how a blank query lets ideas through. A
        // match can be moved, not copied, since the vector from `catalog` belongs to this loop and
        // `text` is already built.
        if (std::all_of(wanted.begin(), wanted.end(), [&text](const QString& w) { return text.contains(w); }))
            out.push_back(std::move(i));
    }
    return out;
}

// Moving out of the vector is allowed because `catalog` made it for this call alone, and the loop
// keeps it alive until the result is filled. The result is empty for "dorian" and for ids such as
// "mode-lydian", which have no row in the table.
std::optional<ZavePracticeIdea> ZavePracticeIdea::inCatalog(const QString& id) {
    for (auto& i : catalog())
        if (i.id == id)
            return std::move(i);
    return std::nullopt;
}

// Searches the shared list, so a match is copied and the list stays whole for later calls.
// "dorian" is found here but not by `inCatalog`; "see-chord-everywhere", "explore-modes" and
// "advanced-modes" are found there but not here.
std::optional<ZavePracticeIdea> ZavePracticeIdea::inAll(const QString& id) {
    for (const auto& i : all())
        if (i.id == id)
            return i;
    return std::nullopt;
}
