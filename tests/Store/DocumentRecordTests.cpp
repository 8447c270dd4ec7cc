/*
 * Checks how a document and its records turn into JSON and back, and which values the records
 * accept. Many cases start from richDocument(), change a record or its JSON tree, and compare the
 * result with an unchanged one. Verdicts on broken JSON go through decodes(), which runs the tree
 * decoder and the text reader side by side and fails the test if they disagree; exact error words
 * go through outcome(). The later tests cover limits, defaults taken from the clock, and the
 * member order that decoding needs.
 */
#include "DocumentFixture.h"

#include "Common/JsonStream.h"

using namespace documenttest;
namespace cj = common::json;

namespace {

// Every object's keys, at every depth, in code-point order as written.
bool keysSortedEverywhere(const nlohmann::ordered_json& v) {
    // The value has to be an ordered_json, which keeps members in the order they were read.
    // nlohmann's default object type sorts its keys, so with it this check would pass for any
    // input.
    if (v.is_object()) {
        std::string previous;
        bool first = true;
        for (const auto& [key, value] : v.items()) {
            // std::string compares bytes as unsigned values, and for UTF-8 that gives code-point
            // order. The flag is needed because previous starts empty: a first key that is itself
            // empty is not greater than it and would fail.
            if (!first && !(previous < key))
                return false;
            previous = key;
            first = false;
            if (!keysSortedEverywhere(value))
                return false;
        }
    } else if (v.is_array()) {
        for (const auto& e : v)
            if (!keysSortedEverywhere(e))
                return false;
    }
    // Scalars and empty containers end up here, as do containers whose contents all passed.
    return true;
}

// The document read straight from its text, as the store reads it.
ZaveDocument readText(const std::string& text) {
    // Nothing is caught here. A DecodingError from reading or from finish() goes to the caller,
    // and decodes() counts either one as a refusal.
    cj::TextReader reader(text);
    ZaveDocument doc = ZaveDocument::readJson(reader);
    reader.finish();
    return doc;
}

// Whether the document decodes. Reading the text straight and decoding its tree must agree,
// on the verdict and on the document.
bool decodes(const cj::Value& json) {
    // Two separate try blocks, so that a refusal by the tree decoder does not skip the text
    // reader. Only DecodingError means "refused"; any other exception leaves the function and
    // fails the test.
    std::optional<ZaveDocument> tree, text;
    try {
        tree = ZaveDocument::fromJson(json);
    } catch (const common::DecodingError&) {
    }
    try {
        text = readText(cj::write(json));
    } catch (const common::DecodingError&) {
    }
    // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used in a
    // function that returns bool.
    EXPECT_EQ(tree.has_value(), text.has_value());
    if (tree && text) {
        EXPECT_TRUE(*tree == *text);
    }
    // The tree's verdict stands for both, since a disagreement has already been recorded as a
    // failure above.
    return tree.has_value();
}

// These 11 keys and the 11 in kOptional are the 22 top-level keys that richDocument() writes. A
// new top-level key belongs in one of the lists, and if richDocument() writes it the count of 21
// below changes too.
const char* const kRequired[] = {"schemaVersion", "id",       "updatedAt",   "workspace", "lessonDrafts", "keptLessons",
                                 "tasks",         "routines", "savedSetups", "assets",    "imports"};
const char* const kOptional[] = {"activeLessonID", "chartLibrary",  "recordings",      "grooves",
                                 "drumKits",       "strums",        "audioLibrary",    "guitarSamples",
                                 "practiceJournal", "activeDrumKitID", "lessonQuestions"};

} // namespace

TEST(DocumentCoding, FullDocumentRoundTripIsStable) {
    const ZaveDocument doc = richDocument();
    const QByteArray bytes = doc.encoded();
    const ZaveDocument back = ZaveDocument::fromJson(cj::parse(bytes));
    // Whole equality holds only because richDocument() keeps its dates to full seconds; a fraction
    // would be lost on the way.
    EXPECT_EQ(back, doc);
    // Written straight to text, byte for byte what the tree of the document gives.
    EXPECT_EQ(bytes, cj::writeBytes(doc.toJson(), {.escapeSlashes = true}));
    EXPECT_EQ(ZaveDocument::decoded(bytes), doc);
    // Encoding the decoded copy, and then the original a second time, must give the same bytes:
    // neither the round trip nor an earlier encode may leave a trace in the output.
    EXPECT_EQ(back.encoded(), bytes);
    EXPECT_EQ(doc.encoded(), bytes);
    // constData() is read up to its terminating zero byte. That covers the whole text, because
    // JSON escapes control characters and so holds no zero byte of its own.
    EXPECT_TRUE(keysSortedEverywhere(nlohmann::ordered_json::parse(bytes.constData())));
    // A line break inside a text is written as an escape, so a raw one could only come from
    // indented output.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains(":null")) << "an absent field is left out, never null";
    // Ids are written in upper case, though lower case is read as well.
    EXPECT_TRUE(bytes.contains(common::uuids::upper(ids::draft).toUtf8()));
    EXPECT_TRUE(bytes.contains("\"keptAt\":\"2026-05-28T20:26:45Z\""));
}

