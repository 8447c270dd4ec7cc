/*
 * Presents one stem project, looked up by id in the session's audio library, and sends the user's
 * changes back as session edits. Session, core, recorder and player signals all lead to refresh(),
 * which rebuilds the region rows, asks for the waveform and emits changed() so that bindings read
 * the getters again. Most getters look the project up afresh and give a neutral value when it
 * isn't found. The chosen audio, the role and the open state of the add form live only here, until
 * addTrack() uses the first two.
 */
#include "Veltrane/Stems/screens/ZaveStemProjectEditorModel.h"

#include "Common/Clock.h"
#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QVariantMap>

#include <algorithm>

namespace stemprojecteditor {

QString capitalised(const QString& raw) { return raw.left(1).toUpper() + raw.mid(1); }

// Each call makes a new id, so a region saved from the practice range never shares its identity.
ZaveAudioRegion newRegion(const QString& name, double start, double end) {
    return ZaveAudioRegion{common::uuids::make(), name, start, end, std::nullopt};
}

} // namespace stemprojecteditor

using namespace stemprojecteditor;

ZaveStemProjectEditorModel::ZaveStemProjectEditorModel(QObject* parent)
    : SessionViewModel(parent), m_regions(new KeyedListModel({"regionID", "name", "selectable"}, this)) {}

void ZaveStemProjectEditorModel::follow(ZaveSession* s) {
    if (s) {
        for (auto signal : {&ZaveSession::audioLibraryChanged, &ZaveSession::waveformsChanged,
                            &ZaveSession::pendingAudioPlaybackChanged,
                            &ZaveSession::enginesChanged, &ZaveSession::storageStateChanged})
            connect(s, signal, this, &ZaveStemProjectEditorModel::refresh);
        coreslice::follow(this, s, coreslice::playingParts, [this] { refresh(); });
        watch(s->recorder(), &SessionRecorder::changed, &ZaveStemProjectEditorModel::refresh);
        // The stem player may be null, so it is tested before its inner player is asked for.
        if (ZaveStemPlayer* player = s->stemPlayer() ? s->stemPlayer()->player() : nullptr)
            watch(player, &ZaveStemPlayer::changed, &ZaveStemProjectEditorModel::refresh);
    }
    refresh();
}

// Runs in a fixed order: region rows, waveform request, changed(), then the track list. Without a
// project the rows are emptied.
void ZaveStemProjectEditorModel::refresh() {
    std::vector<KeyedListModel::Row> rows;
    if (const ZaveStemProject* p = project()) {
        const double length = duration();
        for (const ZaveAudioRegion& r : p->regions) {
            const QString id = common::uuids::upper(r.id);
            // The small tolerance keeps a region selectable when rounding puts its end just past
            // the project's. With a length of 10, an end of 10.0000005 passes and 10.1 doesn't.
            rows.push_back({id, {id, r.name, r.end <= length + 0.000001}});
        }
    }
    m_regions->apply(std::move(rows));
    if (showsWaveform())
        if (const ZaveAudioItem* item = originalItem())
            session()->loadWaveform(item->assetID); // runs on without the editor
    emit changed();
    QStringList shown = stemsMode() ? trackIDs() : QStringList();
    if (shown != m_shownTracks) {
        // Stored before the signal, so a handler reads the new list, and a refresh started from
        // that handler finds nothing changed and doesn't signal again.
        m_shownTracks = std::move(shown);
        emit shownTracksChanged();
    }
}

QString ZaveStemProjectEditorModel::projectID() const {
    return m_projectID.isNull() ? QString() : common::uuids::upper(m_projectID);
}

void ZaveStemProjectEditorModel::setProjectID(const QString& id) {
    // Text that isn't a UUID parses to a null id, which project() treats as no project. Comparing
    // parsed ids also makes letter case irrelevant.
    const QUuid next = QUuid::fromString(id);
    if (next == m_projectID)
        return;
    // Another project: the editor's own choices start afresh.
    m_projectID = next;
    m_addingTrack = false;
    m_selectedAudio.reset();
    m_roleIndex = 0;
    refresh();
}

// The result points into the session's library, so use it at once and look it up again after an
// edit. A non-null result also implies a session, which duration() relies on.
const ZaveStemProject* ZaveStemProjectEditorModel::project() const {
    if (!session() || m_projectID.isNull())
        return nullptr;
    for (const ZaveStemProject& p : session()->audioLibrary().projects)
        if (p.id == m_projectID)
            return &p;
    return nullptr;
}

