/*
 * Checks which reason a document's validation gives when a known good document is damaged, or
 * pushed right up to a limit. The tables pair a small change with the exact text expected; a loop
 * copies one valid document per row, applies the change, runs validate() through outcome() and
 * compares the result. The first table breaks rules one by one, and the second plants competing
 * faults to pin which check runs first. The last two tests cover optional lists that are absent or
 * empty, and the exception that carries the reason.
 */
#include "DocumentFixture.h"
#include "Common/Json.h"

#include <cmath>
#include <limits>

using namespace documenttest;

namespace {

// One table row. The expected text is either "ok", for a change that must still pass, or the full
// reason, so rewording a message in the validator breaks the rows that quote it.
struct Case {
    // Printed only when the row fails. The leading number groups the rows of one rule and rises
    // down the first table.
    const char* name;
    // Edits the document in place, so a row has to leave one intended fault behind, or else know
    // which fault is reported first.
    std::function<void(ZaveDocument&)> change;
    QString expected;
};

// These helpers return references into the lists, so edits land in the document itself. They need
// the optional to be filled and the index to exist, and neither is checked. A push_back on the
// same list can move its elements, so don't hold a reference across one.
ZaveDrumKit& kitOf(ZaveDocument& d) { return (*d.drumKits)[0]; }
ZaveDrumKit& sliceKitOf(ZaveDocument& d) { return (*d.drumKits)[1]; }
ZaveRecording& recordingOf(ZaveDocument& d) { return (*d.recordings)[0]; }

// Copies the first element to the end, id included, which is what makes it a duplicate. The list
// must not be empty, because front() is undefined then. Passing an element of the vector to its
// own push_back is allowed, even when the vector has to grow.
template <class T>
void duplicateFirst(std::vector<T>& list) { list.push_back(list.front()); }


} // namespace

// The starting point for the tables below: if the untouched fixture failed, the rows would report
// its fault instead of their own.
TEST(DocumentValidation, TheFixtureUsesEveryListAndPasses) {
    const ZaveDocument d = richDocument();
    EXPECT_EQ(outcome([&] { d.validate(); }), "ok");
    // An exact count, so an entry that appears in or drops out of the fixture's top-level JSON
    // shows up here.
    EXPECT_EQ(d.toJson().size(), 22u);
}

