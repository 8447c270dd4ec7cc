// The document's text coding (written and read straight, record by record) against the tree of
// values each record builds with toJson()/fromJson(): the same bytes out, the same document
// back, and the same error for every broken member.

#include "DocumentFixture.h"

#include "Common/JsonStream.h"

#include <cmath>
#include <limits>
#include <variant>

using namespace documenttest;
namespace cj = common::json;

namespace {

// Calls the record reader directly and not ZaveDocument::decoded(), so the separate check of the
// schema header does not come first and the errors are those of the readers under test.
ZaveDocument readStraight(std::string_view text) {
    cj::TextReader reader(text);
    ZaveDocument doc = ZaveDocument::readJson(reader);
    reader.finish();
    return doc;
}

// The document decoded from its tree or read from its text, or the error's words.
using Outcome = std::variant<ZaveDocument, std::string>;

// Only DecodingError is turned into words. Any other exception passes through and fails the test
// that called.
Outcome treeOutcome(const cj::Value& json) {
    try {
        return ZaveDocument::fromJson(json);
    } catch (const common::DecodingError& e) {
        return e.message().toStdString();
    }
}

// Returns the same kind of result as treeOutcome(), so the two can be compared with ==. Variants
// are equal only if both hold a document or both hold an error, and the contents match as well.
Outcome textOutcome(const std::string& text) {
    try {
        return readStraight(text);
    } catch (const common::DecodingError& e) {
        return e.message().toStdString();
    }
}

std::string describe(const Outcome& o) {
    // A document is only named, not printed, which keeps failure messages short.
    return std::holds_alternative<std::string>(o) ? "error: " + std::get<std::string>(o) : std::string("a document");
}

// Text that needs escaping, is not ASCII, or lies beyond the Basic Multilingual Plane.
QString odd(const char* base) {
    return QString::fromUtf8(base) + QStringLiteral(" \"q\" \\ a/b \t\n\r\b\f ") + QChar(0x01) + QChar(0x1F) + QChar(0x7F)
           + QStringLiteral(" caf\u00e9 \u20ac \U0001F941 \uE000 \uFFFD");
}

// Every record the document keeps as a list, with every optional member present and odd
// values wherever a member allows one. It need not pass validation.
ZaveDocument everyMemberDocument() {
    // Every call has to build an equal document, because tests compare decoded parts with a second
    // call and with bytes saved in a file. New records therefore get fixed ids, from uid(100) up,
    // and fixed dates.
    ZaveDocument d = richDocument();
    // The smallest and the largest positive double, about 4.9e-324 and 1.8e308. They read back
    // unchanged only if the writer gives enough digits and the reader handles the whole range of
    // exponents.
    const double tiny = std::numeric_limits<double>::denorm_min(), huge = std::numeric_limits<double>::max();

    // One millisecond before 1970, to show which way a fraction is cut for a negative time. This
    // is assets[4] in the tests below, so an asset added to richDocument() would shift the indexes
    // used there.
    d.assets.push_back({uid(100), ZaveAssetKind::recording, odd("asset"), QStringLiteral("m4a"),
                        std::numeric_limits<qint64>::max(), QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)});
    // Year 1 has to be padded to four digits, and the byte count is the lowest a qint64 can hold.
    d.assets.push_back({uid(101), ZaveAssetKind::audio, QString(), QString(), std::numeric_limits<qint64>::min(),
                        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)});
    // Rounding the 999 milliseconds up would carry into the year 10000, which no longer fits four
    // digits.
    d.assets.push_back({uid(102), ZaveAssetKind::document, odd("late"), QStringLiteral("pdf"), 0,
                        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC)});
    d.assets.push_back({uid(103), ZaveAssetKind::pwaPayload, QStringLiteral("leap"), QStringLiteral("json"), -1,
                        QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0, 500), Qt::UTC)});
    // 86,401 seconds are a day and a second, so this is 1969-12-30T23:59:59Z.
    d.imports.push_back({uid(104), uid(100), std::nullopt, QDateTime::fromSecsSinceEpoch(-86401, Qt::UTC), odd("state")});
    // The two ends of the id range: the null id with all its bits zero and, in the next task, one
    // with all of them set.
    d.tasks.push_back({QUuid(), odd("task"), true});
    d.tasks.push_back({QUuid::fromString(QStringLiteral("ffffffff-ffff-ffff-ffff-ffffffffffff")), QString(), false});

    LessonWrapUpDraft draft = d.lessonDrafts.front();
    draft.id = uid(105);
    draft.recap = odd("recap");
    draft.notes = odd("notes");
    draft.keepNotes = true;
    draft.transcript = transcript();
    draft.transcript->localeIdentifier = QStringLiteral("en_GB");
    draft.transcript->wholeFileProcessed = false;
    draft.transcript->originalText = odd("original");
    draft.transcript->recognitionNotes = std::vector<QString>{odd("note"), QString()};
    draft.transcript->source = ZaveTranscript::Source::writtenOrPasted;
    draft.proposal = LessonProposal{odd("source"), odd("proposed"), {LessonTaskDraft{uid(106), odd("t"), false, true}}};
    draft.simpleEditorMigrated = true;
    d.lessonDrafts.push_back(draft);
    KeptLessonWrapUp kept = d.keptLessons.front();
    kept.id = uid(107);
    kept.notes = odd("kept notes");
    // This copy goes in without material. The same variable is used again near the end, with a new
    // id and every member of the material filled.
    kept.assignedMaterial.reset();
    d.keptLessons.push_back(kept);

    // A copy and not a reference: push_back() below may move the list's elements, and the first
    // question has to stay as it was.
    ZaveLessonQuestion question = d.lessonQuestions->front();
    question.id = uid(108);
    question.text = odd("question");
    question.answer = odd("answer");
    question.practiceRunID = uid(109);
    question.ideaID = QStringLiteral("idea");
    question.sourceTitle = odd("source");
    question.discussedAt = at(1);
    question.removedAt = at(2);
    d.lessonQuestions->push_back(question);

    ZaveRoutine routine = d.routines.front();
    routine.id = uid(110);
    routine.sourceTemplateID.reset();
    // The lowest qint64 has no positive counterpart, so a reader that collects the digits first
    // and then negates them would overflow.
    routine.steps.front().minutes = std::numeric_limits<qint64>::min();
    // The last step in richDocument() has to have a guide, since using -> on an empty optional is
    // undefined.
    routine.steps.back().guide->steps = {odd("step"), QString()};
    d.routines.push_back(routine);

    ZaveRecording take = d.recordings->front();
    take.id = uid(111);
    take.duration = huge;
    take.note = odd("take");
    take.removedAt = at(3);
    take.lessonID.reset();
    // -0.0 equals 0.0, so comparing documents cannot show a lost sign; comparing the written bytes
    // can.
    take.transcripts.front().speechCoverage->sections = {{-0.0, tiny, LessonSpeechSection::State::noWords},
                                                        {tiny, 1e-300, LessonSpeechSection::State::unfinished},
                                                        {0.1, 1e21, LessonSpeechSection::State::recognized}};
    take.transcripts.push_back(draft.transcript.value());
    d.recordings->push_back(take);

    ZaveDrumKit kit = d.drumKits->front();
    kit.id = uid(112);
    kit.variationMode = QStringLiteral("random");
    kit.issue = odd("issue");
    kit.removedAt = at(4);
    kit.preparedAt = at(5);
    // Ordered differently as UTF-16 (the map) and as UTF-8 (the file).
    kit.mapping[QStringLiteral("\U0001F941")] = {0, -1, std::numeric_limits<qint64>::max()};
    // In UTF-16 U+1F941 begins with the surrogate D83E, which is below E000, so the map yields it
    // first. In UTF-8 it begins with F0, which is above EE, so the file needs it last. The writer
    // cannot simply follow the map's order.
    kit.mapping[QStringLiteral("\uE000")] = {};
    kit.mapping[QStringLiteral("Z")] = {2};
    kit.samples.push_back({odd("sample"), QStringLiteral("audio/x-aiff"), -5});
    d.drumKits->push_back(kit);

    ZaveGroove groove = d.grooves->front();
    groove.id = uid(113);
    groove.title = odd("groove");
    groove.note = odd("groove note");
    groove.tempo = tiny;
    groove.swingPercent = -huge;
    groove.originalAssetID.reset();
    groove.measures.front().data[QStringLiteral("\U0001F941")] = {{std::nullopt, ZaveArticulation::flam}, {}};
    // The same two keys again, since the groove's measures are another map whose own order is not
    // the file's.
    groove.measures.front().data[QStringLiteral("\uE000")] = {};
    d.grooves->push_back(groove);

    ZaveStrumPattern strum = d.strums->front();
    strum.id = uid(114);
    strum.A = {std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()};
    strum.articulationA = std::vector<QString>{odd("a")};
    // Set but empty, which has to stay distinct from absent.
    strum.articulationB = std::vector<QString>{};
    strum.chain = {odd("chain")};
    d.strums->push_back(strum);

    ZaveAudioItem item = d.audioLibrary->items.front();
    item.id = uid(115);
    item.info = ZaveAudioInfo{tiny, std::numeric_limits<qint64>::max(), 0, std::numeric_limits<qint64>::max(), odd("digest")};
    item.inspectionError = odd("inspection");
    item.removedAt = at(6);
    item.regions.push_back({uid(116), odd("region"), -0.0, huge, ZaveStemRole::other});
    d.audioLibrary->items.push_back(item);
    d.audioLibrary->selectedProjectID = uid(117);

    ZaveChart chart;
    chart.assetID = uid(118);
    chart.pageIndex = -3;
    chart.mode = ZaveChartReadingMode::swipe;
    chart.appearance = ZaveChartAppearance::dark;
    chart.pointsPerSecond = 1e-7;
    chart.removedAt = at(7);
    // An empty list in an optional member: it is written as an empty array, where an unset one
    // would leave the key out.
    chart.anchors = std::vector<ZaveChartAnchor>{};
    d.chartLibrary->charts.push_back(chart);
    // The new chart fills its optional members, while the library around it now has its selection
    // absent.
    d.chartLibrary->selectedChartID.reset();

    // A practice session, a stem project, a guitar sample and lesson material with every member.
    ZavePracticeRun run;
    run.id = uid(120);
    run.createdAt = at(8);
    run.updatedAt = at(9);
    run.ideaID = odd("idea");
    run.title = odd("run");
    run.guide = ZavePracticeGuide{odd("guide"), QString(), odd("title"), odd("body"), {odd("s"), QString()}, odd("q")};
    run.chordStudy = ZavePracticeChordStudy{-2, odd("maj7"), {0, 4, 11}, true, false, std::numeric_limits<int>::min(), -1,
                                            {-1, 0, 2, 2, 1, std::numeric_limits<int>::max()}};
    run.modeStudy = ZavePracticeModeStudy{14, ZavePracticeMode::locrian, ZaveModeComparison::sameParent, true, false, uid(121), false};
    run.goal = odd("goal");
    run.notes = odd("run notes");
    run.elapsedSeconds = tiny;
    run.timerWasRunning = true;
    run.finishedAt = at(10);
    run.plannedMinutes = std::numeric_limits<qint64>::max();
    run.takes = {{uid(122), at(11), huge, odd("take note"), uid(123)}, {uid(124), at(12), -0.0, QString(), std::nullopt}};
    run.nextTasks = {{uid(125), odd("next"), at(13)}, {uid(126), QString(), std::nullopt}};
    run.sourceTaskID = uid(127);
    run.sourceRoutineID = uid(128);
    run.sourceStepID = uid(129);
    run.sourceLabel = odd("label");
    run.chartID = uid(130);
    run.setupID = uid(131);
    run.removedAt = at(14);
    // The counterpart to the full run, with nothing set beyond an id and two dates. Those are
    // fixed because the journal is compared with saved bytes.
    ZavePracticeRun bareRun;
    bareRun.id = uid(132);
    bareRun.createdAt = bareRun.updatedAt = at(18);
    // Replaces the whole journal, so its saved bytes depend on the two runs above and not on what
    // richDocument() puts there.
    d.practiceJournal = ZavePracticeJournal{{run, bareRun}, uid(120)};

    ZaveStemProject project;
    project.id = uid(133);
    project.title = odd("project");
    project.originalID = uid(134);
    project.tracks = {{uid(135), uid(136), odd("track"), ZaveStemRole::vocals, -0.0, huge, tiny, true, false, 1e-300},
                      {uid(137), uid(138), QString(), ZaveStemRole::custom, 0, 0, 0, false, true, 0.8}};
    project.mode = ZaveStemProject::Mode::original;
    project.region = ZaveAudioRegion{uid(139), odd("span"), 1, 2, ZaveStemRole::drums};
    project.regions = {{uid(140), odd("part"), 0, 1, std::nullopt}};
    project.loop = true;
    project.masterLevel = huge;
    project.removedAt = at(15);
    project.sourceRegionID = uid(141);
    project.sourceAudioID = uid(142);
    project.generation = ZaveStemGeneration{uid(143), odd("model"), QStringLiteral("abc"), odd("adapter"),
                                            std::numeric_limits<qint64>::min(), at(16)};
    ZaveStemProject bareProject;
    bareProject.id = uid(144);
    // Assigned, not appended: the saved bytes of the projects come from these two alone.
    d.audioLibrary->projects = {project, bareProject};

    ZaveGuitarSample sample = d.guitarSamples->front();
    sample.id = uid(145);
    sample.name = odd("sample");
    sample.start = -huge;
    sample.end = tiny;
    sample.notes = {};
    sample.chordPitchClasses = std::vector<int>{std::numeric_limits<int>::min(), 0};
    sample.stroke = ZaveGuitarStroke::up;
    sample.removedAt = at(17);
    d.guitarSamples->push_back(sample);

    // The function's name has to be qualified, because the new variable already hides it within
    // its own initializer.
    ZaveLessonMaterial material = documenttest::material();
    material.kind = odd("kind");
    material.root = std::numeric_limits<qint64>::min();
    material.collection = odd("collection");
    material.family = odd("family");
    material.positionIndex = std::numeric_limits<qint64>::max();
    material.keyboard = true;
    material.octave = -1;
    material.beatsPerNote = tiny;
    material.tempo = huge;
    material.harmony = ZaveHarmony{};
    material.harmony->view = odd("material view");
    // The steps of a default harmony are given fixed ids, so that each call builds the same
    // material.
    for (size_t i = 0; i < material.harmony->progressionSteps.size(); ++i)
        material.harmony->progressionSteps[i].id = uid(150 + int(i));
    material.strum = d.strums->front();
    material.preserveTempo = false;
    material.arpeggio = odd("arpeggio");
    material.groove = d.grooves->front();
    // A meter with uneven groups, 2 + 2 + 3 = 7, followed by one left at its defaults.
    material.meterSequence = std::vector<VTMeter>{{7, 8, {2, 2, 3}}, {}};
    material.chordScaleShapes = std::vector<QString>{odd("shape"), QString()};
    material.guitarVoicingVersion = 0;
    material.arpeggioFingeringVersion = std::numeric_limits<qint64>::max();
    kept.id = uid(146);
    kept.assignedMaterial = material;
    d.keptLessons.push_back(kept);

    // The saved setup's composition with every optional member, the workspace's with none.
    ZaveSavedSetup& setup = d.savedSetups.front();
    setup.title = odd("setup");
    // value() throws if richDocument() has no composition here, where * would be undefined. The
    // references taken from this setup stay good because savedSetups does not grow after this
    // point.
    ZaveComposition& full = setup.workspace.composition.value();
    full.builtInDrumKit = ZaveBuiltInDrumKit::analog808;
    full.grooveStyle = ZaveGrooveStyle::shuffle;
    full.grooveDetail = tiny;
    full.grooveVariation = std::numeric_limits<qint64>::min();
    full.harmonyFeelMilliseconds = -0.0;
    full.progressionPluckIsStrummed = false;
    full.keyboardTone = ZaveKeyboardTone::electricPiano;
    full.usesGuitarRecordings = true;
    ZaveHarmony& h = full.harmony;
    h.keyPc = -1;
    h.view = odd("view");
    h.palette = ZaveHarmonyPalette::minor;
    h.chordLevel = ZaveChordLevel::open;
    h.openFamily = ZaveOpenFamily::lush;
    h.progressionSound = ZaveProgressionSound::both;
    h.droneFollowsProgression = true;
    h.progressionKeysEnabled = true;
    h.lens = {11, ZaveChordQuality::m7b5};
    h.lensContext = ZaveLensContext{odd("suffix"), {0, 3, std::numeric_limits<int>::max()}};
    h.reflectionWords = std::vector<QString>{odd("word"), QString()};
    h.reflectionNote = odd("reflection");
    h.showRelativeMinors = true;
    h.showKeySignatures = false;
    h.lensBassPitchClass = std::numeric_limits<int>::min();
    h.droneBassPitchClass = 4;
    h.droneTonicOctaveUp = true;
    h.lensInstrument = ZaveLensInstrument::ukulele;
    h.circleRelation = ZaveCircleRelation::interval;
    h.ear = ZaveEarPractice{48, -7, 3, 9, 5, odd("ear")};
    // front() here and back() below have to be different steps, or 1e-300 would replace the
    // duration set here. richDocument() must therefore give this harmony at least two steps.
    ZaveProgressionStep& step = h.progressionSteps.front();
    step.duration = huge;
    step.paletteOverride = ZaveHarmonyPalette::major;
    step.levelOverride = ZaveChordLevel::seventh;
    step.familyOverride = ZaveOpenFamily::suspended;
    step.voicingSpacing = ZaveChordSpacing::open;
    step.bassPitchClass = 7;
    step.color = ZaveChord{2, ZaveChordQuality::dim7};
    step.colorAnchorKey = -3;
    step.colorContext = ZaveLensContext{QString(), {}};
    step.colorOrigin = odd("origin");
    step.colorDetail = odd("detail");
    h.progressionSteps.back().duration = 1e-300;
    full.gate.enabled = true;
    // The gate's first pattern is left empty, while the optional second one is set and holds an
    // extreme value.
    full.gate.pattern = {};
    full.gate.patternB = std::vector<int>{0, -1, std::numeric_limits<int>::max()};
    full.gate.selectedPattern = odd("B");
    full.gate.patternChain = std::vector<QString>{QStringLiteral("A"), odd("chain")};
    full.gate.attack = tiny;
    full.gate.length = huge;
    full.gate.target = ZaveGateTarget::both;
    full.strum.articulationA = std::vector<QString>{odd("strum")};

    // emplace() discards any composition that was there and starts from defaults. The strum gets a
    // fixed id, and clearing the steps removes theirs, so that no two calls differ.
    ZaveComposition& bare = d.workspace.composition.emplace();
    bare.strum.id = uid(119);
    // Cleared by hand so that these two members are absent whatever a default harmony starts with.
    bare.harmony.droneFollowsProgression.reset();
    bare.harmony.progressionKeysEnabled.reset();
    bare.harmony.progressionSteps.clear();
    return d;
}