// The choice lists and the index methods all use this filter and order. That is what lets an index
// from a list be turned back into a recording, shifted by one for the leading placeholder.
std::vector<const ZaveAudioItem*> ZaveStemProjectEditorModel::ready() const {
    std::vector<const ZaveAudioItem*> out;
    if (session())
        for (const ZaveAudioItem& item : session()->audioLibrary().items)
            if (item.info && !item.removedAt)
                out.push_back(&item);
    return out;
}

// Searches ready() only, so an original that was removed or has no info gives null, and the
// waveform is then not shown.
const ZaveAudioItem* ZaveStemProjectEditorModel::originalItem() const {
    const ZaveStemProject* p = project();
    if (!p || !p->originalID)
        return nullptr;
    for (const ZaveAudioItem* item : ready())
        if (item->id == *p->originalID)
            return item;
    return nullptr;
}

// The fallback has a null id and runs from 0 to the project's duration, so without a project it is
// 0 to 0.
ZaveAudioRegion ZaveStemProjectEditorModel::range() const {
    const ZaveStemProject* p = project();
    if (p && p->region)
        return *p->region;
    return ZaveAudioRegion{QUuid(), QStringLiteral("All"), 0, duration(), std::nullopt};
}

// Needs a session; canPlay() tests for one earlier in its condition.
bool ZaveStemProjectEditorModel::recorderOrMicrophoneBusy() const {
    return session()->core().microphoneActive || session()->recorder()->isBusy();
}

// The callers' lambdas capture locals by reference, so the change has to run before this call
// returns. It must not be stored for later.
void ZaveStemProjectEditorModel::edit(bool mixOnly, const std::function<void(ZaveStemProject&)>& change) {
    if (session() && !m_projectID.isNull())
        session()->editAudioProject(m_projectID, mixOnly, change);
}

QString ZaveStemProjectEditorModel::title() const { return project() ? project()->title : QString(); }

QString ZaveStemProjectEditorModel::trackCount() const {
    return QStringLiteral("%1 tracks").arg(project() ? project()->tracks.size() : 0);
}

bool ZaveStemProjectEditorModel::stemsMode() const {
    return project() && project()->mode == ZaveStemProject::Mode::stems;
}

QStringList ZaveStemProjectEditorModel::originalChoices() const {
    QStringList out{QStringLiteral("Unassigned")};
    for (const ZaveAudioItem* item : ready())
        out << item->title;
    return out;
}

// Gives 0 when no original is set, but -1 when one is set and is not in ready(), so a missing
// recording isn't shown as "Unassigned".
int ZaveStemProjectEditorModel::originalIndex() const {
    const ZaveStemProject* p = project();
    if (!p || !p->originalID)
        return 0;
    const auto items = ready();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->id == *p->originalID)
            return int(i) + 1;
    return -1;
}

QString ZaveStemProjectEditorModel::status() const { return session() ? session()->importedAudioStatus() : QString(); }

bool ZaveStemProjectEditorModel::canPlay() const {
    return session() && project() && duration() >= shortestRange && !recorderOrMicrophoneBusy()
           && !session()->pendingAudioPlayback();
}

bool ZaveStemProjectEditorModel::canStop() const { return session() && session()->isAudioProjectActive(m_projectID); }

bool ZaveStemProjectEditorModel::loop() const { return project() && project()->loop; }

QString ZaveStemProjectEditorModel::position() const {
    const ZaveStemPlayer* player = session() && session()->stemPlayer() ? session()->stemPlayer()->player() : nullptr;
    // The player's position counts only while it holds this project; otherwise the label shows
    // where the practice range starts.
    if (player && player->projectID() == m_projectID)
        return ZaveDuration::label(player->position());
    return ZaveDuration::label(range().start);
}

double ZaveStemProjectEditorModel::masterLevel() const { return project() ? project()->masterLevel : 0; }

double ZaveStemProjectEditorModel::duration() const {
    return project() ? project()->duration(session()->audioLibrary().items) : 0;
}

double ZaveStemProjectEditorModel::rangeStart() const { return range().start; }

double ZaveStemProjectEditorModel::rangeEnd() const { return range().end; }

bool ZaveStemProjectEditorModel::canSaveRegion() const {
    // One region is added, so 127 saved regions may grow to 128 at most.
    return project() && project()->regions.size() <= 127;
}

