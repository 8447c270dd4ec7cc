/*
 * Builds valid pieces of a saved document and joins them in richDocument(), where records refer to
 * each other through the fixed ids in the ids namespace. Each helper returns a new value, so a
 * test can change its copy without touching another test's. A reference holds because both ends
 * use the same constant, for example the recording that names the draft and the draft that names
 * the recording. Changing an id or a range in one helper can therefore make another record
 * invalid. outcome() turns what a check throws into text that can be compared.
 */
#pragma once

// A saved document that uses every record list, each entry valid and pointing where it should,
// so that a test can break one rule by changing one thing.

#include "StoreFixture.h"

#include <functional>

namespace documenttest {

// A fixed id per number, so that failures print readable documents.
inline QUuid uid(int n) { return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// Whole seconds on purpose: the document drops fractions when it is encoded, so a time with
// milliseconds would not compare equal after a round trip. at(60) is 1,780,000,060 seconds after
// the epoch, in UTC.
inline QDateTime at(qint64 secs = 0) { return QDateTime::fromSecsSinceEpoch(1'780'000'000 + secs, Qt::UTC); }

// "ok", or the sentence the first failure carries; the schema gate reports "schema <n>";
// errors without a sentence report what().
inline QString outcome(const std::function<void()>& f) {
    // Handlers are tried from top to bottom, so the specific type comes first and std::exception
    // last; moved up, the general one would take the others and their sentences would be lost.
    // Something thrown that is not a std::exception passes through to the caller.
    try {
        f();
    } catch (const ZaveStoreError& e) {
        // The schema case is reported by number, so version 2 gives "schema 2" and tests need not
        // repeat the long sentence.
        if (e.kind() == ZaveStoreError::Kind::unsupportedSchema)
            return QStringLiteral("schema ") + QString::number(e.schemaVersion());
        return e.message();
    } catch (const common::UserFacingError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("ok");
}

namespace ids {
// The numbers are what keeps the ids apart, so a new record needs an unused one. Those from 60
// upward belong to grooveWorkspace(), which counts on from 62.
inline const QUuid payload = uid(1), take = uid(2), song = uid(3), chart = uid(4);
inline const QUuid draft = uid(10), keptLesson = uid(11), lessonTask = uid(12), recording = uid(13), transcript = uid(14);
inline const QUuid routine = uid(20), step = uid(21), guidedStep = uid(22), task = uid(23), otherTask = uid(24);
inline const QUuid setup = uid(30), import = uid(31), question = uid(32);
inline const QUuid groove = uid(40), kit = uid(41), sliceKit = uid(42), strum = uid(43);
inline const QUuid item = uid(50), region = uid(51), guitar = uid(52);
} // namespace ids

inline ZaveAsset asset(const QUuid& id, ZaveAssetKind kind, const char* extension) {
    return {id, kind, QStringLiteral("File"), QString::fromUtf8(extension), 1024, at()};
}

inline ZavePracticeGuide guide() {
    return {QStringLiteral("idea-1"), QStringLiteral("Time"), QStringLiteral("Count in"), QStringLiteral("Play along."),
            {QStringLiteral("Count"), QStringLiteral("Play")}, QStringLiteral("Did it groove?")};
}

inline ZaveLessonMaterial material() {
    ZaveLessonMaterial m;
    m.kind = QStringLiteral("scale");
    m.root = 2;
    m.collection = QStringLiteral("Major");
    m.modeIndex = 1;
    m.family = QStringLiteral("CAGED");
    m.tempo = 96;
    return m;
}

inline ZaveTranscript transcript() {
    ZaveTranscript t;
    t.id = ids::transcript;
    t.recordingID = ids::recording;
    t.text = QStringLiteral("Work on the fills.");
    t.createdAt = at(60);
    // One recognized section from 0 to 30 fills the whole coverage of 30, which equals the
    // duration set in recording(). Change these numbers together.
    t.speechCoverage = LessonSpeechCoverage{30, {{0, 30, LessonSpeechSection::State::recognized}}};
    return t;
}

inline ZaveRecording recording() {
    ZaveRecording r;
    r.id = ids::recording;
    r.assetID = ids::take;
    r.createdAt = at(30);
    r.duration = 30;
    r.purpose = ZaveRecordingPurpose::lesson;
    // Points back to the draft, which in richDocument() names this recording and its transcript;
    // all three ids have to agree.
    r.lessonID = ids::draft;
    r.title = QStringLiteral("Lesson");
    r.transcripts = {transcript()};
    return r;
}

// A groove of the fixture timeline's three measures.
inline ZaveGroove groove(const QUuid& id) {
    ZaveGroove g = ZaveGroove::preserving(ZaveFixture::timeline(), 92);
    // Sets the id after the conversion, so the caller decides it and the workspace and library
    // grooves can differ in id while sharing a timeline.
    g.id = id;
    return g;
}

// A workspace that carries a groove (its timeline is the groove's) and a composition.
inline ZaveWorkspace grooveWorkspace() {
    ZaveWorkspace w = storetest::fixtureWorkspace();
    w.groove = groove(uid(60));
    w.timeline = w.groove->timeline();
    ZaveComposition c;
    c.strum.id = uid(61);
    // Gives each step its own fixed id, 62 for the first, 63 for the second and so on, so that two
    // calls build equal workspaces.
    for (size_t i = 0; i < c.harmony.progressionSteps.size(); ++i)
        c.harmony.progressionSteps[i].id = uid(62 + int(i));
    w.composition = c;
    return w;
}

inline ZaveDrumKit kit() {
    ZaveDrumKit k;
    k.id = ids::kit;
    k.originalAssetID = ids::payload;
    k.name = QStringLiteral("Kit");
    k.format = QStringLiteral("zto-kit-v1");
    k.samples = {{QStringLiteral("kick"), QStringLiteral("audio/wav"), 100}, {QStringLiteral("snare"), QStringLiteral("audio/wav"), 100}};
    // The numbers are positions in the samples list above, so with two samples 0 and 1 are the
    // valid ones. The rows cover a single sample, two samples with one of them shared, and an
    // empty list.
    k.mapping = {{QStringLiteral("kick"), {0}}, {QStringLiteral("snare"), {1, 0}}, {QStringLiteral("ride"), {}}};
    return k;
}

inline ZaveDrumKit sliceKit() {
    ZaveDrumKit k;
    k.id = ids::sliceKit;
    k.originalAssetID = ids::song;
    k.name = QStringLiteral("Snare slice");
    k.format = QStringLiteral("slice");
    k.samples = {{QStringLiteral("slice"), QStringLiteral("audio/wav"), 100}};
    k.mapping = {{QStringLiteral("snare"), {0}}};
    // Refers to the item and region of audioLibrary(): the slice from 1 to 2 lies inside the
    // region from 0 to 5, and its asset is the song that the item plays.
    k.sourceSlice = ZaveKitSlice{ids::item, ids::region, 1, 2, QStringLiteral("snare")};
    return k;
}

inline ZaveAudioLibrary audioLibrary() {
    ZaveAudioItem item;
    item.id = ids::item;
    item.assetID = ids::song;
    item.title = QStringLiteral("Song");
    // 44100 * 40 is 1,764,000 frames, which at 44,100 a second makes 40 seconds; the region below
    // ends at 5 and so stays inside the audio.
    item.info = ZaveAudioInfo{44100, 44100 * 40, 2}; // 40 s
    item.regions = {ZaveAudioRegion{ids::region, QStringLiteral("Intro"), 0, 5, std::nullopt}};
    return {{item}, {}, std::nullopt};
}

inline ZaveGuitarSample guitarSample(const QUuid& id) {
    ZaveGuitarSample s;
    s.id = id;
    // Names the audio item and not its asset: ids::item here, while the item itself leads to
    // ids::song. The range from 0 to 1 fits in the item's 40 seconds.
    s.audioID = ids::item;
    s.name = QStringLiteral("G");
    s.start = 0;
    s.end = 1;
    s.notes = {55, 59, 62};
    return s;
}

inline ZaveLessonQuestion question(const QUuid& id, const QString& text = QStringLiteral("How do I swing?")) {
    ZaveLessonQuestion q;
    q.id = id;
    q.createdAt = at(10);
    q.text = text;
    return q;
}

inline ZaveDocument richDocument() {
    ZaveDocument d = storetest::document();
    d.workspace = grooveWorkspace();
    // The four files that the records below point to, each of a different kind. Removing one or
    // changing its kind affects the records that use its id.
    d.assets = {asset(ids::payload, ZaveAssetKind::pwaPayload, "json"), asset(ids::take, ZaveAssetKind::recording, "caf"),
                asset(ids::song, ZaveAssetKind::audio, "wav"), asset(ids::chart, ZaveAssetKind::document, "pdf")};
    d.imports = {ZaveImportRecord{ids::import, ids::payload, QStringLiteral("groove"), at(), QStringLiteral("Converted")}};

    LessonWrapUpDraft draft;
    draft.id = ids::draft;
    draft.title = QStringLiteral("Lesson 3");
    draft.tasks = {LessonTaskDraft{ids::lessonTask, QStringLiteral("Fills"), true, false}};
    // Together with recording() this closes a loop: the draft names the recording and its
    // transcript, and the recording names the draft.
    draft.recordingID = ids::recording;
    draft.pendingTranscriptID = ids::transcript;
    d.lessonDrafts = {draft};
    d.activeLessonID = ids::draft;
    d.keptLessons = {KeptLessonWrapUp{ids::keptLesson, QStringLiteral("Lesson 2"), QStringLiteral("Scales"), std::nullopt,
                                      {LessonTaskDraft{ids::lessonTask, QStringLiteral("D major"), true, true}}, at(5),
                                      material()}};

    // The second task has no text and is done, so an empty title counts as valid here.
    d.tasks = {ZavePracticeTask{ids::task, QStringLiteral("Metronome at 80"), false},
               ZavePracticeTask{ids::otherTask, QString(), true}};
    // The first step refers to the saved setup by id and has no guide; the second carries a guide
    // and no setup. Their lengths, 1 and 720, lie far apart.
    d.routines = {ZaveRoutine{ids::routine,
                              QStringLiteral("Warm-up"),
                              {ZaveRoutineStep{ids::step, QStringLiteral("Scales"), 1, ids::setup, std::nullopt},
                               ZaveRoutineStep{ids::guidedStep, QStringLiteral("Time"), 720, std::nullopt, guide()}},
                              QStringLiteral("warm-up")}};
    // Holds a whole workspace of its own, built with the same ids as the document's workspace, so
    // ids inside a setup may repeat those outside it.
    d.savedSetups = {ZaveSavedSetup{ids::setup, QStringLiteral("Groove"), grooveWorkspace(), at(7)}};

    ZaveChart chart;
    chart.assetID = ids::chart;
    d.chartLibrary = ZaveChartLibrary{{chart}, ids::chart, ids::chart};
    d.recordings = std::vector<ZaveRecording>{recording()};
    // The library groove has id 40 and a source asset, while the workspace carries its own with id
    // 60; an edit to one does not reach the other.
    ZaveGroove libraryGroove = groove(ids::groove);
    libraryGroove.originalAssetID = ids::payload;
    d.grooves = std::vector<ZaveGroove>{libraryGroove};
    d.drumKits = std::vector<ZaveDrumKit>{kit(), sliceKit()};
    ZaveStrumPattern strum = ZaveStrumPattern::makeDefault();
    strum.id = ids::strum;
    strum.originalAssetID = ids::payload;
    d.strums = std::vector<ZaveStrumPattern>{strum};
    d.audioLibrary = audioLibrary();
    d.guitarSamples = std::vector<ZaveGuitarSample>{guitarSample(ids::guitar)};
    // Set but empty, which is not the same as leaving it unset.
    d.practiceJournal = ZavePracticeJournal{};
    d.activeDrumKitID = ids::kit;
    d.lessonQuestions = std::vector<ZaveLessonQuestion>{question(ids::question)};
    return d;
}

} // namespace documenttest