// Each object member, anywhere in the tree, as a path of keys and indexes.
using Path = std::vector<std::variant<std::string, size_t>>;

// Walks the tree depth first with a single shared path: each step is pushed before going down and
// popped after, so the path is as it was when the call returns. Array indexes become steps of a
// path but do not get an entry of their own, so every collected path ends in a key.
void collectMembers(const cj::Value& v, Path& at, std::vector<Path>& out) {
    if (v.is_object()) {
        for (const auto& [key, member] : v.items()) {
            at.push_back(key);
            // Stores a copy of the path as it stands now, with a member listed before the members
            // inside it.
            out.push_back(at);
            collectMembers(member, at, out);
            at.pop_back();
        }
    } else if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i) {
            at.push_back(i);
            collectMembers(v[i], at, out);
            at.pop_back();
        }
    }
}

// Follows all steps but the last: the path tasks, 0, id leads to the first task. What comes back
// is a reference into the tree, so a caller can remove or replace the member in place.
cj::Value& parentOf(cj::Value& root, const Path& path) {
    cj::Value* v = &root;
    // Written as i + 1 < size because size - 1 would wrap around for an empty path.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (const auto* key = std::get_if<std::string>(&path[i]))
            v = &(*v)[*key];
        else
            v = &(*v)[std::get<size_t>(path[i])];
    }
    return *v;
}