TEST(DocumentCoding, RequiredAndOptionalKeys) {
    const cj::Value json = richDocument().toJson();
    for (const char* key : kRequired) {
        // Each key is removed from a new copy, so a refusal can only be due to that one key.
        auto missing = json;
        missing.erase(key);
        EXPECT_FALSE(decodes(missing)) << key;
        auto null = json;
        // A key that is present but null is a separate case from a missing one, and a required
        // member refuses both.
        null[key] = nullptr;
        EXPECT_FALSE(decodes(null)) << key;
    }
    for (const char* key : kOptional) {
        auto missing = json;
        missing.erase(key);
        EXPECT_TRUE(decodes(missing)) << key;
        const ZaveDocument back = ZaveDocument::fromJson(missing);
        // Shows that richDocument() really fills this member. Were it already absent, erasing its
        // key would test nothing.
        EXPECT_NE(back, richDocument()) << key;
        EXPECT_FALSE(back.toJson().contains(key)) << key;
        // 22 keys less the one removed. The absent member comes back neither as null nor as an
        // empty list, and no other key is lost with it.
        EXPECT_EQ(back.toJson().size(), 21u) << key;
    }
}

TEST(DocumentCoding, WrongShapesFailTheWholeDecode) {
    const cj::Value good = richDocument().toJson();
    struct Case {
        const char* name;
        std::function<void(cj::Value&)> change;
    };
    // Each case breaks one thing in an otherwise good document, often deep inside it, and the
    // whole decode has to fail. The changes index first elements, so richDocument() must keep at
    // least one entry in each list named here, including a step in its first routine and a task in
    // its first draft.
    const std::vector<Case> cases = {
        {"list as object", [](cj::Value& j) { j["tasks"] = cj::Value::object(); }},
        {"task without isDone", [](cj::Value& j) { j["tasks"][0].erase("isDone"); }},
        {"isDone as a number", [](cj::Value& j) { j["tasks"][0]["isDone"] = 1; }},
        {"minutes as text", [](cj::Value& j) { j["routines"][0]["steps"][0]["minutes"] = "5"; }},
        {"lesson task without keep", [](cj::Value& j) { j["lessonDrafts"][0]["tasks"][0].erase("keep"); }},
        {"kept lesson without keptAt", [](cj::Value& j) { j["keptLessons"][0].erase("keptAt"); }},
        {"proposal without tasks",
         [](cj::Value& j) { j["lessonDrafts"][0]["proposal"] = {{"sourceText", "a"}, {"notes", "b"}}; }},
        {"question date with a fraction", [](cj::Value& j) { j["lessonQuestions"][0]["createdAt"] = "2026-01-01T00:00:00.250Z"; }},
        {"unknown asset kind", [](cj::Value& j) { j["assets"][0]["kind"] = "video"; }},
        {"setup without savedAt", [](cj::Value& j) { j["savedSetups"][0].erase("savedAt"); }},
        {"workspace groove as text", [](cj::Value& j) { j["workspace"]["groove"] = "groove"; }},
        {"composition without harmony", [](cj::Value& j) { j["workspace"]["composition"].erase("harmony"); }},
        {"kit without samples", [](cj::Value& j) { j["drumKits"][0].erase("samples"); }},
        {"lower-case is fine, a short id is not", [](cj::Value& j) { j["tasks"][0]["id"] = "1234"; }},
    };
    for (const auto& c : cases) {
        cj::Value json = good;
        c.change(json);
        EXPECT_FALSE(decodes(json)) << c.name;
    }
    // The counterpart to the short id above: a QUuid holds the value and not the spelling, so the
    // lower-case form gives the same id.
    cj::Value lower = good;
    lower["tasks"][0]["id"] = common::uuids::lower(ids::task).toStdString();
    EXPECT_EQ(ZaveDocument::fromJson(lower).tasks[0].id, ids::task);
}