// Each row breaks one rule of a valid document (or sits on a limit that passes); the
// reason is the first broken rule's, exactly.
TEST(DocumentValidation, EachRuleReportsItsReason) {
    // NaN compares false with every number, so a plain "duration <= 0" test would let it through.
    // The rows that use these values make sure that both non-finite cases are refused.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {"1 newer schema", [](ZaveDocument& d) { d.schemaVersion = 2; }, "schema 2"},
        {"1 older schema", [](ZaveDocument& d) { d.schemaVersion = 0; }, "schema 0"},
        {"2 workspace", [](ZaveDocument& d) { d.workspace.tempoBPM = 10; }, "Invalid musical settings"},
        {"3 drafts", [](ZaveDocument& d) { duplicateFirst(d.lessonDrafts); }, "Duplicate lesson drafts"},
        {"4 kept lessons", [](ZaveDocument& d) { duplicateFirst(d.keptLessons); }, "Duplicate kept lessons"},
        {"5 tasks", [](ZaveDocument& d) { d.tasks[1].id = d.tasks[0].id; }, "Duplicate tasks"},
        {"6 routines", [](ZaveDocument& d) { duplicateFirst(d.routines); }, "Duplicate routines"},
        {"7 setups", [](ZaveDocument& d) { duplicateFirst(d.savedSetups); }, "Duplicate saved setups"},
        {"8 assets", [](ZaveDocument& d) { duplicateFirst(d.assets); }, "Duplicate assets"},
        {"9 imports", [](ZaveDocument& d) { duplicateFirst(d.imports); }, "Duplicate imports"},
        {"10 active lesson", [](ZaveDocument& d) { d.activeLessonID = ids::keptLesson; }, "Missing active lesson"},
        {"11 draft tasks", [](ZaveDocument& d) { duplicateFirst(d.lessonDrafts[0].tasks); }, "Duplicate lesson tasks"},
        {"12 kept tasks", [](ZaveDocument& d) { duplicateFirst(d.keptLessons[0].tasks); }, "Duplicate kept tasks"},
        {"13 material", [](ZaveDocument& d) { d.keptLessons[0].assignedMaterial->tempo = 10; }, "fileReadCorruptFile"},
        {"13 no material", [](ZaveDocument& d) { d.keptLessons[0].assignedMaterial.reset(); }, "ok"},
        {"14 setup workspace", [](ZaveDocument& d) { d.savedSetups[0].workspace.keyboardOctave = 9; },
         "Invalid musical settings"},
        {"15 routine steps", [](ZaveDocument& d) { d.routines[0].steps[1].id = ids::step; }, "Duplicate routine steps"},
        {"15 one step id in two routines",
         [](ZaveDocument& d) {
             // The copy keeps its step ids and gets only a new routine id, which avoids the
             // duplicate routine rule. The row passes because step ids need to be unique within
             // one routine, not across routines.
             d.routines.push_back(d.routines[0]);
             d.routines[1].id = uid(99);
         },
         "ok"},
        {"16 guide", [](ZaveDocument& d) { d.routines[0].steps[1].guide->ideaID.clear(); },
         "Incomplete practice instructions"},
        {"17 zero minutes", [](ZaveDocument& d) { d.routines[0].steps[0].minutes = 0; }, "Invalid routine duration"},
        {"17 721 minutes", [](ZaveDocument& d) { d.routines[0].steps[1].minutes = 721; }, "Invalid routine duration"},
        {"17 negative minutes", [](ZaveDocument& d) { d.routines[0].steps[0].minutes = -5; }, "Invalid routine duration"},
        {"17 empty routine", [](ZaveDocument& d) { d.routines[0].steps.clear(); }, "ok"},
        {"18 long extension",
         [](ZaveDocument& d) { d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, "abcdefghijklm")); },
         "Unsafe asset reference"},
        {"18 upper-case extension", [](ZaveDocument& d) { d.assets[3].fileExtension = QStringLiteral("PDF"); },
         "Unsafe asset reference"},
        {"18 second extension", [](ZaveDocument& d) { d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, "tar.gz")); },
         "Unsafe asset reference"},
        {"18 trailing space", [](ZaveDocument& d) { d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, "wav ")); },
         "Unsafe asset reference"},
        {"18 path", [](ZaveDocument& d) { d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, "../x")); },
         "Unsafe asset reference"},
        {"18 negative size",
         [](ZaveDocument& d) {
             // An empty extension is accepted, as the last row of this group shows, so the
             // negative size is what gets this asset refused.
             d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, ""));
             d.assets.back().byteCount = -1;
         },
         "Unsafe asset reference"},
        {"18 empty and 12-character extensions",
         [](ZaveDocument& d) {
             // The two assets need different ids, or the duplicate asset rule would answer first.
             // The second extension has 12 characters and passes, while the 13 of "abcdefghijklm"
             // above fail.
             d.assets.push_back(asset(uid(98), ZaveAssetKind::sample, ""));
             d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, "abcdefghijk1"));
         },
         "ok"},
        {"19 audio library", [](ZaveDocument& d) { d.audioLibrary->selectedProjectID = uid(99); },
         "Duplicate or missing audio library reference"},
        {"20 guitar recordings", [](ZaveDocument& d) { duplicateFirst(*d.guitarSamples); }, "Duplicate guitar recordings"},
        {"21 65 guitar recordings",
         [](ZaveDocument& d) {
             // The fixture's one mapping plus 64 makes 65, one over the limit. The ids run from
             // 1000 to 1063, all different, so the earlier duplicate rule stays quiet.
             for (int i = 0; i < 64; ++i)
                 d.guitarSamples->push_back(guitarSample(uid(1000 + i)));
         },
         "Too many guitar recording mappings"},
        {"21 64 guitar recordings",
         [](ZaveDocument& d) {
             // 1 + 63 = 64, the largest count that passes.
             for (int i = 0; i < 63; ++i)
                 d.guitarSamples->push_back(guitarSample(uid(1000 + i)));
         },
         "ok"},
        {"22 guitar recording", [](ZaveDocument& d) { (*d.guitarSamples)[0].audioID = uid(99); },
         "Invalid guitar recording mapping or missing original"},
        {"22 without audio library",
         [](ZaveDocument& d) {
             // With the library gone, the guitar mapping has no original to point to.
             d.audioLibrary.reset();
             // A slice kit also depends on the audio library, so the last kit goes too and the
             // guitar mapping is left as the fault under test.
             d.drumKits->pop_back();
         },
         "Invalid guitar recording mapping or missing original"},
        {"23 practice journal", [](ZaveDocument& d) { d.practiceJournal->selectedID = uid(99); },
         "Missing or duplicate practice session"},
        {"24 questions", [](ZaveDocument& d) { duplicateFirst(*d.lessonQuestions); }, "Duplicate lesson questions"},
        {"25 2001 questions",
         [](ZaveDocument& d) {
             // 1 + 2000 = 2001 questions, one over the limit, with distinct ids from 10000 to
             // 11999.
             for (int i = 0; i < 2000; ++i)
                 d.lessonQuestions->push_back(question(uid(10000 + i)));
         },
         "Too many lesson questions"},
        {"25 2000 questions",
         [](ZaveDocument& d) {
             // 1 + 1999 = 2000 questions, which is still allowed.
             for (int i = 0; i < 1999; ++i)
                 d.lessonQuestions->push_back(question(uid(10000 + i)));
         },
         "ok"},
        {"26 blank question", [](ZaveDocument& d) { (*d.lessonQuestions)[0].text = QStringLiteral(" \n\t "); },
         "Invalid lesson question"},
        {"26 4001 characters", [](ZaveDocument& d) { (*d.lessonQuestions)[0].text = QString(4001, u'q'); },
         "Invalid lesson question"},
        {"26 4000 characters untrimmed",
         [](ZaveDocument& d) { (*d.lessonQuestions)[0].text = QStringLiteral(" ") + QString(3998, u'q') + QStringLiteral(" "); },
         "ok"},
        {"27 chart library", [](ZaveDocument& d) { d.chartLibrary->selectedChartID = uid(99); }, "Missing selected chart"},
        {"28 recordings", [](ZaveDocument& d) { duplicateFirst(*d.recordings); }, "Duplicate recordings"},
        {"29 zero duration", [](ZaveDocument& d) { recordingOf(d).duration = 0; },
         "Invalid recording or missing audio reference"},
        {"29 negative duration", [](ZaveDocument& d) { recordingOf(d).duration = -1; },
         "Invalid recording or missing audio reference"},
        {"29 infinite duration", [infinity](ZaveDocument& d) { recordingOf(d).duration = infinity; },
         "Invalid recording or missing audio reference"},
        {"29 NaN duration", [nan](ZaveDocument& d) { recordingOf(d).duration = nan; },
         "Invalid recording or missing audio reference"},
        {"29 audio asset", [](ZaveDocument& d) { recordingOf(d).assetID = ids::song; },
         "Invalid recording or missing audio reference"},
        {"30 transcripts", [](ZaveDocument& d) { duplicateFirst(recordingOf(d).transcripts); }, "Duplicate transcripts"},
        {"31 transcript without recording", [](ZaveDocument& d) { recordingOf(d).transcripts[0].recordingID.reset(); },
         "Transcript belongs to another recording"},
        {"31 transcript of another recording", [](ZaveDocument& d) { recordingOf(d).transcripts[0].recordingID = uid(99); },
         "Transcript belongs to another recording"},
        {"32 speech coverage", [](ZaveDocument& d) { recordingOf(d).transcripts[0].speechCoverage->duration = 0; },
         "Invalid speech coverage"},
        {"33 recording of a kept lesson",
         [](ZaveDocument& d) {
             // A copy by value, so the edits below leave the first recording alone and the later
             // push_back takes nothing from its own list.
             ZaveRecording other = recordingOf(d);
             // A fresh id keeps the duplicate recordings rule from answering first.
             other.id = uid(99);
             // The copied transcripts still name the first recording and would fail as belonging
             // to another one.
             other.transcripts.clear();
             // The id belongs to an existing kept lesson, yet the lesson is reported missing: a
             // kept lesson does not satisfy a recording's lesson link.
             other.lessonID = ids::keptLesson;
             d.recordings->push_back(other);
         },
         "Recording's lesson is missing"},
        {"34 recording not linked back", [](ZaveDocument& d) { recordingOf(d).lessonID.reset(); },
         "Lesson audio reference is missing"},
        {"34 no recordings",
         [](ZaveDocument& d) { d.recordings.reset(); },
         "Lesson audio reference is missing"},
        {"35 pending transcript", [](ZaveDocument& d) { d.lessonDrafts[0].pendingTranscriptID = uid(99); },
         "Lesson transcript review is missing its recording"},
        {"35 pending transcript without recording",
         [](ZaveDocument& d) {
             // The link is cut on both sides. If only the recording let go of the lesson, the
             // reason would be "Lesson audio reference is missing", as in row 34. What remains is
             // a draft with a pending transcript and no recording to find it in.
             d.lessonDrafts[0].recordingID.reset();
             recordingOf(d).lessonID.reset();
         },
         "Lesson transcript review is missing its recording"},
        {"36 import of audio", [](ZaveDocument& d) { d.imports[0].originalAssetID = ids::song; }, "Missing original import"},
        {"37 grooves", [](ZaveDocument& d) { duplicateFirst(*d.grooves); }, "Duplicate grooves"},
        {"38 kits", [](ZaveDocument& d) { d.drumKits->push_back(kitOf(d)); }, "Duplicate drum kits"},
        {"39 strums", [](ZaveDocument& d) { duplicateFirst(*d.strums); }, "Duplicate strum patterns"},
        {"40 strum pattern", [](ZaveDocument& d) { (*d.strums)[0].current = QStringLiteral("C"); },
         "Invalid zto-strum-pattern-v1 fields"},
        {"41 strum original", [](ZaveDocument& d) { (*d.strums)[0].originalAssetID = ids::song; }, "Strum original is missing"},
        {"41 workspace strum original", [](ZaveDocument& d) { d.workspace.composition->strum.originalAssetID = uid(99); },
         "Strum original is missing"},
        {"41 setup strum original",
         [](ZaveDocument& d) { d.savedSetups[0].workspace.composition->strum.originalAssetID = uid(99); },
         "Strum original is missing"},
        {"42 groove", [](ZaveDocument& d) { (*d.grooves)[0].swingPercent = 80; }, "Unsupported groove range"},
        {"43 groove original", [](ZaveDocument& d) { (*d.grooves)[0].originalAssetID = ids::take; }, "Groove original is missing"},
        {"43 workspace groove original", [](ZaveDocument& d) { d.workspace.groove->originalAssetID = uid(99); },
         "Groove original is missing"},
        {"43 setup groove original", [](ZaveDocument& d) { d.savedSetups[0].workspace.groove->originalAssetID = uid(99); },
         "Groove original is missing"},
        {"44 kit of audio", [](ZaveDocument& d) { kitOf(d).originalAssetID = ids::song; },
         "Kit original or sample reference is missing"},
        {"44 slice kit of a payload", [](ZaveDocument& d) { sliceKitOf(d).originalAssetID = ids::payload; },
         "Kit original or sample reference is missing"},
        {"44 slice kit of a recording",
         [](ZaveDocument& d) {
             // Selects the asset by position, so this row depends on the order of the fixture's
             // assets. It passes because a slice kit may be cut from a recording, whereas the
             // payload in the row above is refused.
             d.assets[2].kind = ZaveAssetKind::recording;
         },
         "ok"},
        {"44 missing original", [](ZaveDocument& d) { kitOf(d).originalAssetID = uid(99); },
         "Kit original or sample reference is missing"},
        {"44 257 samples", [](ZaveDocument& d) { kitOf(d).samples.resize(257); },
         "Kit original or sample reference is missing"},
        {"44 256 samples", [](ZaveDocument& d) { kitOf(d).samples.resize(256); }, "ok"},
        {"44 negative sample size", [](ZaveDocument& d) { kitOf(d).samples[1].byteCount = -1; },
         "Kit original or sample reference is missing"},
        {"44 index past the samples", [](ZaveDocument& d) { kitOf(d).mapping[QStringLiteral("kick")] = {2}; },
         "Kit original or sample reference is missing"},
        {"44 negative index", [](ZaveDocument& d) { kitOf(d).mapping[QStringLiteral("kick")] = {-1}; },
         "Kit original or sample reference is missing"},
        {"44 removed kit still checked",
         [](ZaveDocument& d) {
             // Marking a kit as removed does not exempt it from the original and sample checks.
             kitOf(d).removedAt = at();
             kitOf(d).originalAssetID = uid(99);
             // The fixture selects this kit, and a selected kit must not be removed, so the
             // selection is cleared to keep the missing original as the only fault.
             d.activeDrumKitID.reset();
         },
         "Kit original or sample reference is missing"},
        {"45 foreign role", [](ZaveDocument& d) { sliceKitOf(d).sourceSlice->role = QStringLiteral("cowbell"); },
         "Missing local kit slice source"},
        {"45 no audio library",
         [](ZaveDocument& d) {
             // Guitar mappings need the library as well and are checked earlier, so they are
             // cleared together with it. Otherwise the reason would be the one for guitar
             // recordings.
             d.audioLibrary.reset();
             d.guitarSamples.reset();
         },
         "Missing local kit slice source"},
        {"45 unknown region", [](ZaveDocument& d) { sliceKitOf(d).sourceSlice->regionID = uid(99); },
         "Missing local kit slice source"},
        {"45 item of another asset", [](ZaveDocument& d) { sliceKitOf(d).sourceSlice->audioID = uid(99); },
         "Missing local kit slice source"},
        {"45 30.5 seconds", [](ZaveDocument& d) { sliceKitOf(d).sourceSlice->end = 31.5; }, "Missing local kit slice source"},
        {"45 NaN span", [nan](ZaveDocument& d) { sliceKitOf(d).sourceSlice->end = nan; }, "Missing local kit slice source"},
        {"45 30 seconds", [](ZaveDocument& d) { sliceKitOf(d).sourceSlice->end = 31; }, "ok"},
        {"46 slice before the start", [](ZaveDocument& d) { sliceKitOf(d).sourceSlice->start = -1; }, "Invalid audio region"},
        {"46 slice past the end",
         [](ZaveDocument& d) {
             // From 20 to 41 is 21 seconds, inside the 30-second limit of rule 45, so the slice
             // gets as far as the bounds check. An end of 31 passes in the row above and 41 does
             // not, so the source audio ends somewhere between them.
             sliceKitOf(d).sourceSlice->start = 20;
             sliceKitOf(d).sourceSlice->end = 41;
         },
         "Invalid audio region"},
        {"47 unknown kit", [](ZaveDocument& d) { d.activeDrumKitID = uid(99); }, "Selected drum kit is missing"},
        {"47 removed kit", [](ZaveDocument& d) { kitOf(d).removedAt = at(); }, "Selected drum kit is missing"},
        {"47 no kits",
         [](ZaveDocument& d) { d.drumKits.reset(); },
         "Selected drum kit is missing"},
    };
    // Built once and never changed; the loop works on copies, so no row sees the edits of another
    // and rows can be added or moved freely.
    const ZaveDocument base = richDocument();
    for (const auto& c : cases) {
        ZaveDocument d = base;
        c.change(d);
        // EXPECT_EQ lets the loop go on after a mismatch, so one run lists all the failing rows,
        // and the name tells which they are.
        EXPECT_EQ(outcome([&] { d.validate(); }), c.expected) << c.name;
    }
}

