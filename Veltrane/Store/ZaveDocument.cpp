#include "Veltrane/Store/ZaveDocument.h"

#include "Veltrane/Model/ZaveStoreError.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace cj = common::json;

namespace {

[[noreturn]] void invalid(const char* reason) { throw ZaveStoreError::invalidDocument(QString::fromUtf8(reason)); }

template <class T>
bool uniqueIDs(const std::vector<T>& items) {
    std::set<QUuid> seen;
    for (const auto& item : items)
        if (!seen.insert(item.id).second)
            return false;
    return true;
}

template <class T>
const std::vector<T>& orEmpty(const std::optional<std::vector<T>>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

template <class T, class Pred>
const T* findFirst(const std::vector<T>& items, Pred pred) {
    const auto it = std::find_if(items.begin(), items.end(), pred);
    return it == items.end() ? nullptr : &*it;
}

const ZaveAsset* asset(const std::vector<ZaveAsset>& assets, const QUuid& id) {
    return findFirst(assets, [&](const ZaveAsset& a) { return a.id == id; });
}

bool holdsAsset(const std::vector<ZaveAsset>& assets, const QUuid& id, ZaveAssetKind kind) {
    return std::any_of(assets.begin(), assets.end(), [&](const ZaveAsset& a) { return a.id == id && a.kind == kind; });
}

bool holdsDraft(const std::vector<LessonWrapUpDraft>& drafts, const QUuid& id) {
    return std::any_of(drafts.begin(), drafts.end(), [&](const LessonWrapUpDraft& d) { return d.id == id; });
}

bool isDrumRole(const QString& role) {
    const auto& roles = ZaveDrumKit::roles();
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

} // namespace

void ZaveDocument::validate() const {
    // 1–2
    if (schemaVersion != currentSchemaVersion)
        throw ZaveStoreError::unsupportedSchema(schemaVersion);
    workspace.validate();

    // 3–9: identities of the top-level lists.
    if (!uniqueIDs(lessonDrafts))
        invalid("Duplicate lesson drafts");
    if (!uniqueIDs(keptLessons))
        invalid("Duplicate kept lessons");
    if (!uniqueIDs(tasks))
        invalid("Duplicate tasks");
    if (!uniqueIDs(routines))
        invalid("Duplicate routines");
    if (!uniqueIDs(savedSetups))
        invalid("Duplicate saved setups");
    if (!uniqueIDs(assets))
        invalid("Duplicate assets");
    if (!uniqueIDs(imports))
        invalid("Duplicate imports");

    // 10–13: lessons.
    if (activeLessonID && !holdsDraft(lessonDrafts, *activeLessonID))
        invalid("Missing active lesson");
    for (const auto& draft : lessonDrafts)
        if (!uniqueIDs(draft.tasks))
            invalid("Duplicate lesson tasks");
    for (const auto& kept : keptLessons) {
        if (!uniqueIDs(kept.tasks))
            invalid("Duplicate kept tasks");
        if (kept.assignedMaterial)
            kept.assignedMaterial->validate();
    }

    // 14–17: saved setups and routines.
    for (const auto& setup : savedSetups)
        setup.workspace.validate();
    for (const auto& routine : routines) {
        if (!uniqueIDs(routine.steps))
            invalid("Duplicate routine steps");
        for (const auto& step : routine.steps)
            if (step.guide)
                step.guide->validate();
        for (const auto& step : routine.steps)
            if (step.minutes < 1 || step.minutes > 720)
                invalid("Invalid routine duration");
    }

    // 18–23: stored files, audio library, guitar recordings, practice journal.
    for (const auto& a : assets)
        if (!a.isSafeReference())
            invalid("Unsafe asset reference");
    if (audioLibrary)
        audioLibrary->validate(assets);
    const auto& samples = orEmpty(guitarSamples);
    if (!uniqueIDs(samples))
        invalid("Duplicate guitar recordings");
    if (samples.size() > maximumGuitarSamples)
        invalid("Too many guitar recording mappings");
    static const std::vector<ZaveAudioItem> noItems;
    const auto& items = audioLibrary ? audioLibrary->items : noItems;
    for (const auto& sample : samples)
        sample.validate(items);
    if (practiceJournal)
        practiceJournal->validate();

    // 24–27: lesson questions and charts.
    const auto& questions = orEmpty(lessonQuestions);
    if (!uniqueIDs(questions))
        invalid("Duplicate lesson questions");
    if (questions.size() > maximumLessonQuestions)
        invalid("Too many lesson questions");
    for (const auto& question : questions)
        question.validate();
    if (chartLibrary)
        chartLibrary->validate(assets);

    // 28–35: recordings, their transcripts and the drafts that point at them.
    const auto& takes = orEmpty(recordings);
    if (!uniqueIDs(takes))
        invalid("Duplicate recordings");
    for (const auto& recording : takes) {
        if (!(std::isfinite(recording.duration) && recording.duration > 0)
            || !holdsAsset(assets, recording.assetID, ZaveAssetKind::recording))
            invalid("Invalid recording or missing audio reference");
        if (!uniqueIDs(recording.transcripts))
            invalid("Duplicate transcripts");
        for (const auto& transcript : recording.transcripts)
            if (transcript.recordingID != recording.id)
                invalid("Transcript belongs to another recording");
        for (const auto& transcript : recording.transcripts)
            if (transcript.speechCoverage)
                transcript.speechCoverage->validate();
        if (recording.lessonID && !holdsDraft(lessonDrafts, *recording.lessonID))
            invalid("Recording's lesson is missing");
    }
    for (const auto& draft : lessonDrafts) {
        if (draft.recordingID) {
            const ZaveRecording* take = recordings ? findFirst(*recordings, [&](const ZaveRecording& r) {
                return r.id == *draft.recordingID;
            })
                                                   : nullptr;
            if (!take || take->lessonID != draft.id)
                invalid("Lesson audio reference is missing");
        }
        if (draft.pendingTranscriptID) {
            const ZaveRecording* take =
                recordings && draft.recordingID
                    ? findFirst(*recordings, [&](const ZaveRecording& r) { return r.id == *draft.recordingID; })
                    : nullptr;
            if (!take
                || std::none_of(take->transcripts.begin(), take->transcripts.end(),
                                [&](const ZaveTranscript& t) { return t.id == *draft.pendingTranscriptID; }))
                invalid("Lesson transcript review is missing its recording");
        }
    }

    // 36: kept import originals.
    for (const auto& record : imports)
        if (!holdsAsset(assets, record.originalAssetID, ZaveAssetKind::pwaPayload))
            invalid("Missing original import");

    // 37–43: grooves, kits and strum patterns.
    if (!uniqueIDs(orEmpty(grooves)))
        invalid("Duplicate grooves");
    if (!uniqueIDs(orEmpty(drumKits)))
        invalid("Duplicate drum kits");
    if (!uniqueIDs(orEmpty(strums)))
        invalid("Duplicate strum patterns");

    const auto checkStrum = [&](const ZaveStrumPattern& pattern) {
        pattern.validate();
        if (pattern.originalAssetID && !holdsAsset(assets, *pattern.originalAssetID, ZaveAssetKind::pwaPayload))
            invalid("Strum original is missing");
    };
    for (const auto& pattern : orEmpty(strums))
        checkStrum(pattern);
    if (workspace.composition)
        checkStrum(workspace.composition->strum);
    for (const auto& setup : savedSetups)
        if (setup.workspace.composition)
            checkStrum(setup.workspace.composition->strum);

    const auto checkGroove = [&](const ZaveGroove& groove) {
        groove.validate();
        if (groove.originalAssetID && !holdsAsset(assets, *groove.originalAssetID, ZaveAssetKind::pwaPayload))
            invalid("Groove original is missing");
    };
    for (const auto& groove : orEmpty(grooves))
        checkGroove(groove);
    if (workspace.groove)
        checkGroove(*workspace.groove);
    for (const auto& setup : savedSetups)
        if (setup.workspace.groove)
            checkGroove(*setup.workspace.groove);

    // 44–46: drum kits, their originals and the library slices they were cut from.
    for (const auto& kit : orEmpty(drumKits)) {
        const ZaveAsset* original = asset(assets, kit.originalAssetID);
        const bool originalFits =
            original
            && (kit.sourceSlice ? original->kind == ZaveAssetKind::recording || original->kind == ZaveAssetKind::audio
                                : original->kind == ZaveAssetKind::pwaPayload);
        bool kitFits = originalFits && kit.samples.size() <= maximumKitSamples
                       && std::all_of(kit.samples.begin(), kit.samples.end(),
                                      [](const ZaveDrumKit::Sample& s) { return s.byteCount >= 0; });
        for (const auto& [role, indices] : kit.mapping)
            for (qint64 index : indices)
                kitFits = kitFits && index >= 0 && index < qint64(kit.samples.size());
        if (!kitFits)
            invalid("Kit original or sample reference is missing");

        if (!kit.sourceSlice)
            continue;
        const ZaveKitSlice& slice = *kit.sourceSlice;
        const ZaveAudioItem* item = audioLibrary ? findFirst(audioLibrary->items, [&](const ZaveAudioItem& i) {
            return i.id == slice.audioID && i.assetID == kit.originalAssetID;
        })
                                                 : nullptr;
        const bool sliceFits =
            item && item->info && isDrumRole(slice.role)
            && std::any_of(item->regions.begin(), item->regions.end(),
                           [&](const ZaveAudioRegion& r) { return r.id == slice.regionID; })
            && slice.end - slice.start <= maximumKitSliceSeconds;
        if (!sliceFits)
            invalid("Missing local kit slice source");
        const ZaveAudioRegion region{common::uuids::make(), kit.name, slice.start, slice.end, std::nullopt};
        region.validate(item->info->length());
    }

    // 47: the selected kit.
    if (activeDrumKitID) {
        const ZaveDrumKit* kit =
            drumKits ? findFirst(*drumKits, [&](const ZaveDrumKit& k) { return k.id == *activeDrumKitID; }) : nullptr;
        if (!kit || kit->removedAt)
            invalid("Selected drum kit is missing");
    }
}

ZaveDocument ZaveDocument::fromJson(const cj::Value& v) {
    ZaveDocument d;
    d.schemaVersion = cj::required<qint64>(v, "schemaVersion");
    d.id = cj::required<QUuid>(v, "id");
    d.updatedAt = cj::required<QDateTime>(v, "updatedAt");
    d.workspace = cj::required<ZaveWorkspace>(v, "workspace");
    d.lessonDrafts = cj::required<std::vector<LessonWrapUpDraft>>(v, "lessonDrafts");
    d.activeLessonID = cj::optional<QUuid>(v, "activeLessonID");
    d.keptLessons = cj::required<std::vector<KeptLessonWrapUp>>(v, "keptLessons");
    d.tasks = cj::required<std::vector<ZavePracticeTask>>(v, "tasks");
    d.routines = cj::required<std::vector<ZaveRoutine>>(v, "routines");
    d.savedSetups = cj::required<std::vector<ZaveSavedSetup>>(v, "savedSetups");
    d.assets = cj::required<std::vector<ZaveAsset>>(v, "assets");
    d.imports = cj::required<std::vector<ZaveImportRecord>>(v, "imports");
    d.chartLibrary = cj::optional<ZaveChartLibrary>(v, "chartLibrary");
    d.recordings = cj::optional<std::vector<ZaveRecording>>(v, "recordings");
    d.grooves = cj::optional<std::vector<ZaveGroove>>(v, "grooves");
    d.drumKits = cj::optional<std::vector<ZaveDrumKit>>(v, "drumKits");
    d.strums = cj::optional<std::vector<ZaveStrumPattern>>(v, "strums");
    d.audioLibrary = cj::optional<ZaveAudioLibrary>(v, "audioLibrary");
    d.guitarSamples = cj::optional<std::vector<ZaveGuitarSample>>(v, "guitarSamples");
    d.practiceJournal = cj::optional<ZavePracticeJournal>(v, "practiceJournal");
    d.activeDrumKitID = cj::optional<QUuid>(v, "activeDrumKitID");
    d.lessonQuestions = cj::optional<std::vector<ZaveLessonQuestion>>(v, "lessonQuestions");
    return d;
}

cj::Value ZaveDocument::toJson() const {
    cj::Value v = {{"schemaVersion", schemaVersion},
                   {"id", cj::encode(id)},
                   {"updatedAt", cj::encode(updatedAt)},
                   {"workspace", workspace.toJson()},
                   {"lessonDrafts", cj::encode(lessonDrafts)},
                   {"keptLessons", cj::encode(keptLessons)},
                   {"tasks", cj::encode(tasks)},
                   {"routines", cj::encode(routines)},
                   {"savedSetups", cj::encode(savedSetups)},
                   {"assets", cj::encode(assets)},
                   {"imports", cj::encode(imports)}};
    cj::putOptional(v, "activeLessonID", activeLessonID);
    cj::putOptional(v, "chartLibrary", chartLibrary);
    cj::putOptional(v, "recordings", recordings);
    cj::putOptional(v, "grooves", grooves);
    cj::putOptional(v, "drumKits", drumKits);
    cj::putOptional(v, "strums", strums);
    cj::putOptional(v, "audioLibrary", audioLibrary);
    cj::putOptional(v, "guitarSamples", guitarSamples);
    cj::putOptional(v, "practiceJournal", practiceJournal);
    cj::putOptional(v, "activeDrumKitID", activeDrumKitID);
    cj::putOptional(v, "lessonQuestions", lessonQuestions);
    return v;
}

QByteArray ZaveDocument::encoded() const { return cj::writeBytes(toJson(), {.pretty = false, .escapeSlashes = true}); }

ZaveDocument ZaveDocument::decoded(const QByteArray& bytes) {
    const cj::Value json = cj::parse(bytes);
    const qint64 version = cj::required<qint64>(json, "schemaVersion");
    if (version != currentSchemaVersion)
        throw ZaveStoreError::unsupportedSchema(version);
    ZaveDocument document = fromJson(json);
    document.validate();
    return document;
}

qint64 ZaveDocument::headerVersion(const QByteArray& bytes) {
    return cj::required<qint64>(cj::parse(bytes), "schemaVersion");
}

bool ZaveDocument::audioLibraryHoldsAsset(const QUuid& assetID) const {
    return audioLibrary && std::any_of(audioLibrary->items.begin(), audioLibrary->items.end(),
                                       [&](const ZaveAudioItem& i) { return i.assetID == assetID; });
}

bool ZaveDocument::chartLibraryHoldsAsset(const QUuid& assetID) const {
    return chartLibrary && std::any_of(chartLibrary->charts.begin(), chartLibrary->charts.end(),
                                       [&](const ZaveChart& c) { return c.assetID == assetID; });
}