// A newer version may add keys anywhere: they are read past and not written back.
TEST(DocumentCoding, UnknownKeysAreIgnoredAtEveryLevel) {
    // The added values are an empty array, numbers, texts and a bool, placed in the top object, in
    // the workspace and in elements of several lists, so that skipping is tried with different
    // shapes.
    cj::Value json = richDocument().toJson();
    json["futureList"] = cj::Value::array();
    json["workspace"]["futureTempo"] = 1;
    json["tasks"][0]["priority"] = "high";
    json["routines"][0]["steps"][0]["colour"] = "red";
    json["lessonDrafts"][0]["tasks"][0]["due"] = "soon";
    json["keptLessons"][0]["sharedAt"] = "2026-01-01T00:00:00Z";
    json["lessonQuestions"][0]["votes"] = 3;
    json["savedSetups"][0]["pinned"] = true;
    const ZaveDocument back = ZaveDocument::fromJson(json);
    EXPECT_EQ(back, richDocument());
    // Equal bytes show that the unknown keys were dropped and not carried along unseen.
    EXPECT_EQ(back.encoded(), richDocument().encoded());
    // The text reader has to step over each unknown value itself, to find where the next key
    // starts.
    EXPECT_EQ(readText(cj::write(json)), richDocument());
}

TEST(DocumentCoding, SchemaHeaderIsReadBeforeAnythingElse) {
    // Only the version is looked at: a workspace given as text would fail a full decode, yet the
    // header is still read.
    EXPECT_EQ(ZaveDocument::headerVersion(R"({"schemaVersion":2,"workspace":"anything"})"), 2);
    // The version need not be the first key, and an id of the wrong type before it does no harm.
    EXPECT_EQ(ZaveDocument::headerVersion(R"({"id":5,"schemaVersion":1})"), 1);
    // No conversion is made: the text "1", the fraction 1.5 and true are not taken for 1, and the
    // top level has to be an object.
    for (const char* bad : {R"({"id":1})", R"({"schemaVersion":"1"})", R"({"schemaVersion":1.5})", R"({"schemaVersion":true})",
                            R"([1])"})
        EXPECT_THROW(ZaveDocument::headerVersion(bad), common::DecodingError) << bad;

    // Reading a file: the header decides first, whatever the rest holds; then the content.
    cj::Value newer = richDocument().toJson();
    newer["schemaVersion"] = 2;
    newer["tasks"] = "a shape this version does not know";
    const std::string newerText = cj::write(newer);
    // The tasks are broken too, but version 2 is reported first. Someone opening a newer file is
    // thus told about the version and not about a shape this code cannot know.
    EXPECT_EQ(outcome([&] { ZaveDocument::decoded(QByteArray::fromStdString(newerText)); }), "schema 2");
    newer["schemaVersion"] = 1;
    // The same content under version 1 passes the header, so now the broken member is what gets
    // reported.
    EXPECT_EQ(outcome([&] { ZaveDocument::decoded(QByteArray::fromStdString(cj::write(newer))); }), "tasks: expected an array");
    // Without its closing brace the text is malformed, and that wins over the version 2 it
    // carries. A cut-off file is therefore not mistaken for one from a newer version.
    EXPECT_EQ(outcome([&] { ZaveDocument::decoded(QByteArray::fromStdString(newerText.substr(0, newerText.size() - 1))); }),
              "Malformed JSON");
    // Many required keys are missing here, but a single one is named.
    EXPECT_EQ(outcome([&] { ZaveDocument::decoded(R"({"schemaVersion":1})"); }), "missing key \"id\"");
    // Nesting deeper than any document needs is refused as soon as it is seen.
    EXPECT_EQ(outcome([&] { ZaveDocument::decoded(QByteArray(1 << 20, '[')); }), "expected an object");
    // Here the brackets are the value of an unknown key, so the depth limit must also hold while a
    // value is being skipped.
    EXPECT_EQ(outcome([&] { ZaveDocument::decoded(R"({"schemaVersion":1,"future":)" + QByteArray(1 << 20, '[')); }),
              "JSON nested too deeply");

    // A document decoded anyway is refused by validate with the version it carries.
    ZaveDocument doc = richDocument();
    doc.schemaVersion = 7;
    try {
        doc.validate();
        // Without this, a validate() that throws nothing would let the test pass.
        FAIL();
    } catch (const ZaveStoreError& e) {
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::unsupportedSchema);
        EXPECT_EQ(e.description(),
                  "This music was saved by a newer version (7). Update Veltrane to open it. Your files have not been changed.");
    }
}