bool ZaveStemProjectEditorModel::canSplit() const {
    const ZaveAudioRegion r = range();
    // A split adds two regions, so 126 is the limit for the same total of 128. The length of 0.2
    // leaves each half at least shortestRange, 0.1.
    return project() && project()->regions.size() <= 126 && r.end - r.start >= 0.2;
}

bool ZaveStemProjectEditorModel::showsWaveform() const { return !stemsMode() && originalItem(); }

QVariant ZaveStemProjectEditorModel::waveform() const {
    const ZaveAudioItem* item = showsWaveform() ? originalItem() : nullptr;
    if (!item)
        return {};
    // Until the session holds a waveform for this asset the result is an invalid QVariant;
    // waveformsChanged later brings a refresh that reads it again.
    const auto found = session()->waveforms().constFind(item->assetID);
    return found == session()->waveforms().constEnd() ? QVariant() : QVariant::fromValue(*found);
}

QVariant ZaveStemProjectEditorModel::selection() const {
    const ZaveAudioRegion r = range();
    return QVariantMap{{QStringLiteral("start"), r.start}, {QStringLiteral("end"), r.end}};
}

QVariant ZaveStemProjectEditorModel::playHead() const {
    const ZaveStemPlayer* player = session() && session()->stemPlayer() ? session()->stemPlayer()->player() : nullptr;
    // An invalid value, not 0, tells the view that the player isn't on this project.
    if (!player || player->projectID() != m_projectID)
        return {};
    return player->position();
}

QStringList ZaveStemProjectEditorModel::trackIDs() const {
    QStringList out;
    if (const ZaveStemProject* p = project())
        for (const ZaveStemTrack& t : p->tracks)
            out << common::uuids::upper(t.id);
    return out;
}

// A project with no tracks keeps the add form open, even after setAddOpen(false).
bool ZaveStemProjectEditorModel::addOpen() const {
    return (project() && project()->tracks.empty()) || m_addingTrack;
}

QStringList ZaveStemProjectEditorModel::audioChoices() const {
    QStringList out{QStringLiteral("Choose audio")};
    for (const ZaveAudioItem* item : ready())
        out << item->title;
    return out;
}

int ZaveStemProjectEditorModel::audioIndex() const {
    if (!m_selectedAudio)
        return 0;
    const auto items = ready();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->id == *m_selectedAudio)
            return int(i) + 1;
    // Unlike originalIndex(), a choice that is no longer listed falls back to the placeholder.
    return 0;
}

// Follows the order of allCases, because m_roleIndex indexes that same list.
QStringList ZaveStemProjectEditorModel::roleChoices() const {
    QStringList out;
    for (ZaveStemRole role : stemrole::allCases)
        out << capitalised(common::json::rawValue(role));
    return out;
}

bool ZaveStemProjectEditorModel::canAdd() const {
    return project() && m_selectedAudio && project()->tracks.size() < ZaveStemProject::maximumTracks;
}

void ZaveStemProjectEditorModel::setTitle(const QString& title) {
    edit(false, [&](ZaveStemProject& p) { p.title = title; });
}

void ZaveStemProjectEditorModel::setMode(bool stems) {
    edit(false, [&](ZaveStemProject& p) {
        p.mode = stems ? ZaveStemProject::Mode::stems : ZaveStemProject::Mode::original;
        // The stored practice range is dropped with the mode, so range() covers the whole project
        // again.
        p.region.reset();
    });
}

void ZaveStemProjectEditorModel::chooseOriginal(int index) {
    const auto items = ready();
    // Stays empty for index 0 or one outside the list, and the edit then clears the original.
    std::optional<QUuid> chosen;
    if (index > 0 && index <= int(items.size()))
        chosen = items[size_t(index - 1)]->id;
    edit(false, [&](ZaveStemProject& p) { p.setOriginalReference(chosen); });
}

void ZaveStemProjectEditorModel::play() {
    if (session() && !m_projectID.isNull())
        session()->playAudioProject(m_projectID, std::nullopt); // runs on without the editor
}

void ZaveStemProjectEditorModel::stopAudio() {
    if (session())
        session()->stopAudioPreview();
}

void ZaveStemProjectEditorModel::toggleLoop() {
    edit(false, [](ZaveStemProject& p) { p.loop = !p.loop; });
}

void ZaveStemProjectEditorModel::setMasterLevel(double level) {
    edit(true, [&](ZaveStemProject& p) { p.masterLevel = level; });
}