// The first broken rule wins, and the rules of one record run before the next record's.
TEST(DocumentValidation, RuleOrderWithTwoFaults) {
    // Both faults are in place before validate() runs, so the order of the edits inside a row has
    // no effect. The expected text is that of the check that comes first.
    const std::vector<Case> cases = {
        {"tasks before assets",
         [](ZaveDocument& d) {
             // A repeated task id beats the dotted extension "a.b", so lists are checked for
             // duplicates before asset extensions are looked at.
             d.tasks[1].id = d.tasks[0].id;
             d.assets.push_back(asset(uid(99), ZaveAssetKind::sample, "a.b"));
         },
         "Duplicate tasks"},
        {"workspace before everything",
         [](ZaveDocument& d) {
             // Three faults here: a selected kit that doesn't exist, a repeated draft and a bad
             // octave. The workspace is checked before the other two.
             d.activeDrumKitID = uid(99);
             d.lessonDrafts.push_back(d.lessonDrafts[0]);
             d.workspace.keyboardOctave = -1;
         },
         "Invalid musical settings"},
        {"schema before workspace",
         [](ZaveDocument& d) {
             // The schema number is judged before any content, so a document from another schema
             // is reported as such even when its workspace is bad too.
             d.schemaVersion = 3;
             d.workspace.keyboardOctave = -1;
         },
         "schema 3"},
        {"questions before recordings",
         [](ZaveDocument& d) {
             // The competing fault is an answer of 4001 characters. The first table tries that
             // length only on the question text, so this row also shows that answers are limited.
             recordingOf(d).duration = 0;
             (*d.lessonQuestions)[0].answer = QString(4001, u'a');
         },
         "Invalid lesson question"},
        {"one routine's minutes before the next routine's steps",
         [](ZaveDocument& d) {
             // Copied before the first routine's minutes are set to 0, so the second routine has
             // only the repeated step id. Step ids are checked before minutes within a routine,
             // but the first routine goes through all its rules before the second one starts, and
             // its duration is reported.
             ZaveRoutine second = d.routines[0];
             second.id = uid(99);
             second.steps[1].id = second.steps[0].id;
             d.routines[0].steps[0].minutes = 0;
             d.routines.push_back(second);
         },
         "Invalid routine duration"},
        {"guide before minutes in one routine",
         [](ZaveDocument& d) {
             // The faults sit on different steps: bad minutes on step 0, an empty guide on step 1.
             // The guide still wins, so the guides of a routine are checked in full before its
             // minutes. A single loop doing both per step would report the duration first.
             d.routines[0].steps[0].minutes = 0;
             d.routines[0].steps[1].guide->steps.clear();
         },
         "Incomplete practice instructions"},
        {"one recording's transcripts before the next recording's duration",
         [](ZaveDocument& d) {
             // The copy gets its own id and loses its lesson and transcripts, so the zero duration
             // is its only fault.
             ZaveRecording second = recordingOf(d);
             second.id = uid(99);
             second.lessonID.reset();
             second.transcripts.clear();
             second.duration = 0;
             // The wrong owner is set on the first recording after the copy was taken. Duration
             // comes before transcripts within one recording, yet this reason wins because the
             // first recording is finished before the second is examined.
             recordingOf(d).transcripts[0].recordingID = uid(98);
             d.recordings->push_back(second);
         },
         "Transcript belongs to another recording"},
        {"kit slice before the next kit's samples",
         [](ZaveDocument& d) {
             // An unknown role breaks the slice rule of the second kit. The sample rule has a
             // lower number but fails only in the third kit, so the kits are checked one after
             // another.
             sliceKitOf(d).sourceSlice->role = QStringLiteral("tom");
             // A copy of the first kit under a new id, with its samples emptied so that it fails
             // the sample rule.
             ZaveDrumKit third = kitOf(d);
             third.id = uid(99);
             third.samples.clear();
             d.drumKits->push_back(third);
         },
         "Missing local kit slice source"},
        {"strum library before groove library",
         [](ZaveDocument& d) {
             (*d.grooves)[0].originalAssetID = uid(99);
             // The strum fault is in the workspace and the groove fault in the groove list. The
             // strum is reported, so strum originals, the workspace's included, are checked before
             // those of the groove list.
             d.workspace.composition->strum.originalAssetID = uid(98);
         },
         "Strum original is missing"},
        {"imports before kits",
         [](ZaveDocument& d) {
             // The selected kit is checked near the end, so the import that points at the wrong
             // kind of asset is reported instead.
             d.activeDrumKitID = uid(99);
             d.imports[0].originalAssetID = ids::take;
         },
         "Missing original import"},
    };
    const ZaveDocument base = richDocument();
    for (const auto& c : cases) {
        ZaveDocument d = base;
        c.change(d);
        EXPECT_EQ(outcome([&] { d.validate(); }), c.expected) << c.name;
    }
}

