/*
 * Holds one slice as a private working copy, m_proposal, from the moment it is proposed or
 * reopened until another takes its place. Moving its ends or renaming it touches only that copy,
 * while keeping, assigning or using it in a rhythm passes it to the session. Signals from the
 * session, recorder and player all lead to refresh(), which rebuilds the region rows and makes the
 * page read every property again. The chosen role lives beside the copy and joins it only when the
 * slice is handed over.
 */
#include "Veltrane/AudioLibrary/screens/ZaveAudioSliceEditorModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Session/SessionRecording.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QVariantMap>

#include <algorithm>

namespace {

// The drum sounds a slice may stand in for, in the order offered.
const QStringList sliceRhythmRoles{QStringLiteral("kick"),     QStringLiteral("snare"),   QStringLiteral("cross"),
                                   QStringLiteral("hatClosed"), QStringLiteral("hatOpen"), QStringLiteral("ride"),
                                   QStringLiteral("crash"),    QStringLiteral("rack"),    QStringLiteral("floor")};

// Rounded for display only: a start of 1.256 reads 1.26 while the region keeps its exact value.
QString sliceRegionLabel(const ZaveAudioRegion& r) {
    return r.name + QStringLiteral(" · ") + QString::number(r.start, 'f', 2) + QStringLiteral("–")
           + QString::number(r.end, 'f', 2) + QStringLiteral(" s");
}

} // namespace

ZaveAudioSliceEditorModel::ZaveAudioSliceEditorModel(QObject* parent)
    : SessionViewModel(parent), m_regions(new KeyedListModel({"regionID", "label"}, this)) {}

void ZaveAudioSliceEditorModel::follow(ZaveSession* s) {
    if (s) {
        // The braced list works because all four signals share one member pointer type; a signal
        // with another signature needs its own connect.
        for (auto signal : {&ZaveSession::audioLibraryChanged, &ZaveSession::waveformsChanged,
                            &ZaveSession::isPreparingKitChanged, &ZaveSession::kitMessageChanged})
            connect(s, signal, this, &ZaveAudioSliceEditorModel::refresh);
        coreslice::follow(this, s, coreslice::playingParts, [this] { refresh(); });
        // canUseInRhythm() depends on the recorder being idle, so its changes must reach the page.
        watch(s->recorder(), &SessionRecorder::changed, &ZaveAudioSliceEditorModel::refresh);
        watch(s->stemPlayer(), &SessionStemPlayer::changed, &ZaveAudioSliceEditorModel::refresh);
        // The player is watched besides its session wrapper because playHead() reads the position
        // straight from it.
        if (ZaveStemPlayer* player = s->stemPlayer() ? s->stemPlayer()->player() : nullptr)
            watch(player, &ZaveStemPlayer::changed, &ZaveAudioSliceEditorModel::refresh);
    }
    refresh();
}

// The proposal is left alone, so a library change in the middle of an edit does not lose the
// slice.
void ZaveAudioSliceEditorModel::refresh() {
    std::vector<KeyedListModel::Row> rows;
    if (const ZaveAudioItem* shown = item())
        for (const ZaveAudioRegion& r : shown->regions) {
            const QString id = common::uuids::upper(r.id);
            rows.push_back({id, {id, sliceRegionLabel(r)}});
        }
    m_regions->apply(std::move(rows));
    emit changed();
}

QString ZaveAudioSliceEditorModel::itemID() const {
    return m_itemID.isNull() ? QString() : common::uuids::upper(m_itemID);
}

void ZaveAudioSliceEditorModel::setItemID(const QString& id) {
    const QUuid next = QUuid::fromString(id);
    if (next == m_itemID)
        return;
    // Another item: a fresh editor.
    m_itemID = next;
    // These values repeat the member initialisers in the class, so change both together.
    m_proposal.reset();
    m_role = ZaveStemRole::custom;
    m_rhythmRole = QStringLiteral("snare");
    m_sheetOpen = false;
    refresh();
}

const ZaveAudioItem* ZaveAudioSliceEditorModel::item() const {
    if (!session() || m_itemID.isNull())
        return nullptr;
    for (const ZaveAudioItem& item : session()->audioLibrary().items)
        if (item.id == m_itemID)
            return &item;
    return nullptr;
}

QString ZaveAudioSliceEditorModel::itemTitle() const { return item() ? item()->title : QString(); }

