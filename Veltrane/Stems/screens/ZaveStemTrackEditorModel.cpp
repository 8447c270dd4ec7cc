/*
 * Backs the editor of a single track within a stem project, found by a project id and a track id.
 * Lookups go from project to track to recording, and a miss at any step makes the getters fall
 * back to neutral values. Signals from the session, its core, recorder and player cause a refresh
 * that requests the waveform and emits changed(). Changes to a track go through edit(), where mix
 * edits keep the project's practice range and full edits clear it.
 */
#include "Veltrane/Stems/screens/ZaveStemTrackEditorModel.h"

#include "Common/Json.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveStemPlayer.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QVariantMap>

#include <algorithm>

ZaveStemTrackEditorModel::ZaveStemTrackEditorModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveStemTrackEditorModel::follow(ZaveSession* s) {
    if (s) {
        for (auto signal : {&ZaveSession::audioLibraryChanged, &ZaveSession::waveformsChanged,
                            &ZaveSession::pendingAudioPlaybackChanged,
                            &ZaveSession::enginesChanged})
            connect(s, signal, this, &ZaveStemTrackEditorModel::refresh);
        coreslice::follow(this, s, coreslice::playingParts, [this] { refresh(); });
        watch(s->recorder(), &SessionRecorder::changed, &ZaveStemTrackEditorModel::refresh);
        if (ZaveStemPlayer* player = s->stemPlayer() ? s->stemPlayer()->player() : nullptr)
            watch(player, &ZaveStemPlayer::changed, &ZaveStemTrackEditorModel::refresh);
    }
    refresh();
}

void ZaveStemTrackEditorModel::refresh() {
    // usable() proves that the session, the track, its recording and the recording's info exist,
    // so the next call needs no tests of its own.
    if (usable())
        session()->loadWaveform(item()->assetID); // runs on without the card
    emit changed();
}

QString ZaveStemTrackEditorModel::projectID() const {
    return m_projectID.isNull() ? QString() : common::uuids::upper(m_projectID);
}

void ZaveStemTrackEditorModel::setProjectID(const QString& id) {
    const QUuid next = QUuid::fromString(id);
    if (next == m_projectID)
        return;
    m_projectID = next;
    refresh();
}

QString ZaveStemTrackEditorModel::trackID() const {
    return m_trackID.isNull() ? QString() : common::uuids::upper(m_trackID);
}

// The two ids arrive separately, and each one refreshes. Between them the track may not be found,
// and the getters then give their defaults.
void ZaveStemTrackEditorModel::setTrackID(const QString& id) {
    const QUuid next = QUuid::fromString(id);
    if (next == m_trackID)
        return;
    m_trackID = next;
    refresh();
}

const ZaveStemProject* ZaveStemTrackEditorModel::project() const {
    if (!session() || m_projectID.isNull())
        return nullptr;
    for (const ZaveStemProject& p : session()->audioLibrary().projects)
        if (p.id == m_projectID)
            return &p;
    return nullptr;
}

// Points into the session's library, like project(), so a setter takes the values it needs before
// it edits.
const ZaveStemTrack* ZaveStemTrackEditorModel::track() const {
    const ZaveStemProject* p = project();
    if (!p)
        return nullptr;
    for (const ZaveStemTrack& t : p->tracks)
        if (t.id == m_trackID)
            return &t;
    return nullptr;
}

// Removed recordings count: a soft-removed one still plays in the projects that use it.
const ZaveAudioItem* ZaveStemTrackEditorModel::item() const {
    // A track is found only through a session, so the loop below can use session() without a test.
    const ZaveStemTrack* t = track();
    if (!t)
        return nullptr;
    for (const ZaveAudioItem& i : session()->audioLibrary().items)
        if (i.id == t->audioID)
            return &i;
    return nullptr;
}

// Looks the track up again by id in the project handed to the change, instead of using the pointer
// from track(). If the track isn't there, the project is left as it is.
void ZaveStemTrackEditorModel::edit(bool mixOnly, const std::function<void(ZaveStemTrack&)>& change) {
    if (!session() || m_projectID.isNull())
        return;
    // A copy keeps the edit on the same track even if m_trackID changes while it runs.
    const QUuid trackID = m_trackID;
    session()->editAudioProject(m_projectID, mixOnly, [&](ZaveStemProject& p) {
        const auto t = std::find_if(p.tracks.begin(), p.tracks.end(), [&](const ZaveStemTrack& x) { return x.id == trackID; });
        if (t == p.tracks.end())
            return;
        change(*t);
        // Mute, solo and level leave the practice range in place; name, role, source span and
        // offset reset it.
        if (!mixOnly)
            p.region.reset();
    });
}

QString ZaveStemTrackEditorModel::role() const {
    return track() ? common::json::rawValue(track()->role) : QString();
}

QString ZaveStemTrackEditorModel::name() const { return track() ? track()->name : QString(); }

bool ZaveStemTrackEditorModel::auditioning() const {
    return session() && session()->isAudioTrackAuditioning(m_projectID, m_trackID);
}

QString ZaveStemTrackEditorModel::auditionValue() const {
    if (!auditioning())
        return QStringLiteral("Stopped");
    // The session reports a pending playback until the sound starts, so an audition under way
    // reads "Preparing" first.
    return session()->pendingAudioPlayback() ? QStringLiteral("Preparing") : QStringLiteral("Playing");
}

bool ZaveStemTrackEditorModel::canAudition() const {
    // Stays true during an audition, even with the recorder busy, because the same control stops
    // it.
    if (auditioning())
        return true;
    return usable() && !session()->recorder()->isBusy() && !session()->core().microphoneActive;
}

bool ZaveStemTrackEditorModel::muted() const { return track() && track()->muted; }