// An optional list may be unset or set but empty, and validation must accept both.
TEST(DocumentValidation, AbsentOptionalListsCountAsEmpty) {
    // Starts from the plain document instead of the rich fixture, and validates it once before any
    // list is assigned.
    ZaveDocument d = storetest::document();
    EXPECT_EQ(outcome([&] { d.validate(); }), "ok");
    // This assigns a vector with no elements, not an unset optional, so has_value() is now true
    // and the second validation takes the path for lists that are present.
    d.recordings = std::vector<ZaveRecording>{};
    d.grooves = std::vector<ZaveGroove>{};
    d.drumKits = std::vector<ZaveDrumKit>{};
    d.lessonQuestions = std::vector<ZaveLessonQuestion>{};
    EXPECT_EQ(outcome([&] { d.validate(); }), "ok");
}

// The tables compare only the reason; this test looks at the exception itself, using the same
// fault as the "5 tasks" row.
TEST(DocumentValidation, TheStoreDescribesTheFailure) {
    ZaveDocument d = richDocument();
    d.tasks[1].id = d.tasks[0].id;
    try {
        d.validate();
        // Reached only when validate() returns normally. Without it the test would pass when
        // nothing is thrown. An exception of another type skips the catch below, and the test
        // framework reports it as a failure.
        FAIL() << "validated";
    } catch (const ZaveStoreError& e) {
        EXPECT_EQ(e.kind(), ZaveStoreError::Kind::invalidDocument);
        // The description wraps the bare reason, "Duplicate tasks", in the full sentence. The
        // whole string is compared, so a change to either part has to be made here too.
        EXPECT_EQ(e.description(), "Saved music could not be read: Duplicate tasks. Your files have not been changed.");
    }
}