// Zero when there is no item or it has no audio facts yet, which makes canChoose() false and lets
// propose() find nothing.
double ZaveAudioSliceEditorModel::duration() const {
    const ZaveAudioItem* shown = item();
    return shown && shown->info ? shown->info->length() : 0;
}

QVariant ZaveAudioSliceEditorModel::waveform() const {
    const ZaveAudioItem* shown = item();
    if (!shown)
        return {};
    const auto found = session()->waveforms().constFind(shown->assetID);
    return found == session()->waveforms().constEnd() ? QVariant() : QVariant::fromValue(*found);
}

QVariant ZaveAudioSliceEditorModel::selection() const {
    if (!m_proposal)
        return {};
    return QVariantMap{{QStringLiteral("start"), m_proposal->start}, {QStringLiteral("end"), m_proposal->end}};
}

QString ZaveAudioSliceEditorModel::name() const { return m_proposal ? m_proposal->name : QStringLiteral("Slice"); }

double ZaveAudioSliceEditorModel::start() const { return m_proposal ? m_proposal->start : 0; }

// With no slice, start and end span the whole recording.
double ZaveAudioSliceEditorModel::end() const { return m_proposal ? m_proposal->end : duration(); }

// One second either side of the slice, cut at the ends of the recording.
double ZaveAudioSliceEditorModel::contextStart() const { return m_proposal ? std::max(m_proposal->start - 1, 0.0) : 0; }

double ZaveAudioSliceEditorModel::contextDuration() const {
    if (!m_proposal)
        return 0;
    // A slice from 0.4 to 0.9 s in a 10 s recording has its context start cut to 0 and its end at
    // 1.9, so the length is 1.9 and not 2.5.
    return std::min(m_proposal->end + 1, duration()) - contextStart();
}

QVariant ZaveAudioSliceEditorModel::playHead() const {
    ZaveStemPlayer* player = session() && session()->stemPlayer() ? session()->stemPlayer()->player() : nullptr;
    // A slice is playing when the player's project id equals the slice's id; for anything else
    // that sounds, no play head is shown.
    if (!player || !m_proposal || player->projectID() != m_proposal->id)
        return {};
    return player->position();
}

QString ZaveAudioSliceEditorModel::playerStatus() const {
    return session() && session()->stemPlayer() ? session()->stemPlayer()->status() : QString();
}

QStringList ZaveAudioSliceEditorModel::roleTitles() const {
    QStringList titles;
    for (ZaveStemRole role : stemrole::allCases) {
        QString raw = common::json::rawValue(role);
        // Turns "vocals" into "Vocals". Indexing the first letter relies on every role having a
        // name that is not empty.
        raw[0] = raw[0].toUpper();
        titles << raw;
    }
    return titles;
}

int ZaveAudioSliceEditorModel::roleIndex() const {
    // Counts along allCases, the same order roleTitles() uses, so index and title agree. A role
    // added to the enum must be added there too.
    return int(std::find(stemrole::allCases.begin(), stemrole::allCases.end(), m_role) - stemrole::allCases.begin());
}

void ZaveAudioSliceEditorModel::setRoleIndex(int index) {
    // An index of -1, as a combo box gives with nothing selected, is ignored and the role stays.
    if (index < 0 || index >= int(stemrole::allCases.size()) || stemrole::allCases[size_t(index)] == m_role)
        return;
    m_role = stemrole::allCases[size_t(index)];
    emit changed();
}

QStringList ZaveAudioSliceEditorModel::rhythmRoles() const { return sliceRhythmRoles; }

void ZaveAudioSliceEditorModel::setRhythmRole(const QString& role) {
    if (role == m_rhythmRole || !sliceRhythmRoles.contains(role))
        return;
    m_rhythmRole = role;
    emit changed();
}

bool ZaveAudioSliceEditorModel::canChoose() const { return duration() >= shortestSlice; }

bool ZaveAudioSliceEditorModel::canKeep() const {
    const ZaveAudioItem* shown = item();
    if (!shown || !m_proposal)
        return false;
    // A slice already stored in the item may be kept again when the item is full; only a new id
    // needs a free place.
    const bool kept = std::any_of(shown->regions.begin(), shown->regions.end(),
                                  [&](const ZaveAudioRegion& r) { return r.id == m_proposal->id; });
    return kept || shown->regions.size() < ZaveAudioLibrary::maximumRegionsPerItem;
}

bool ZaveAudioSliceEditorModel::tooLongForRhythm() const {
    // Exactly 30 s is still accepted.
    return m_proposal && m_proposal->end - m_proposal->start > longestRhythmSlice;
}