bool ZaveStemTrackEditorModel::soloed() const { return track() && track()->soloed; }

double ZaveStemTrackEditorModel::level() const { return track() ? track()->level : 0; }

bool ZaveStemTrackEditorModel::usable() const { return item() && item()->info; }

QStringList ZaveStemTrackEditorModel::roleChoices() const {
    QStringList out;
    for (ZaveStemRole r : stemrole::allCases) {
        const QString raw = common::json::rawValue(r);
        out << raw.left(1).toUpper() + raw.mid(1);
    }
    return out;
}

// There is no placeholder entry here: the third role has index 2, and -1 means no track.
int ZaveStemTrackEditorModel::roleIndex() const {
    if (!track())
        return -1;
    const auto at = std::find(stemrole::allCases.begin(), stemrole::allCases.end(), track()->role);
    return int(at - stemrole::allCases.begin());
}

double ZaveStemTrackEditorModel::sourceStart() const { return track() ? track()->sourceStart : 0; }

double ZaveStemTrackEditorModel::sourceEnd() const { return track() ? track()->sourceEnd : 0; }

double ZaveStemTrackEditorModel::offset() const { return track() ? track()->offset : 0; }

// Zero when the recording or its info is missing.
double ZaveStemTrackEditorModel::itemDuration() const { return usable() ? item()->info->length() : 0; }

double ZaveStemTrackEditorModel::projectDuration() const {
    return project() ? project()->duration(session()->audioLibrary().items) : 0;
}

QVariant ZaveStemTrackEditorModel::waveform() const {
    if (!usable())
        return {};
    const auto found = session()->waveforms().constFind(item()->assetID);
    return found == session()->waveforms().constEnd() ? QVariant() : QVariant::fromValue(*found);
}

QVariant ZaveStemTrackEditorModel::selection() const {
    const ZaveStemProject* p = project();
    // With no stored practice range there is no selection at all, whereas the project editor
    // reports the whole project.
    if (!p || !p->region)
        return {};
    return QVariantMap{{QStringLiteral("start"), p->region->start}, {QStringLiteral("end"), p->region->end}};
}

QVariant ZaveStemTrackEditorModel::playHead() const {
    const ZaveStemPlayer* player = session() && session()->stemPlayer() ? session()->stemPlayer()->player() : nullptr;
    if (!player || player->projectID() != m_projectID)
        return {};
    return player->position();
}

// Works as a toggle. Passing the track id asks for this track; the project editor passes no id to
// play the project.
void ZaveStemTrackEditorModel::audition() {
    if (!session())
        return;
    if (auditioning()) {
        session()->stopAudioPreview();
        return;
    }
    session()->playAudioProject(m_projectID, m_trackID); // runs on without the card
}

void ZaveStemTrackEditorModel::toggleMute() {
    // Flips the value found inside the edit, not one read earlier, so it works from the project's
    // current state.
    edit(true, [](ZaveStemTrack& t) { t.muted = !t.muted; });
}

void ZaveStemTrackEditorModel::toggleSolo() {
    edit(true, [](ZaveStemTrack& t) { t.soloed = !t.soloed; });
}

void ZaveStemTrackEditorModel::setLevel(double level) {
    edit(true, [&](ZaveStemTrack& t) { t.level = level; });
}

void ZaveStemTrackEditorModel::rename(const QString& name) {
    edit(false, [&](ZaveStemTrack& t) { t.name = name; });
}

void ZaveStemTrackEditorModel::chooseRole(int index) {
    // An index outside the list makes no edit, so the practice range stays too.
    if (index < 0 || index >= int(stemrole::allCases.size()))
        return;
    edit(false, [&](ZaveStemTrack& t) { t.role = stemrole::allCases[size_t(index)]; });
}

void ZaveStemTrackEditorModel::setSourceStart(double seconds) {
    const ZaveStemTrack* t = track();
    if (!t)
        return;
    // The inner limit is held at 0 or above, for an end that lies closer to 0 than shortestSpan.
    // With an end at 5, a request of -1 gives 0 and 7 gives 5 less shortestSpan.
    const double start = std::min(std::max(t->sourceEnd - shortestSpan, 0.0), std::max(seconds, 0.0));
    edit(false, [&](ZaveStemTrack& x) { x.sourceStart = start; });
}

void ZaveStemTrackEditorModel::setSourceEnd(double seconds) {
    const ZaveStemTrack* t = track();
    if (!t)
        return;
    // The recording's length is applied last. With a start at 2 in a recording of 10 seconds, a
    // request of 12 gives 10 and 1 gives 2 plus shortestSpan.
    const double end = std::min(std::max(t->sourceStart + shortestSpan, seconds), itemDuration());
    edit(false, [&](ZaveStemTrack& x) { x.sourceEnd = end; });
}

void ZaveStemTrackEditorModel::setOffset(double seconds) {
    // Confines the offset to 0 through longestOffset, so a request of -3 becomes 0.
    const double offset = std::min(std::max(seconds, 0.0), longestOffset);
    edit(false, [&](ZaveStemTrack& x) { x.offset = offset; });
}

// Calls the session directly because edit() hands over one track, while this changes the list that
// holds it. The recording stays in the library.
void ZaveStemTrackEditorModel::detach() {
    if (!session() || m_projectID.isNull())
        return;
    const QUuid trackID = m_trackID;
    session()->editAudioProject(m_projectID, false, [&](ZaveStemProject& p) {
        // remove_if keeps the remaining tracks in their order.
        p.tracks.erase(std::remove_if(p.tracks.begin(), p.tracks.end(), [&](const ZaveStemTrack& t) { return t.id == trackID; }),
                       p.tracks.end());
        // Clears the practice range, as edit() does for each full edit.
        p.region.reset();
    });
}