TEST(DocumentCoding, RecordShapes) {
    EXPECT_EQ(ZavePracticeTask({ids::task, QStringLiteral("Scales"), true}).toJson(),
              (cj::Value{{"id", "00000000-0000-4000-8000-000000000023"}, {"text", "Scales"}, {"isDone", true}}));
    EXPECT_EQ(LessonTaskDraft({ids::lessonTask, QStringLiteral("Fills"), true, false}).toJson(),
              (cj::Value{{"id", "00000000-0000-4000-8000-000000000012"}, {"text", "Fills"}, {"keep", true}, {"isDone", false}}));

    // Absent optionals write no key, and read back absent.
    const ZaveRoutine routine{ids::routine, QStringLiteral("R"), {ZaveRoutineStep{ids::step, QStringLiteral("S"), 5, {}, {}}}, {}};
    // The optionals given as {} above hold no value, so their keys must be missing altogether.
    const cj::Value r = routine.toJson();
    EXPECT_FALSE(r.contains("sourceTemplateID"));
    EXPECT_FALSE(r["steps"][0].contains("setupID"));
    EXPECT_FALSE(r["steps"][0].contains("guide"));
    EXPECT_EQ(ZaveRoutine::fromJson(r), routine);

    LessonWrapUpDraft draft;
    draft.id = ids::draft;
    const cj::Value d = draft.toJson();
    // Six keys are written though only the id was set, so members left at their defaults are
    // stored as well.
    EXPECT_EQ(d.size(), 6u);
    EXPECT_EQ(LessonWrapUpDraft::fromJson(d), draft);
    LessonTaskDraft task;
    task.id = ids::lessonTask;
    draft.proposal = LessonProposal{QStringLiteral("recap"), QStringLiteral("notes"), {task}};
    draft.simpleEditorMigrated = false;
    EXPECT_EQ(LessonWrapUpDraft::fromJson(draft.toJson()), draft);

    const KeptLessonWrapUp kept{ids::keptLesson, QStringLiteral("T"), QStringLiteral("R"), {}, {}, at(), {}};
    EXPECT_EQ(kept.toJson().size(), 5u);
    EXPECT_EQ(KeptLessonWrapUp::fromJson(kept.toJson()), kept);

    const ZaveLessonQuestion q = question(ids::question);
    EXPECT_EQ(q.toJson().size(), 4u);
    ZaveLessonQuestion full = q;
    full.practiceRunID = uid(5);
    full.ideaID = QStringLiteral("idea");
    // An optional that is set to an empty text still counts as set. Its key is written, which
    // makes 4 + 5 = 9 keys, and it reads back as set.
    full.sourceTitle = QString();
    full.discussedAt = at(1);
    full.removedAt = at(2);
    EXPECT_EQ(full.toJson().size(), 9u);
    EXPECT_EQ(ZaveLessonQuestion::fromJson(full.toJson()), full);
}

TEST(DocumentCoding, EmptyListsAndDatesKeepTheirDifferences) {
    ZaveDocument doc = storetest::document();
    // A list that is present but empty differs from an absent one. It has to be written as an
    // empty array and not left out, or the round trip would lose the difference.
    doc.lessonQuestions = std::vector<ZaveLessonQuestion>{};
    EXPECT_NE(doc, storetest::document());
    EXPECT_EQ(ZaveDocument::fromJson(cj::parse(doc.encoded())), doc);

    // Two snapshots that differ only in their time stamp are different documents.
    ZaveDocument later = doc;
    later.updatedAt = doc.updatedAt.addSecs(5);
    EXPECT_NE(later, doc);
    later.updatedAt = doc.updatedAt;
    // With the time stamp put back the two are equal again, so nothing else had made them differ.
    EXPECT_EQ(later, doc);

    // A fraction of a second inside a record is not kept.
    ZaveDocument fraction = richDocument();
    (*fraction.lessonQuestions)[0].createdAt = at(10).addMSecs(700);
    const ZaveDocument back = ZaveDocument::fromJson(cj::parse(fraction.encoded()));
    EXPECT_NE(back, fraction);
    // The fraction is cut, not rounded: 10.7 seconds become 10, the value richDocument() has,
    // where rounding would give 11.
    EXPECT_EQ(back, richDocument());
}