// The path tasks, 0, id comes out as ".tasks[0].id".
std::string describe(const Path& path) {
    std::string out;
    for (const auto& step : path)
        out += std::holds_alternative<std::string>(step) ? "." + std::get<std::string>(step)
                                                         : "[" + std::to_string(std::get<size_t>(step)) + "]";
    return out;
}

} // namespace

TEST(DocumentText, EveryMemberWritesTheTreesBytesAndReadsBack) {
    const ZaveDocument doc = everyMemberDocument();
    const QByteArray bytes = doc.encoded();
    const cj::Value tree = doc.toJson();
    EXPECT_EQ(bytes, cj::writeBytes(tree, {.escapeSlashes = true}));
    // encodeInto() fills a string that the caller owns, and has to give the same bytes as
    // encoded().
    std::string kept;
    doc.encodeInto(kept);
    EXPECT_EQ(kept, bytes.toStdString());

    // Read straight from the text and through a tree of it: the same document, which writes
    // the same bytes again.
    const ZaveDocument fromText = readStraight(bytes.toStdString());
    const ZaveDocument fromTree = ZaveDocument::fromJson(cj::parse(bytes));
    EXPECT_TRUE(fromText == fromTree);
    // This also finds what == cannot see, such as a zero that lost its sign.
    EXPECT_EQ(fromText.encoded(), bytes);

    // Only what the format cuts is lost: dates to whole seconds.
    EXPECT_EQ(fromText.assets[4].byteCount, std::numeric_limits<qint64>::max());
    // The time was -1 ms; cutting towards 1970 gives 0, where rounding down would give the second
    // before.
    EXPECT_EQ(fromText.assets[4].importedAt, QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(fromText.assets[6].importedAt, QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // The document as a whole cannot equal the original, because some asset dates had
    // milliseconds. The parts compared from here on have dates in whole seconds and must come back
    // exactly.
    EXPECT_EQ(fromText.lessonDrafts.back(), everyMemberDocument().lessonDrafts.back());
    EXPECT_EQ(fromText.recordings->back().transcripts.front().speechCoverage,
              everyMemberDocument().recordings->back().transcripts.front().speechCoverage);
    EXPECT_EQ(fromText.drumKits->back().mapping, everyMemberDocument().drumKits->back().mapping);
    EXPECT_EQ(fromText.savedSetups.back(), everyMemberDocument().savedSetups.back());
    EXPECT_EQ(fromText.workspace.composition, everyMemberDocument().workspace.composition);
    EXPECT_TRUE(bytes.contains("\"importedAt\":\"0001-01-01T00:00:00Z\""));
    EXPECT_TRUE(bytes.contains("\"importedAt\":\"1969-12-30T23:59:59Z\""));
    EXPECT_TRUE(bytes.contains("\"importedAt\":\"1970-01-01T00:00:00Z\"")) << "a millisecond before 1970 is cut towards it";
    // EE 80 80 is U+E000 and F0 9F A5 81 is U+1F941, so the keys stand in the order of their UTF-8
    // bytes and not in the map's order.
    EXPECT_TRUE(bytes.contains("\"snare\":[1,0],\"" "\xee\x80\x80" "\":[],\"" "\xf0\x9f\xa5\x81" "\":[0,-1,9223372036854775807]}"));
}

// The practice journal, stem projects, guitar samples and lesson material of the every-member
// document, each as the document writes it, one "<key> <text>" line per part, against the bytes
// saved in fixtures/document-parts.txt: what older files hold must read and write as before.
TEST(DocumentText, JournalStemsSamplesAndMaterialKeepTheirSavedBytes) {
    const ZaveDocument doc = everyMemberDocument();
    // Writes one part by itself, with the slash escaping that encoded() uses, so the text is what
    // would stand inside the whole document.
    const auto text = [](const auto& part) {
        cj::TextWriter w({.escapeSlashes = true});
        cj::writeTo(w, part);
        return w.takeString();
    };
    // The order has to match the lines of the file, because the parts are compared with them by
    // position.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"practiceJournal", text(*doc.practiceJournal)},
        {"projects", text(doc.audioLibrary->projects)},
        {"guitarSamples", text(*doc.guitarSamples)},
        {"assignedMaterial", text(*doc.keptLessons.back().assignedMaterial)},
    };
    QFile file(QStringLiteral(VELTRANE_SOURCE_DIR "/tests/Store/fixtures/document-parts.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // At least as many lines, not exactly as many: a line break at the end of the file makes
    // split() return one more, empty element.
    ASSERT_GE(lines.size(), qsizetype(parts.size()));
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto& [key, bytes] = parts[i];
        EXPECT_EQ(lines[qsizetype(i)].toStdString(), key + " " + bytes) << key;
        // Skips the key and the one space after it.
        const std::string saved = lines[qsizetype(i)].mid(qsizetype(key.size()) + 1).toStdString();
        // Parsing the saved text into a tree and writing it again must give the same bytes, which
        // ties the tree's writer to the file as well.
        EXPECT_EQ(bytes, cj::write(cj::parse(saved), {.escapeSlashes = true})) << key << ": the tree writes the same";
    }
    // 16 is the length of "practiceJournal" (15) plus the space. The text is kept in a variable so
    // that it outlives the reader working on it.
    const std::string golden = lines[0].mid(16).toStdString();
    cj::TextReader reader(golden);
    EXPECT_TRUE(cj::readFrom<ZavePracticeJournal>(reader) == *doc.practiceJournal);
}

TEST(DocumentText, NumbersJsonCannotHoldAreRefusedAlike) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    // Each change sets one double, at a different depth, to NaN or an infinity, for which JSON has
    // no form. The optionals and lists it goes through have to be filled in richDocument().
    const std::vector<std::pair<const char*, std::function<void(ZaveDocument&)>>> cases = {
        {"recording duration", [&](ZaveDocument& d) { d.recordings->front().duration = nan; }},
        {"speech section end", [&](ZaveDocument& d) { d.recordings->front().transcripts[0].speechCoverage->sections[0].end = inf; }},
        {"region start", [&](ZaveDocument& d) { d.audioLibrary->items[0].regions[0].start = -inf; }},
        {"sample rate", [&](ZaveDocument& d) { d.audioLibrary->items[0].info->sampleRate = nan; }},
        {"chart speed", [&](ZaveDocument& d) { d.chartLibrary->charts[0].pointsPerSecond = inf; }},
        {"groove tempo", [&](ZaveDocument& d) { d.grooves->front().tempo = nan; }},
        {"workspace groove swing", [&](ZaveDocument& d) { d.workspace.groove->swingPercent = inf; }},
    };
    for (const auto& [name, change] : cases) {
        ZaveDocument doc = richDocument();
        change(doc);
        // Building and writing the tree, encoding directly and encoding into a string must all
        // refuse with the same words.
        EXPECT_EQ(outcome([&] { (void)cj::writeBytes(doc.toJson(), {.escapeSlashes = true}); }), QStringLiteral("Invalid JSON number")) << name;
        EXPECT_EQ(outcome([&] { (void)doc.encoded(); }), QStringLiteral("Invalid JSON number")) << name;
        // The string starts out filled, as when a caller uses it again for the next save. Only the
        // error is checked, not what the string holds afterwards.
        std::string kept = "left from an earlier save";
        EXPECT_EQ(outcome([&] { doc.encodeInto(kept); }), QStringLiteral("Invalid JSON number")) << name;
    }
}

// Every member of every record, one at a time: left out, null, and of the wrong type. The text
// reader must come to the tree decoder's verdict with the tree decoder's words.
TEST(DocumentText, EveryBrokenMemberFailsAsInTheTree) {
    const cj::Value good = everyMemberDocument().toJson();
    Path at;
    std::vector<Path> members;
    collectMembers(good, at, members);
    // Keeps the test from passing on nothing: if the walk found few members, the loop below would
    // hardly check anything.
    ASSERT_GT(members.size(), 500u);
    int failures = 0;
    // One copy of the document, each change made to it and undone before the next.
    cj::Value json = good;
    for (const Path& path : members) {
        // std::get cannot throw here, since collectMembers() ends every path in a key.
        const std::string& key = std::get<std::string>(path.back());
        // The cast is needed only because parentOf() takes a tree that can be changed. The path
        // was collected from this same tree, so the lookup finds the member and adds nothing. As
        // the reference points into good and not into json, it stays intact while the member is
        // changed there.
        const cj::Value& original = parentOf(const_cast<cj::Value&>(good), path)[key];
        // Not every change has to fail: an optional member may be left out. What counts is that
        // both ways of reading agree. The wrong type is 5 for a text and "5" for anything else.
        std::vector<std::pair<const char*, std::function<void(cj::Value&)>>> changes = {
            {"left out", [&](cj::Value& parent) { parent.erase(key); }},
            {"null", [&](cj::Value& parent) { parent[key] = nullptr; }},
            {"wrong type", [&](cj::Value& parent) { parent[key] = original.is_string() ? cj::Value(5) : cj::Value("5"); }},
        };
        // Month 13 makes this wrong as a date and as an id, but in a free text it is an ordinary
        // value, and both documents must then hold it.
        if (original.is_string())
            changes.push_back({"not a date or id", [&](cj::Value& parent) { parent[key] = "2026-13-01T00:00:00Z"; }});
        // An integer member should tell 2.5 from a whole number, while a member holding a double
        // can take it.
        if (original.is_number())
            changes.push_back({"fraction", [&](cj::Value& parent) { parent[key] = 2.5; }});
        // Tries a bad element inside a list that itself has the right shape.
        if (original.is_array() && !original.empty())
            changes.push_back({"null element", [&](cj::Value& parent) { parent[key][0] = nullptr; }});
        for (const auto& [what, change] : changes) {
            change(parentOf(json, path));
            const Outcome tree = treeOutcome(json);
            const Outcome text = textOutcome(cj::write(json));
            // The parent is looked up again and is still there, because a change touches only the
            // last step of the path. Assigning puts back a member that was erased as well as one
            // that was replaced.
            parentOf(json, path)[key] = original;
            // ++failures is reached only when the outcomes differ, so every mismatch is counted,
            // but only the first 20 are printed.
            if (!(tree == text) && ++failures <= 20)
                ADD_FAILURE() << describe(path) << " " << what << ":\n  tree: " << describe(tree) << "\n  text: " << describe(text);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(json == good) << "a change was not undone";
}