void ZaveStemProjectEditorModel::setStart(double seconds) {
    const ZaveAudioRegion r = range();
    // Keeps the start at least shortestRange before the end. For a range of 2 to 8, a request of 9
    // gives 7.9 and -1 gives 0.
    const double start = std::min(std::max(seconds, 0.0), r.end - shortestRange);
    // A fresh "Selection" replaces the practice range, so moving an edge after choosing a saved
    // region leaves the saved one as it was.
    edit(false, [&](ZaveStemProject& p) { p.region = newRegion(QStringLiteral("Selection"), start, r.end); });
}

void ZaveStemProjectEditorModel::setEnd(double seconds) {
    const ZaveAudioRegion r = range();
    // The duration is applied last and wins over the minimum length. For a range of 2 to 8 in a
    // project of 10, a request of 1 gives 2.1 and 12 gives 10.
    const double end = std::min(std::max(r.start + shortestRange, seconds), duration());
    edit(false, [&](ZaveStemProject& p) { p.region = newRegion(QStringLiteral("Selection"), r.start, end); });
}

void ZaveStemProjectEditorModel::playWhole() {
    edit(false, [](ZaveStemProject& p) { p.region.reset(); });
}

void ZaveStemProjectEditorModel::saveRegion() {
    if (!canSaveRegion())
        return;
    // Copied before the edit, so the new region doesn't depend on the project while it is being
    // changed.
    const ZaveAudioRegion r = range();
    edit(false, [&](ZaveStemProject& p) {
        p.regions.push_back(newRegion(QStringLiteral("Region %1").arg(p.regions.size() + 1), r.start, r.end));
    });
}

// Saves both halves of the practice range and leaves the range itself alone. With 3 saved regions
// and a range of 4 to 10, it adds "Slice 4" from 4 to 7 and "Slice 5" from 7 to 10.
void ZaveStemProjectEditorModel::split() {
    if (!canSplit())
        return;
    const ZaveAudioRegion r = range();
    const double mid = (r.start + r.end) * 0.5;
    edit(false, [&](ZaveStemProject& p) {
        // Counted before the first push, which would otherwise shift the second number.
        const size_t n = p.regions.size();
        p.regions.push_back(newRegion(QStringLiteral("Slice %1").arg(n + 1), r.start, mid));
        p.regions.push_back(newRegion(QStringLiteral("Slice %1").arg(n + 2), mid, r.end));
    });
}

void ZaveStemProjectEditorModel::selectRegion(const QString& regionID) {
    const QUuid id = QUuid::fromString(regionID);
    edit(false, [&](ZaveStemProject& p) {
        for (const ZaveAudioRegion& r : p.regions)
            if (r.id == id) {
                // Takes a copy of the saved region. An id that matches none leaves the practice
                // range unchanged.
                p.region = r;
                return;
            }
    });
}

void ZaveStemProjectEditorModel::renameRegion(const QString& regionID, const QString& name) {
    const QUuid id = QUuid::fromString(regionID);
    edit(false, [&](ZaveStemProject& p) {
        for (ZaveAudioRegion& r : p.regions)
            if (r.id == id)
                r.name = name;
    });
}

void ZaveStemProjectEditorModel::setAddOpen(bool open) {
    m_addingTrack = open;
    emit changed();
}

void ZaveStemProjectEditorModel::chooseAudio(int index) {
    const auto items = ready();
    // Cleared first, so the placeholder or an index outside the list ends with no choice.
    m_selectedAudio.reset();
    if (index > 0 && index <= int(items.size()))
        m_selectedAudio = items[size_t(index - 1)]->id;
    emit changed();
}

// An index outside the list keeps the old role, but changed() is still emitted so the control can
// read the kept value back.
void ZaveStemProjectEditorModel::chooseRole(int index) {
    if (index >= 0 && index < int(stemrole::allCases.size()))
        m_roleIndex = index;
    emit changed();
}

// The role index needs no check here: it starts at 0, and chooseRole() accepts only positions
// within allCases.
void ZaveStemProjectEditorModel::addTrack() {
    if (session() && canAdd())
        session()->addAudioTrack(m_projectID, *m_selectedAudio, stemrole::allCases[size_t(m_roleIndex)]);
}

void ZaveStemProjectEditorModel::remove() {
    if (!session())
        return;
    const QDateTime now = common::Clock::shared().now();
    // Marks the project with a removal time instead of erasing it from the library.
    edit(false, [&](ZaveStemProject& p) { p.removedAt = now; });
}
