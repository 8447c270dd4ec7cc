#pragma once

// A saved document of a given size that uses every record list: grooves, kits, strum
// patterns, saved setups with grooves and compositions, lessons with material, recordings
// with transcripts, audio items, stem projects, guitar samples, charts, questions, routines,
// tasks and the practice journal. Shared by the document
// and store benchmarks, so "10 MiB" means the same document, of exactly that encoded size,
// in both.

#include "Veltrane/Model/ZaveFixture.h"
#include "Veltrane/Store/ZaveDocument.h"

#include <algorithm>
#include <cstdio>

namespace largedocument {

inline QUuid uid(quint32 kind, quint32 n) { return QUuid(kind, 0x4000, 0x8000, 0, 0, 0, 0, uchar(n >> 24), uchar(n >> 16), uchar(n >> 8), uchar(n)); }
inline QDateTime at(qint64 s) { return QDateTime::fromSecsSinceEpoch(1'780'000'000 + s, Qt::UTC); }
inline QString words(int n, int seed) {
    static const char* const vocabulary[] = {"keep", "the", "groove", "steady", "through", "fill", "watch", "left",
                                             "hand", "relax", "shoulders", "count", "aloud", "slower", "tempo", "first"};
    QString s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += u' ';
        s += QString::fromUtf8(vocabulary[(seed * 7 + i * 13) % 16]);
    }
    return s;
}

inline ZaveWorkspace workspace(quint32 n) {
    ZaveWorkspace w;
    w.groove = ZaveGroove::preserving(ZaveFixture::timeline(), 92);
    w.groove->id = uid(1, n);
    w.timeline = w.groove->timeline();
    w.selectedMeasureID = QStringLiteral("measure-1");
    w.tempoBPM = 92;
    w.loop = VTMeasureLoop{QStringLiteral("measure-1"), QStringLiteral("measure-3")};
    w.mixer = VTMixer::defaultMixer();
    w.chordTonePitchClasses = {0, 4, 7};
    w.composition = ZaveComposition{};
    return w;
}

// One "unit" of content; the document holds as many units as make up the target size.
inline void addUnit(ZaveDocument& d, quint32 u) {
    const QUuid payload = uid(2, u), take = uid(3, u), song = uid(4, u), pdf = uid(5, u);
    d.assets.push_back({payload, ZaveAssetKind::pwaPayload, QStringLiteral("Groove %1.json").arg(u), QStringLiteral("json"), 4096, at(u)});
    d.assets.push_back({take, ZaveAssetKind::recording, QStringLiteral("Take %1").arg(u), QStringLiteral("caf"), 1 << 20, at(u)});
    d.assets.push_back({song, ZaveAssetKind::audio, QStringLiteral("Song %1.wav").arg(u), QStringLiteral("wav"), 1 << 22, at(u)});
    d.assets.push_back({pdf, ZaveAssetKind::document, QStringLiteral("Chart %1.pdf").arg(u), QStringLiteral("pdf"), 1 << 18, at(u)});
    d.imports.push_back({uid(6, u), payload, QStringLiteral("groove"), at(u), QStringLiteral("Converted")});

    ZaveGroove groove = ZaveGroove::preserving(ZaveFixture::timeline(), 100);
    groove.id = uid(7, u);
    groove.originalAssetID = payload;
    d.grooves->push_back(groove);
    ZaveStrumPattern strum = ZaveStrumPattern::makeDefault();
    strum.id = uid(8, u);
    d.strums->push_back(strum);
    ZaveDrumKit kit;
    kit.id = uid(9, u);
    kit.originalAssetID = payload;
    kit.name = QStringLiteral("Kit %1").arg(u);
    kit.format = QStringLiteral("zto-kit-v1");
    for (int i = 0; i < 9; ++i) {
        kit.samples.push_back({QStringLiteral("sample %1").arg(i), QStringLiteral("audio/wav"), 20000});
        kit.mapping[ZaveDrumKit::roles()[size_t(i)]] = {i};
    }
    d.drumKits->push_back(kit);

    if (u % 4 == 0)
        d.savedSetups.push_back({uid(10, u), QStringLiteral("Setup %1").arg(u), workspace(u), at(u)});

    ZaveAudioItem item;
    item.id = uid(11, u);
    item.assetID = song;
    item.title = QStringLiteral("Song %1").arg(u);
    item.info = ZaveAudioInfo{44100, 44100 * 180, 2};
    for (quint32 r = 0; r < 4; ++r)
        item.regions.push_back({uid(12, u * 4 + r), QStringLiteral("Part %1").arg(r), r * 30.0, r * 30.0 + 20, std::nullopt});
    d.audioLibrary->items.push_back(item);
    ZaveChart chart;
    chart.assetID = pdf;
    d.chartLibrary->charts.push_back(chart);

    const QUuid draftID = uid(13, u);
    ZaveRecording recording;
    recording.id = uid(14, u);
    recording.assetID = take;
    recording.createdAt = at(u);
    recording.duration = 600;
    recording.purpose = ZaveRecordingPurpose::lesson;
    recording.lessonID = draftID;
    recording.title = QStringLiteral("Lesson %1").arg(u);
    ZaveTranscript transcript;
    transcript.id = uid(15, u);
    transcript.recordingID = recording.id;
    transcript.text = words(400, int(u));
    transcript.createdAt = at(u);
    LessonSpeechCoverage coverage{600, {}};
    for (int s = 0; s < 20; ++s)
        coverage.sections.push_back({s * 30.0, s * 30.0 + 30, LessonSpeechSection::State::recognized});
    transcript.speechCoverage = coverage;
    recording.transcripts = {transcript};
    d.recordings->push_back(recording);

    LessonWrapUpDraft draft;
    draft.id = draftID;
    draft.title = QStringLiteral("Lesson %1").arg(u);
    draft.recap = words(120, int(u) + 1);
    draft.notes = words(60, int(u) + 2);
    draft.recordingID = recording.id;
    for (quint32 t = 0; t < 5; ++t)
        draft.tasks.push_back({uid(16, u * 5 + t), words(8, int(t)), t % 2 == 0, false});
    d.lessonDrafts.push_back(draft);
    d.keptLessons.push_back({uid(17, u), draft.title, draft.recap, draft.notes, draft.tasks, at(u), std::nullopt});

    for (quint32 q = 0; q < 3 && d.lessonQuestions->size() < ZaveDocument::maximumLessonQuestions; ++q) {
        ZaveLessonQuestion question;
        question.id = uid(18, u * 3 + q);
        question.createdAt = at(u);
        question.text = words(30, int(q));
        question.answer = words(40, int(q) + 3);
        d.lessonQuestions->push_back(question);
    }
    d.tasks.push_back({uid(19, u), words(10, int(u)), u % 3 == 0});
    ZaveRoutine routine{uid(20, u), QStringLiteral("Routine %1").arg(u), {}, std::nullopt};
    for (quint32 s = 0; s < 4; ++s)
        routine.steps.push_back({uid(21, u * 4 + s), words(4, int(s)), 10, std::nullopt,
                                 ZavePracticeGuide{QStringLiteral("idea"), QStringLiteral("tag"), QStringLiteral("Guide"),
                                                   words(30, int(s)), {words(6, 1), words(6, 2)}, words(8, 3)}});
    d.routines.push_back(routine);

    // A stem project of the song's four stems, a guitar sample from it (up to the limit), a
    // practice session with its studies, takes and next tasks, and the kept lesson's material.
    ZaveStemProject project;
    project.id = uid(23, u);
    project.title = QStringLiteral("Stems %1").arg(u);
    project.originalID = item.id;
    static constexpr ZaveStemRole roles[] = {ZaveStemRole::vocals, ZaveStemRole::drums, ZaveStemRole::bass, ZaveStemRole::other};
    for (quint32 t = 0; t < 4; ++t)
        project.tracks.push_back({uid(24, u * 4 + t), item.id, QStringLiteral("Stem %1").arg(t), roles[t], 0, 180, 0, false, t == 1, 0.8});
    project.regions = {{uid(25, u * 2), QStringLiteral("Verse"), 0, 30, std::nullopt},
                       {uid(25, u * 2 + 1), QStringLiteral("Chorus"), 30, 60, ZaveStemRole::drums}};
    project.loop = true;
    project.generation = ZaveStemGeneration{item.id, ZaveStemGeneration::modelIdentifier,
                                            ZaveStemGeneration::expectedWeightsArchiveSHA256,
                                            ZaveStemGeneration::adapterRevisionID, 44100 * 180, at(u)};
    d.audioLibrary->projects.push_back(project);
    if (d.guitarSamples->size() < ZaveDocument::maximumGuitarSamples)
        d.guitarSamples->push_back({uid(26, u), item.id, QStringLiteral("G %1").arg(u), 1, 2.5, {43, 47, 50, 55, 59, 67},
                                    std::vector<int>{7, 11, 2}, ZaveGuitarStroke::down, std::nullopt});

    ZavePracticeRun run;
    run.id = uid(27, u);
    run.createdAt = at(u);
    run.updatedAt = at(u + 900);
    run.ideaID = QStringLiteral("idea");
    run.title = QStringLiteral("Practice %1").arg(u);
    run.guide = routine.steps.back().guide;
    run.chordStudy = ZavePracticeChordStudy{int(u % 12), QStringLiteral("maj7"), {0, 4, 7, 11}, true, false, 1, 3, {-1, 3, 2, 0, 0, 0}};
    run.modeStudy = ZavePracticeModeStudy{int(u % 12), ZavePracticeMode::dorian, ZaveModeComparison::sameTonic, true, false, std::nullopt, true};
    run.goal = words(20, int(u));
    run.notes = words(80, int(u) + 4);
    run.elapsedSeconds = 900;
    run.finishedAt = at(u + 900);
    run.plannedMinutes = 20;
    for (quint32 t = 0; t < 3; ++t) {
        run.takes.push_back({uid(28, u * 3 + t), at(u + t * 60), t * 60.0, words(10, int(t)), std::nullopt});
        run.nextTasks.push_back({uid(29, u * 3 + t), words(6, int(t)), t == 0 ? std::optional<QDateTime>(at(u)) : std::nullopt});
    }
    d.practiceJournal->sessions.push_back(run);

    ZaveLessonMaterial material;
    material.kind = QStringLiteral("scale");
    material.root = u % 12;
    material.collection = QStringLiteral("Major");
    material.modeIndex = 1;
    material.family = QStringLiteral("CAGED");
    material.tempo = 96;
    d.keptLessons.back().assignedMaterial = material;
}

inline ZaveDocument documentOfUnits(quint32 units) {
    ZaveDocument d;
    d.id = uid(0, 1);
    d.updatedAt = at(0);
    d.workspace = workspace(0);
    d.grooves.emplace();
    d.strums.emplace();
    d.drumKits.emplace();
    d.recordings.emplace();
    d.lessonQuestions.emplace();
    d.audioLibrary.emplace();
    d.chartLibrary.emplace();
    d.practiceJournal.emplace();
    d.guitarSamples.emplace();
    for (quint32 u = 0; u < units; ++u)
        addUnit(d, u);
    return d;
}

// A document whose encoding is exactly `bytes` long: whole units up to just below, then one
// practice task whose text makes up the rest.
inline ZaveDocument documentOfExactly(qint64 bytes) {
    const qint64 perUnit = documentOfUnits(20).encoded().size() / 20;
    quint32 units = 0;
    ZaveDocument d = documentOfUnits(0);
    // Whole units while at least two more fit (later units hold no questions: smaller).
    for (qint64 room = bytes - d.encoded().size(); room / perUnit >= 2; room = bytes - d.encoded().size())
        for (qint64 add = room / perUnit - 1; add > 0; --add)
            addUnit(d, units++);
    d.tasks.push_back({uid(22, 0), QString(), false});
    const qint64 rest = bytes - d.encoded().size();
    d.tasks.back().text = QString(qsizetype(std::max<qint64>(rest, 0)), QLatin1Char('x'));
    d.validate();
    if (d.encoded().size() != bytes)
        std::fprintf(stderr, "generated document: %lld bytes, wanted %lld\n", qlonglong(d.encoded().size()), qlonglong(bytes));
    return d;
}

} // namespace largedocument