TEST(DocumentCoding, LibraryLookups) {
    const ZaveDocument doc = richDocument();
    EXPECT_TRUE(doc.audioLibraryHoldsAsset(ids::song));
    EXPECT_FALSE(doc.audioLibraryHoldsAsset(ids::take));
    EXPECT_TRUE(doc.chartLibraryHoldsAsset(ids::chart));
    EXPECT_FALSE(doc.chartLibraryHoldsAsset(ids::song));
    // The plain document answers false for ids that richDocument() does hold.
    EXPECT_FALSE(storetest::document().audioLibraryHoldsAsset(ids::song));
    EXPECT_FALSE(storetest::document().chartLibraryHoldsAsset(ids::chart));
}

TEST(LessonRecords, QuestionLimits) {
    const QString emoji = QStringLiteral("👍🏽"); // two code points, four code units, one character
    struct Case {
        const char* name;
        std::function<void(ZaveLessonQuestion&)> change;
        const char* expected;
    };
    // The limits are inclusive: 4000 characters for text and answer, 500 for the source title, 200
    // for the idea. Characters are counted as a reader sees them, so 4000 emoji pass although they
    // take 16,000 UTF-16 units. The count is made before trimming, while the blank check takes in
    // Unicode spaces such as U+2003.
    const std::vector<Case> cases = {
        {"plain", [](ZaveLessonQuestion&) {}, "ok"},
        {"blank", [](ZaveLessonQuestion& q) { q.text = QStringLiteral("  \n\u2003"); }, "Invalid lesson question"},
        {"empty", [](ZaveLessonQuestion& q) { q.text.clear(); }, "Invalid lesson question"},
        {"4000", [](ZaveLessonQuestion& q) { q.text = QString(4000, u'x'); }, "ok"},
        {"4001", [](ZaveLessonQuestion& q) { q.text = QString(4001, u'x'); }, "Invalid lesson question"},
        {"4001 counted before trimming", [](ZaveLessonQuestion& q) { q.text = QString(4000, u'x') + u' '; },
         "Invalid lesson question"},
        {"4000 emoji", [emoji](ZaveLessonQuestion& q) { q.text = emoji.repeated(4000); }, "ok"},
        {"4001 emoji", [emoji](ZaveLessonQuestion& q) { q.text = emoji.repeated(4001); }, "Invalid lesson question"},
        {"answer 4000", [](ZaveLessonQuestion& q) { q.answer = QString(4000, u'a'); }, "ok"},
        {"answer 4001", [](ZaveLessonQuestion& q) { q.answer = QString(4001, u'a'); }, "Invalid lesson question"},
        {"source 500", [](ZaveLessonQuestion& q) { q.sourceTitle = QString(500, u's'); }, "ok"},
        {"source 501", [](ZaveLessonQuestion& q) { q.sourceTitle = QString(501, u's'); }, "Invalid lesson question"},
        {"idea 200", [](ZaveLessonQuestion& q) { q.ideaID = QString(200, u'i'); }, "ok"},
        {"idea 201", [](ZaveLessonQuestion& q) { q.ideaID = QString(201, u'i'); }, "Invalid lesson question"},
        {"empty optional texts", [](ZaveLessonQuestion& q) { q.ideaID = q.sourceTitle = QString(); }, "ok"},
    };
    for (const auto& c : cases) {
        ZaveLessonQuestion q = question(ids::question);
        c.change(q);
        // outcome() gives "ok" when nothing is thrown and the error's words otherwise, so one
        // comparison serves both kinds of case.
        EXPECT_EQ(outcome([&] { q.validate(); }), c.expected) << c.name;
    }
}

TEST(LessonRecords, CanKeep) {
    struct Case {
        const char* name;
        bool keepNotes;
        const char* notes;
        std::vector<LessonTaskDraft> tasks;
        bool expected;
    };
    // A draft can be kept if it has notes that are marked to keep and not blank, or a task that is
    // marked to keep and has text that is not blank. The third case marks both, but both are
    // blank, so nothing would be left.
    const std::vector<Case> cases = {
        {"nothing", false, "", {}, false},
        {"notes not kept", false, "Notes", {}, false},
        {"kept blank notes and a blank kept task", true, " \n ", {LessonTaskDraft{uid(1), QStringLiteral("  "), true}}, false},
        {"kept notes", true, " Notes ", {}, true},
        {"kept task with text", false, "", {LessonTaskDraft{uid(1), QStringLiteral("Scales"), true}}, true},
        {"task with text not kept", false, "", {LessonTaskDraft{uid(1), QStringLiteral("Scales"), false}}, false},
    };
    for (const auto& c : cases) {
        LessonWrapUpDraft draft;
        draft.keepNotes = c.keepNotes;
        draft.notes = QString::fromUtf8(c.notes);
        draft.tasks = c.tasks;
        EXPECT_EQ(draft.canKeep(), c.expected) << c.name;
    }
}

