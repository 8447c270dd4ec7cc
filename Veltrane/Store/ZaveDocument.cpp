#include "Veltrane/Store/ZaveDocument.h"

#include "Veltrane/Session/ZaveStoreError.h"

#include "Common/UuidText.h"

#include <set>

namespace cj = common::json;

template <>
struct common::json::Codec<StoredRecord> {
    static StoredRecord decode(const Value& v) {
        requireObject(v);
        return v;
    }
    static Value encode(const StoredRecord& r) { return r; }
};

namespace {

void invalid(const char* reason) { throw ZaveStoreError::invalidDocument(QString::fromUtf8(reason)); }

template <class T, class Key>
bool unique(const std::vector<T>& items, Key key) {
    std::set<QUuid> seen;
    for (const auto& item : items)
        if (!seen.insert(key(item)).second)
            return false;
    return true;
}

} // namespace

void ZaveDocument::validate() const {
    if (schemaVersion != currentSchemaVersion)
        throw ZaveStoreError::unsupportedSchema(schemaVersion);
    workspace.validate();
    if (!unique(savedSetups, [](const ZaveSavedSetup& s) { return s.id; }))
        invalid("Duplicate saved setups");
    for (const auto& setup : savedSetups)
        setup.workspace.validate();
    if (!unique(assets, [](const ZaveAsset& a) { return a.id; }))
        invalid("Duplicate assets");
    for (const auto& asset : assets)
        if (!asset.isSafeReference())
            invalid("Unsafe asset reference");
    if (!unique(imports, [](const ZaveImportRecord& r) { return r.id; }))
        invalid("Duplicate imports");
}

ZaveDocument ZaveDocument::fromJson(const cj::Value& v) {
    ZaveDocument d;
    d.schemaVersion = cj::required<qint64>(v, "schemaVersion");
    d.id = cj::required<QUuid>(v, "id");
    d.updatedAt = cj::required<QDateTime>(v, "updatedAt");
    d.workspace = cj::required<ZaveWorkspace>(v, "workspace");
    d.lessonDrafts = cj::required<std::vector<StoredRecord>>(v, "lessonDrafts");
    d.activeLessonID = cj::optional<QUuid>(v, "activeLessonID");
    d.keptLessons = cj::required<std::vector<StoredRecord>>(v, "keptLessons");
    d.tasks = cj::required<std::vector<StoredRecord>>(v, "tasks");
    d.routines = cj::required<std::vector<StoredRecord>>(v, "routines");
    d.savedSetups = cj::required<std::vector<ZaveSavedSetup>>(v, "savedSetups");
    d.assets = cj::required<std::vector<ZaveAsset>>(v, "assets");
    d.imports = cj::required<std::vector<ZaveImportRecord>>(v, "imports");
    d.chartLibrary = cj::optional<StoredRecord>(v, "chartLibrary");
    d.recordings = cj::optional<std::vector<StoredRecord>>(v, "recordings");
    d.grooves = cj::optional<std::vector<StoredRecord>>(v, "grooves");
    d.drumKits = cj::optional<std::vector<StoredRecord>>(v, "drumKits");
    d.strums = cj::optional<std::vector<StoredRecord>>(v, "strums");
    d.audioLibrary = cj::optional<StoredRecord>(v, "audioLibrary");
    d.guitarSamples = cj::optional<std::vector<StoredRecord>>(v, "guitarSamples");
    d.practiceJournal = cj::optional<StoredRecord>(v, "practiceJournal");
    d.activeDrumKitID = cj::optional<QUuid>(v, "activeDrumKitID");
    d.lessonQuestions = cj::optional<std::vector<StoredRecord>>(v, "lessonQuestions");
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

qint64 ZaveDocument::headerVersion(const QByteArray& bytes) {
    return cj::required<qint64>(cj::parse(bytes), "schemaVersion");
}

namespace {
bool listHoldsAsset(const std::optional<StoredRecord>& library, const char* listKey, const QUuid& assetID) {
    if (!library)
        return false;
    const auto it = library->find(listKey);
    if (it == library->end() || !it->is_array())
        return false;
    const std::string wanted = common::uuids::upper(assetID).toStdString();
    for (const auto& entry : *it) {
        const auto asset = entry.find("assetID");
        if (asset != entry.end() && asset->is_string() && QString::fromStdString(asset->get<std::string>()).toUpper().toStdString() == wanted)
            return true;
    }
    return false;
}
} // namespace

bool ZaveDocument::audioLibraryHoldsAsset(const QUuid& assetID) const { return listHoldsAsset(audioLibrary, "items", assetID); }

bool ZaveDocument::chartLibraryHoldsAsset(const QUuid& assetID) const { return listHoldsAsset(chartLibrary, "charts", assetID); }
