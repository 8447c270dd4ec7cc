/*
 * Checks, encodes and decodes the whole saved document. decoded() parses the text, settles the
 * schema version and then runs validate(), while fromJson(), readJson() and the encoders do not
 * validate. validate() proves the ids of a list unique before it builds a sorted index over them,
 * and later rules resolve references through those indexes. The three encoders use the same writer
 * options, and encoded() also leaves its size in a shared atomic as a hint for the next call.
 */
#include "Veltrane/Store/ZaveDocument.h"

#include "Veltrane/Model/ZaveStoreError.h"

#include "Common/JsonStream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <compare>
#include <cstring>

namespace cj = common::json;

namespace {

// Never returns, so code after a failed check may rely on what was checked, such as a pointer
// found to be non-null.
[[noreturn]] void invalid(const char* reason) { throw ZaveStoreError::invalidDocument(QString::fromUtf8(reason)); }

// An id's 128 bits as two words: an order for sorting that agrees with QUuid's equality and
// costs far less than QUuid's own ordering.
struct IDKey {
    quint64 high = 0;
    quint64 low = 0;
    // Compares high first and then low, in the order of declaration, so {1, 9} sorts before {2,
    // 0}. It also supplies the equality that adjacent_find and find() use.
    auto operator<=>(const IDKey&) const = default;
};
// keyOf() copies exactly the 16 bytes of an IDKey out of the QUuid, so the two sizes have to
// agree.
static_assert(sizeof(QUuid) == sizeof(IDKey));

// Copies the bytes rather than casting the pointer, which would break the aliasing rules. The
// resulting order depends on the byte order of the machine, so use it for lookups in memory and do
// not store it.
IDKey keyOf(const QUuid& id) {
    quint64 words[2];
    std::memcpy(words, &id, sizeof words);
    return {words[0], words[1]};
}

// Sorts a copy of the keys so that equal ids become neighbours: A, B, A turns into A, A, B and
// fails. The list itself keeps its order, an empty list passes, and two null ids count as
// duplicates.
template <class T>
bool uniqueIDs(const std::vector<T>& items) {
    std::vector<IDKey> ids;
    ids.reserve(items.size());
    for (const auto& item : items)
        ids.push_back(keyOf(item.id));
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

// A list's records by id, for the cross-references; built once its ids are known to be unique,
// so that the checks stay linear-logarithmic in the size of the document. Sorted rather than
// hashed: ids that differ in a few bits only must not pile up in a few buckets.
template <class T>
class ByID {
public:
    // Stores pointers to the elements, so the vector must outlive the index and must not grow or
    // be reordered while the index is in use.
    explicit ByID(const std::vector<T>& items) {
        m_index.reserve(items.size());
        for (const auto& item : items)
            m_index.emplace_back(keyOf(item.id), &item);
        std::sort(m_index.begin(), m_index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const T* find(const QUuid& id) const {
        const IDKey key = keyOf(id);
        const auto it = std::lower_bound(m_index.begin(), m_index.end(), key,
                                         [](const auto& entry, const IDKey& k) { return entry.first < k; });
        // lower_bound gives the first entry not below the key, which may be the end or a larger
        // id, hence both tests.
        return it != m_index.end() && it->first == key ? it->second : nullptr;
    }

private:
    std::vector<std::pair<IDKey, const T*>> m_index;
};

// Lets an absent list go through the same checks as an empty one. The result is a reference,
// either into the optional or to a shared static vector, so the optional must outlive its use.
template <class T>
const std::vector<T>& orEmpty(const std::optional<std::vector<T>>& list) {
    static const std::vector<T> none;
    return list ? *list : none;
}

// Scans linearly and returns a pointer into the list, valid only while the vector is unchanged.
template <class T, class Pred>
const T* findFirst(const std::vector<T>& items, Pred pred) {
    const auto it = std::find_if(items.begin(), items.end(), pred);
    return it == items.end() ? nullptr : &*it;
}

using AssetIndex = ByID<ZaveAsset>;

// The kind has to match as well as the id, so an existing asset of another kind is refused just
// like an unknown id.
bool holdsAsset(const AssetIndex& assets, const QUuid& id, ZaveAssetKind kind) {
    const ZaveAsset* a = assets.find(id);
    return a && a->kind == kind;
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
    // Both lists have passed uniqueIDs() by now, so find() has at most one match. With duplicates,
    // the one found would depend on how the sort left equal keys.
    const AssetIndex assetIndex(assets);
    const ByID<LessonWrapUpDraft> draftIndex(lessonDrafts);
    const auto holdsDraft = [&](const QUuid& id) { return draftIndex.find(id) != nullptr; };

    // 10–13: lessons.
    if (activeLessonID && !holdsDraft(*activeLessonID))
        invalid("Missing active lesson");
    // Task ids need to be unique only within their own draft; two drafts may hold the same one.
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
        // 1 and 720 pass, 0 and 721 fail. The separate loop keeps the rule order: a broken guide
        // in a later step is reported before a bad duration in an earlier one.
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
    // Exactly 64 mappings pass; the 65th fails.
    if (samples.size() > maximumGuitarSamples)
        invalid("Too many guitar recording mappings");
    // Without a library, samples are checked against an empty list. Both branches below are const
    // lvalues of one type, so items binds to a vector without copying it.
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
    const ByID<ZaveRecording> takeIndex(takes);
    for (const auto& recording : takes) {
        // NaN and infinity fail isfinite, and a zero duration is refused too.
        if (!(std::isfinite(recording.duration) && recording.duration > 0)
            || !holdsAsset(assetIndex, recording.assetID, ZaveAssetKind::recording))
            invalid("Invalid recording or missing audio reference");
        if (!uniqueIDs(recording.transcripts))
            invalid("Duplicate transcripts");
        for (const auto& transcript : recording.transcripts)
            if (transcript.recordingID != recording.id)
                invalid("Transcript belongs to another recording");
        for (const auto& transcript : recording.transcripts)
            if (transcript.speechCoverage)
                transcript.speechCoverage->validate();
        // Only lessonDrafts is searched, so the id of a kept lesson does not satisfy this.
        if (recording.lessonID && !holdsDraft(*recording.lessonID))
            invalid("Recording's lesson is missing");
    }
    for (const auto& draft : lessonDrafts) {
        if (draft.recordingID) {
            // The link must hold both ways: the draft names the recording and the recording names
            // this draft as its lesson. A recording without a lessonID fails, since an empty
            // optional never equals an id.
            const ZaveRecording* take = takeIndex.find(*draft.recordingID);
            if (!take || take->lessonID != draft.id)
                invalid("Lesson audio reference is missing");
        }
        if (draft.pendingTranscriptID) {
            // A pending transcript on a draft without a recording leaves take null and fails. The
            // null test comes first below, which keeps none_of from reading through it.
            const ZaveRecording* take = draft.recordingID ? takeIndex.find(*draft.recordingID) : nullptr;
            if (!take
                || std::none_of(take->transcripts.begin(), take->transcripts.end(),
                                [&](const ZaveTranscript& t) { return t.id == *draft.pendingTranscriptID; }))
                invalid("Lesson transcript review is missing its recording");
        }
    }

    // 36: kept import originals.
    for (const auto& record : imports)
        if (!holdsAsset(assetIndex, record.originalAssetID, ZaveAssetKind::pwaPayload))
            invalid("Missing original import");

    // 37–43: grooves, kits and strum patterns.
    if (!uniqueIDs(orEmpty(grooves)))
        invalid("Duplicate grooves");
    if (!uniqueIDs(orEmpty(drumKits)))
        invalid("Duplicate drum kits");
    if (!uniqueIDs(orEmpty(strums)))
        invalid("Duplicate strum patterns");

    // Shared by the saved patterns, the current workspace and each saved setup, since a
    // composition carries its own strum pattern that need not be in the saved list.
    const auto checkStrum = [&](const ZaveStrumPattern& pattern) {
        pattern.validate();
        if (pattern.originalAssetID && !holdsAsset(assetIndex, *pattern.originalAssetID, ZaveAssetKind::pwaPayload))
            invalid("Strum original is missing");
    };
    for (const auto& pattern : orEmpty(strums))
        checkStrum(pattern);
    if (workspace.composition)
        checkStrum(workspace.composition->strum);
    for (const auto& setup : savedSetups)
        if (setup.workspace.composition)
            checkStrum(setup.workspace.composition->strum);

    // Covers the same three places as checkStrum. The original is optional here, whereas a drum
    // kit must always have one.
    const auto checkGroove = [&](const ZaveGroove& groove) {
        groove.validate();
        if (groove.originalAssetID && !holdsAsset(assetIndex, *groove.originalAssetID, ZaveAssetKind::pwaPayload))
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
        // The kind expected depends on where the kit came from: one with a sourceSlice needs a
        // recording or audio asset, any other needs a pwaPayload. Kits with removedAt set are
        // checked as well.
        const ZaveAsset* original = assetIndex.find(kit.originalAssetID);
        const bool originalFits =
            original
            && (kit.sourceSlice ? original->kind == ZaveAssetKind::recording || original->kind == ZaveAssetKind::audio
                                : original->kind == ZaveAssetKind::pwaPayload);
        bool kitFits = originalFits && kit.samples.size() <= maximumKitSamples
                       && std::all_of(kit.samples.begin(), kit.samples.end(),
                                      [](const ZaveDrumKit::Sample& s) { return s.byteCount >= 0; });
        // Indices count from zero: with 4 samples, 3 passes while 4 and -1 fail. Once kitFits is
        // false it stays false, and a kit without samples passes only if its mapping holds no
        // index.
        for (const auto& [role, indices] : kit.mapping)
            for (qint64 index : indices)
                kitFits = kitFits && index >= 0 && index < qint64(kit.samples.size());
        if (!kitFits)
            invalid("Kit original or sample reference is missing");

        if (!kit.sourceSlice)
            continue;
        const ZaveKitSlice& slice = *kit.sourceSlice;
        // The item must match both the slice's audio id and the kit's original asset, so the two
        // cannot point at different files. Without an audio library the result is null and the kit
        // fails.
        const ZaveAudioItem* item = audioLibrary ? findFirst(audioLibrary->items, [&](const ZaveAudioItem& i) {
            return i.id == slice.audioID && i.assetID == kit.originalAssetID;
        })
                                                 : nullptr;
        // item and info are tested here because the region check below reads through both. The
        // length limit is inclusive: a slice from 12 to 42 seconds is exactly 30 and passes.
        const bool sliceFits =
            item && item->info && isDrumRole(slice.role)
            && std::any_of(item->regions.begin(), item->regions.end(),
                           [&](const ZaveAudioRegion& r) { return r.id == slice.regionID; })
            && slice.end - slice.start <= maximumKitSliceSeconds;
        if (!sliceFits)
            invalid("Missing local kit slice source");
        // Applies the library's own region rules to the slice bounds, through a temporary region
        // with a fresh id that is checked against the item's length and then dropped.
        const ZaveAudioRegion region{common::uuids::make(), kit.name, slice.start, slice.end, std::nullopt};
        region.validate(item->info->length());
    }

    // 47: the selected kit.
    if (activeDrumKitID) {
        // A removed kit stays in the list with removedAt set, so finding the id is not enough for
        // it to be the selected one.
        const ZaveDrumKit* kit =
            drumKits ? findFirst(*drumKits, [&](const ZaveDrumKit& k) { return k.id == *activeDrumKitID; }) : nullptr;
        if (!kit || kit->removedAt)
            invalid("Selected drum kit is missing");
    }
}

ZaveDocument ZaveDocument::fromJson(const cj::Value& v) { return common::json::decodeFields<ZaveDocument>(v); }

// The coding functions name no fields themselves; the helpers work from jsonFields(), so a new
// member has to be added there to be saved and read back.
cj::Value ZaveDocument::toJson() const { return common::json::encodeFields(*this); }

ZaveDocument ZaveDocument::readJson(cj::TextReader& r) { return cj::readFields<ZaveDocument>(r); }

void ZaveDocument::writeJson(cj::TextWriter& w) const { cj::writeFields(w, *this); }

namespace {

// The schemaVersion header alone; everything else is only checked to be JSON.
qint64 headerVersionOf(std::string_view text) {
    cj::TextReader reader(text);
    cj::RequiredMembers seen;
    qint64 version = 0;
    // The callback has to consume the value of every key, by reading it or skipping it, or the
    // reader would not stand at the next key.
    reader.readObject([&](std::string_view key) {
        if (key == "schemaVersion")
            cj::readRequired(reader, "schemaVersion", 0, seen, version);
        else
            reader.skip();
    });
    reader.finish();
    // Without this check, a file that lacks the header would come back as the initial version 0.
    seen.check({"schemaVersion"});
    return version;
}

// Large documents come back in about the size they went out.
std::atomic<size_t> g_lastEncodedSize{0};

} // namespace

void ZaveDocument::encodeInto(std::string& out) const {
    // Moves the storage of out into the writer, and takeString() hands it back, so one buffer's
    // capacity can serve many saves. If writing throws, out does not hold the document.
    cj::TextWriter writer({.pretty = false, .escapeSlashes = true}, std::move(out));
    writeJson(writer);
    out = writer.takeString();
}

void ZaveDocument::encodeInto(std::string& out, size_t every, std::function<void(std::string_view)> progress) const {
    cj::TextWriter writer({.pretty = false, .escapeSlashes = true}, std::move(out));
    // Has to be set before writeJson(), which does all the writing. The string_view passed to
    // progress owns nothing, so a callback that needs the bytes later must copy them.
    writer.reportProgress(every, std::move(progress));
    writeJson(writer);
    out = writer.takeString();
}

QByteArray ZaveDocument::encoded() const {
    // Starts from the last size plus 4096 bytes, so a slightly larger document still fits; the
    // first call starts from 4096 alone. Relaxed ordering is enough because the size is only a
    // hint and guards no other data.
    cj::TextWriter writer({.pretty = false, .escapeSlashes = true}, g_lastEncodedSize.load(std::memory_order_relaxed) + 4096);
    writeJson(writer);
    QByteArray text = writer.take();
    g_lastEncodedSize.store(size_t(text.size()), std::memory_order_relaxed);
    return text;
}

ZaveDocument ZaveDocument::decoded(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    ZaveDocument document;
    try {
        cj::TextReader reader(text);
        document = readJson(reader);
        // Inside the try, so that an error at the end of the text also goes through the version
        // check below.
        reader.finish();
    } catch (const common::DecodingError&) {
        // The header decides first, as for a reader of the whole tree: another version is
        // reported as such however the rest of the file looks.
        const qint64 version = headerVersionOf(text);
        if (version != currentSchemaVersion)
            throw ZaveStoreError::unsupportedSchema(version);
        throw;
    }
    // Catches another version whose fields all happened to parse.
    if (document.schemaVersion != currentSchemaVersion)
        throw ZaveStoreError::unsupportedSchema(document.schemaVersion);
    document.validate();
    return document;
}

qint64 ZaveDocument::headerVersion(const QByteArray& bytes) {
    return headerVersionOf(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// False when there is no library at all, as in the chart lookup below.
bool ZaveDocument::audioLibraryHoldsAsset(const QUuid& assetID) const {
    return audioLibrary && std::any_of(audioLibrary->items.begin(), audioLibrary->items.end(),
                                       [&](const ZaveAudioItem& i) { return i.assetID == assetID; });
}

bool ZaveDocument::chartLibraryHoldsAsset(const QUuid& assetID) const {
    return chartLibrary && std::any_of(chartLibrary->charts.begin(), chartLibrary->charts.end(),
                                       [&](const ZaveChart& c) { return c.assetID == assetID; });
}