TEST(LessonRecords, NewRecordsGetFreshIdsAndTheClockTime) {
    common::VirtualClock clock;
    // The installed clock is global, and the records below read it while they are being built, so
    // it has to be in place before them.
    common::Clock::install(&clock);
    const ZaveLessonQuestion a, b;
    const ZavePracticeTask task;
    const ZaveSavedSetup setup;
    // Taken out before the checks, so that the global does not go on pointing at a local object
    // once the test ends.
    common::Clock::install(nullptr);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(task.id.isNull());
    EXPECT_EQ(a.createdAt, clock.now());
    EXPECT_EQ(setup.savedAt, clock.now());
    const LessonTaskDraft t;
    EXPECT_FALSE(t.keep);
    EXPECT_FALSE(t.isDone);
    EXPECT_TRUE(t.text.isEmpty());
}

namespace {

// The members a description names, as addresses within one record: strictly rising when the
// description follows the declaration order, which decoding relies on to build the record.
template <class T>
bool describedInDeclarationOrder() {
    const T record{};
    const auto* base = reinterpret_cast<const char*>(&record);
    std::vector<std::ptrdiff_t> offsets;
    // Goes through the description in its own order and notes how far into the record each member
    // lies, in bytes.
    std::apply([&](const auto&... f) { (offsets.push_back(reinterpret_cast<const char*>(&(record.*f.member)) - base), ...); },
               cj::fieldsOf<T>);
    // is_sorted lets equal neighbours through, so adjacent_find is needed to refuse a member
    // described twice: 0, 16, 16 passes the first test and fails the second, while 0, 24, 16 fails
    // the first.
    return std::is_sorted(offsets.begin(), offsets.end()) && std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end();
}

// Collects the names of all failing records, so that one run reports every one of them. The names
// come from typeid and may look mangled, depending on the compiler.
template <class... T>
std::vector<std::string> describedOutOfOrder() {
    std::vector<std::string> out;
    ((describedInDeclarationOrder<T>() ? void() : out.push_back(typeid(T).name())), ...);
    return out;
}

} // namespace

TEST(DocumentRecords, EveryDescriptionFollowsItsRecordsDeclarationOrder) {
    // The list is kept by hand: a record that is not named here is not checked.
    const auto outOfOrder =
        describedOutOfOrder<VTMeter, VTMusicalPosition, VTMeasure, VTTimelineEvent, VTMusicalTimeline, VTMeasureLoop,
                            VTSourceReference, VTAudioLayer, VTMixer, ZaveAsset, ZaveImportRecord, ZaveChord,
                            ZavePracticeTask, ZaveLessonQuestion, LessonTaskDraft, LessonProposal, LessonWrapUpDraft,
                            KeptLessonWrapUp, ZaveWorkspace, ZaveSavedSetup, ZaveDocument, LessonSpeechSection,
                            LessonSpeechCoverage, ZaveTranscript, ZaveRecording, ZaveCaptureManifest, ZavePracticeGuide,
                            ZaveRoutineStep, ZaveRoutine, ZaveKitSlice, ZaveDrumKit::Sample, ZaveDrumKit,
                            ZaveGrooveMeasure, ZaveGroove, ZaveStrumPattern, ZaveRhythmGate, ZaveAudioInfo,
                            ZaveAudioRegion, ZaveAudioItem, ZaveAudioLibrary, ZaveChartAnchor, ZaveChart,
                            ZaveChartLibrary, ZaveComposition, ZaveProgressionStep, ZaveHarmony, ZaveLensContext,
                            ZaveEarPractice, ZavePracticeTake, ZavePracticeNextTask, ZavePracticeRun,
                            ZavePracticeJournal, ZavePracticeChordStudy, ZavePracticeModeStudy, ZaveGuitarSample,
                            ZaveStemTrack, ZaveStemGeneration, ZaveStemProject, ZaveLessonMaterial>();
    EXPECT_TRUE(outOfOrder.empty()) << ::testing::PrintToString(outOfOrder);
}