bool ZaveAudioSliceEditorModel::canUseInRhythm() const {
    return session() && m_proposal && !tooLongForRhythm() && !session()->isPreparingKit()
           && !session()->recorder()->isBusy() && !session()->core().microphoneActive;
}

QString ZaveAudioSliceEditorModel::kitMessage() const {
    return session() ? session()->kitMessage().value_or(QString()) : QString();
}

void ZaveAudioSliceEditorModel::propose(double seconds) {
    if (!session())
        return;
    // The old slice stops sounding before another takes its place.
    stopPreview();
    const ZaveAudioItem* shown = item();
    std::optional<ZaveWaveform> cached;
    if (shown) {
        const auto found = session()->waveforms().constFind(shown->assetID);
        if (found != session()->waveforms().constEnd())
            cached = *found;
    }
    // With no slice to offer, the former proposal is dropped as well. A session without a cached
    // waveform still gets one, placed by the pointed time alone.
    m_proposal = ZaveAudioSlicing::propose(seconds, duration(), cached);
    if (m_proposal)
        m_sheetOpen = true;
    emit changed();
}

void ZaveAudioSliceEditorModel::openRegion(const QString& regionID) {
    const ZaveAudioItem* shown = item();
    if (!shown)
        return;
    const QUuid id = QUuid::fromString(regionID);
    for (const ZaveAudioRegion& r : shown->regions)
        if (r.id == id) {
            // This is a copy with the region's id: edits leave the stored region as it is, yet
            // canKeep() and playHead() still recognise the slice.
            m_proposal = r;
            m_role = r.role.value_or(ZaveStemRole::custom);
            m_sheetOpen = true;
            emit changed();
            return;
        }
}

void ZaveAudioSliceEditorModel::rename(const QString& name) {
    if (!m_proposal || m_proposal->name == name)
        return;
    m_proposal->name = name;
    emit changed();
}

void ZaveAudioSliceEditorModel::setStart(double seconds) {
    stopPreview();
    if (!m_proposal)
        return;
    // The start gives way to the end: with the end at 2.0, asking for 1.95 gives 1.9, and asking
    // for -3 gives 0.
    m_proposal->start = std::min(std::max(seconds, 0.0), m_proposal->end - shortestSlice);
    emit changed();
}

void ZaveAudioSliceEditorModel::setEnd(double seconds) {
    stopPreview();
    if (!m_proposal)
        return;
    // The end stays 0.1 s after the start and inside the recording: with a start of 1.0, asking
    // for 1.05 gives 1.1, and 12 in a 10 s recording gives 10.
    m_proposal->end = std::min(std::max(seconds, m_proposal->start + shortestSlice), duration());
    emit changed();
}

void ZaveAudioSliceEditorModel::play(bool inContext) {
    // Plays the working copy, so unsaved changes to its ends are heard.
    if (session() && m_proposal)
        session()->playAudioSlice(*m_proposal, m_itemID, inContext); // runs on without the editor
}

void ZaveAudioSliceEditorModel::stopPreview() {
    if (session())
        session()->stopAudioPreview();
}

void ZaveAudioSliceEditorModel::keep() {
    if (!session() || !m_proposal || !canKeep())
        return;
    ZaveAudioRegion kept = *m_proposal;
    // The role goes on a second copy, since the proposal itself does not follow setRoleIndex().
    // The sheet stays open for further edits.
    kept.role = m_role;
    session()->keepAudioSlice(kept, m_itemID);
}

void ZaveAudioSliceEditorModel::assignAndOpenProject() {
    if (!session() || !m_proposal)
        return;
    stopPreview();
    // Here the role is passed on its own, and the slice need not have been kept first.
    session()->assignAudioSlice(*m_proposal, m_itemID, m_role);
    closeSheet();
}

void ZaveAudioSliceEditorModel::useInRhythm() {
    // This test also covers the session and the proposal, which are used below without another
    // check.
    if (!canUseInRhythm())
        return;
    stopPreview();
    session()->useSliceInRhythm(*m_proposal, m_itemID, m_rhythmRole);
}

void ZaveAudioSliceEditorModel::closeSheet() {
    // The flag is cleared before the preview stops, so a refresh set off by the stop already sees
    // a closed sheet. The proposal survives, and sound is stopped even if the sheet was not open.
    const bool wasOpen = m_sheetOpen;
    m_sheetOpen = false;
    stopPreview();
    if (wasOpen)
        emit changed();
}
