/*
 * Shows one practice run, chosen by id, and passes its edits to the session. The run is looked up
 * in the session's journal at each read, so getters need no cached copy and fall back to empty,
 * false or zero when it is not found. Edits go out through editRun() or a session call, and the
 * session's signals come back through refresh(), which notifies QML and starts or ends the
 * one-second readout. The model itself keeps only view state, such as the chosen recording and a
 * take waiting to be attached.
 */
#include "Veltrane/Practice/screens/ZavePracticeRunModel.h"

#include "Common/Clock.h"

#include "Veltrane/Audio/AudioEngineReadout.h"
#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <utility>

namespace {

// Help for runs that match no catalogue idea; helpDetail() uses the idea's own guide text
// otherwise.
const QString sessionHelp = QStringLiteral(
    "Start keeps track of your practice time. Start + music plays your backing as well. Pause, write what you "
    "heard, and Save or Finish when you're ready. Takes and Next practice open whenever you need to capture a "
    "recording or keep a task.");

QUuid runKey(const QString& text) { return QUuid::fromString(text); }

QString keyText(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

} // namespace

ZavePracticeRunModel::ZavePracticeRunModel(QObject* parent) : SessionViewModel(parent) {}

// Only the readout redraws each second, and only while this run's timer runs.
QCoro::Task<> ZavePracticeRunModel::tickReadout(QPointer<ZavePracticeRunModel> self, quint64 request) {
    for (;;) {
        co_await common::Clock::shared().sleep(std::chrono::seconds(1));
        // Both tests come after the sleep, since the model may have been destroyed or the timer
        // paused meanwhile. Comparing numbers also ends a stale loop after a quick restart: if a
        // start took request 5, the pause makes it 6 and the next start 7, so loop 5 wakes, sees 7
        // and returns, leaving one loop ticking.
        if (!self || self->m_readoutRequest != request)
            co_return;
        emit self->readoutChanged();
    }
}

// The null id means no run and reads as an empty string, not as a row of zeros.
QString ZavePracticeRunModel::runID() const { return m_runID.isNull() ? QString() : keyText(m_runID); }

void ZavePracticeRunModel::setRunID(const QString& id) {
    // Empty or malformed text parses to the null id, so setting an empty string detaches the model
    // from its run.
    const QUuid parsed = runKey(id);
    if (parsed == m_runID)
        return;
    m_runID = parsed;
    // The recording picked for the previous run must not be attached to the new one. It is cleared
    // before the signal so that handlers already see no choice.
    m_recordingID.reset();
    emit runIDChanged();
    // Also brings the ticker in line with the new run, which may be paused where the last one was
    // running.
    refresh();
}

void ZavePracticeRunModel::follow(ZaveSession* s) {
    if (s) {
        // The braced list needs a single element type, so a signal added here must have the same
        // signature as the others; one with different parameters needs its own connect.
        for (auto signal : {&ZaveSession::practiceJournalChanged, &ZaveSession::runningPracticeIDChanged,
                            &ZaveSession::practiceMessageChanged, &ZaveSession::recordingsChanged,
                            &ZaveSession::savedSetupsChanged, &ZaveSession::chartLibraryChanged,
                            &ZaveSession::assetsChanged, &ZaveSession::practiceTasksChanged,
                            &ZaveSession::routinesChanged, &ZaveSession::enginesChanged,
                            &ZaveSession::compositionChanged, &ZaveSession::didLoadChanged,
                            &ZaveSession::storageStateChanged})
            connect(s, signal, this, &ZavePracticeRunModel::refresh);
        coreslice::follow(this, s, coreslice::playingParts, [this] { refresh(); });
        // Attaching is tried both here and when the recorder moves, because the finished recording
        // may reach the list after the recorder has become idle. Qt calls the slots in the order
        // they were connected, so refresh() runs first for this signal.
        connect(s, &ZaveSession::recordingsChanged, this, &ZavePracticeRunModel::attachRecordedTake);
        watch(s->recorder(), &SessionRecorder::changed, &ZavePracticeRunModel::recorderMoved);
    }
    refresh();
}

void ZavePracticeRunModel::setRecordsTakes(bool records) {
    if (records == m_recordsTakes)
        return;
    // Switching this off does not drop a capture already noted in m_recordedTake; the flag is read
    // only while the recorder is busy.
    m_recordsTakes = records;
    emit changed();
}

void ZavePracticeRunModel::recorderMoved() {
    SessionRecorder* recorder = session() ? session()->recorder() : nullptr;
    if (!recorder)
        return;
    // While the recorder is busy the capture id is only noted, and the take is attached once it is
    // idle. With m_recordsTakes off nothing is noted, so that recording does not become a take of
    // this run.
    if (recorder->isBusy()) {
        if (const auto capture = recorder->currentCaptureID(); capture && m_recordsTakes)
            m_recordedTake = capture;
        return;
    }
    attachRecordedTake();
}

void ZavePracticeRunModel::attachRecordedTake() {
    // Once the recorder is done with the take: the save that stores the recording is over.
    SessionRecorder* recorder = session() ? session()->recorder() : nullptr;
    if (!m_recordedTake || !recorder || recorder->isBusy())
        return;
    const auto& recordings = session()->recordings();
    // Not in the list yet: m_recordedTake is kept, so the next signal from the recorder or the
    // recordings tries again.
    if (std::none_of(recordings.begin(), recordings.end(), [&](const ZaveRecording& r) { return r.id == *m_recordedTake; }))
        return;
    // Cleared before the session is called, because that call may emit signals that lead back into
    // this method, and a note still set would attach the same recording twice. When no run is
    // shown the note is simply dropped.
    const QUuid take = *std::exchange(m_recordedTake, std::nullopt);
    if (!m_runID.isNull())
        session()->markPracticeTake(m_runID, take);
}

void ZavePracticeRunModel::refresh() {
    // Acts only when the running state flips; a refresh for another reason must not start a second
    // loop.
    if (running() != m_readoutTicks) {
        m_readoutTicks = running();
        // Raised on a stop as well as on a start, since the new number is what makes the old loop
        // end.
        const quint64 request = ++m_readoutRequest;
        if (m_readoutTicks)
            tickReadout(QPointer<ZavePracticeRunModel>(this), request);
    }
    emit changed();
    // The readout has its own signal so that the ticker can redraw it alone; a full refresh
    // therefore has to emit both.
    emit readoutChanged();
    const std::array<bool, 4> sections{showsDronePads(), showsKeyboard(), showsMinorScaleLab(), showsChordLens()};
    // std::exchange stores the new flags and returns the old ones, so sectionsChanged goes out
    // only when a section appears or disappears, not at every refresh. A new section flag must
    // join this array to be noticed.
    if (sections != std::exchange(m_sections, sections))
        emit sectionsChanged();
}

// Returns a copy, so changing the result does not touch the journal; use editRun() for that. A
// result that holds a value also proves that session() is not null, which many callers rely on
// without testing again.
std::optional<ZavePracticeRun> ZavePracticeRunModel::run() const {
    if (!session() || m_runID.isNull())
        return std::nullopt;
    for (const ZavePracticeRun& r : session()->practiceJournal().sessions)
        if (r.id == m_runID)
            return r;
    return std::nullopt;
}

// Callers pass lambdas that capture their arguments by reference, so the change is valid only
// during this call and must not be stored for later.
void ZavePracticeRunModel::editRun(const std::function<void(ZavePracticeRun&)>& change) {
    if (session() && !m_runID.isNull())
        session()->editPracticeRun(m_runID, change);
}

// The guide's idea wins over the one stored on the run; the run's own id serves only when the
// session gives no guide.
std::optional<QString> ZavePracticeRunModel::resolvedIdea() const {
    const auto r = run();
    if (!r)
        return std::nullopt;
    if (const auto guide = session()->practiceGuide(*r))
        return guide->ideaID;
    return r->ideaID;
}

std::optional<ZavePracticeGuide> ZavePracticeRunModel::shownGuide() const {
    const auto r = run();
    if (!r)
        return std::nullopt;
    // A stored study comes first. Without one, a mode idea gets a guide built from the current
    // harmony, so its text follows changes of harmony until a study is stored. Other runs use the
    // session's guide.
    if (r->modeStudy)
        return r->modeStudy->guide();
    if (isModeStudy())
        return ZavePracticeModeStudy::initial(resolvedIdea(), session()->composition().harmony).guide();
    return session()->practiceGuide(*r);
}

namespace {

// Looks at the guide stored on the run, not at the one the session would supply. If that guide's
// idea is not in the catalogue the result is empty, with no second try through run.ideaID.
std::optional<ZavePracticeIdea> presetIdea(const ZavePracticeRun& run) {
    const std::optional<QString> id = run.guide ? std::optional<QString>(run.guide->ideaID) : run.ideaID;
    return id ? ZavePracticeIdea::inCatalog(*id) : std::nullopt;
}

} // namespace

bool ZavePracticeRunModel::exists() const { return run().has_value(); }
QString ZavePracticeRunModel::title() const { const auto r = run(); return r ? r->title : QString(); }
QString ZavePracticeRunModel::goal() const { const auto r = run(); return r ? r->goal : QString(); }
QString ZavePracticeRunModel::notes() const { const auto r = run(); return r ? r->notes : QString(); }
QString ZavePracticeRunModel::displayTitle() const { const auto r = run(); return r ? r->displayTitle() : QString(); }

QString ZavePracticeRunModel::helpTitle() const {
    const auto r = run();
    const auto idea = r ? presetIdea(*r) : std::nullopt;
    return idea ? idea->title : QStringLiteral("Practice session");
}

QString ZavePracticeRunModel::helpDetail() const {
    const auto r = run();
    const auto idea = r ? presetIdea(*r) : std::nullopt;
    return idea ? idea->guide().help() : sessionHelp;
}

QString ZavePracticeRunModel::originText() const {
    const auto r = run();
    if (!r)
        return {};
    if (const auto idea = presetIdea(*r))
        return QStringLiteral("Preset: ") + idea->title;
    // A source label equal to the title is left out, as the same words would appear twice.
    if (r->sourceLabel && *r->sourceLabel != r->displayTitle())
        return *r->sourceLabel;
    return {};
}

bool ZavePracticeRunModel::originIsPreset() const {
    const auto r = run();
    return r && presetIdea(*r).has_value();
}

QString ZavePracticeRunModel::readout() const {
    if (!session() || m_runID.isNull())
        return ZaveDuration::label(0);
    return ZaveDuration::label(session()->practiceElapsed(m_runID));
}

QString ZavePracticeRunModel::stateText() const {
    const auto r = run();
    if (!r)
        return {};
    // The order decides the text: a finished run reads "Finished" whatever its timer flags say.
    // timerWasRunning is looked at only when the session is not timing this run, so a set flag
    // then marks a timer that was cut off and reads "Recovered · paused".
    if (r->finishedAt)
        return QStringLiteral("Finished");
    if (running())
        return QStringLiteral("Practicing");
    if (r->timerWasRunning)
        return QStringLiteral("Recovered · paused");
    return QStringLiteral("Paused");
}

QString ZavePracticeRunModel::targetText() const {
    const auto r = run();
    if (!r || !r->plannedMinutes)
        return {};
    return QStringLiteral("Target · ") + QString::number(*r->plannedMinutes) + QStringLiteral(" min");
}

bool ZavePracticeRunModel::running() const {
    // Asked of the session and not of the stored run, so another run's timer leaves this false.
    return session() && !m_runID.isNull() && session()->runningPracticeID() == m_runID;
}

bool ZavePracticeRunModel::finished() const {
    const auto r = run();
    return r && r->finishedAt.has_value();
}

QString ZavePracticeRunModel::toggleText() const {
    if (running())
        return QStringLiteral("Pause");
    const auto r = run();
    // Time already counted makes the difference: 0 seconds reads "Start", anything above it
    // "Resume".
    return r && r->elapsedSeconds > 0 ? QStringLiteral("Resume") : QStringLiteral("Start");
}

bool ZavePracticeRunModel::soundFree() const {
    return session() && !session()->core().microphoneActive && !session()->recorder()->isBusy();
}

// Finishing waits only for the recorder; an active microphone, which blocks soundFree(), does not
// matter here.
bool ZavePracticeRunModel::canFinish() const { return session() && !session()->recorder()->isBusy(); }

bool ZavePracticeRunModel::hasGuide() const { return shownGuide().has_value(); }
QString ZavePracticeRunModel::guideTag() const { const auto g = shownGuide(); return g ? g->tag : QString(); }
QString ZavePracticeRunModel::guideBody() const { const auto g = shownGuide(); return g ? g->body : QString(); }
QString ZavePracticeRunModel::guideQuestion() const { const auto g = shownGuide(); return g ? g->question : QString(); }

QStringList ZavePracticeRunModel::guideSteps() const {
    QStringList steps;
    if (const auto g = shownGuide())
        for (const QString& step : g->steps)
            steps.append(step);
    return steps;
}

bool ZavePracticeRunModel::isModeStudy() const {
    const auto r = run();
    if (!r)
        return false;
    // Either a stored study or an idea that supports one is enough, so the mode controls can show
    // before any study has been saved.
    return r->modeStudy.has_value() || practicemode::supports(resolvedIdea());
}

bool ZavePracticeRunModel::showsDronePads() const {
    const auto r = run();
    // A mode study rules the pads out first, even when its idea leads to harmony. Of the rest, the
    // free run and catalogue ideas that jump to the harmony page get them.
    if (!r || isModeStudy())
        return false;
    if (r->ideaID == QStringLiteral("free"))
        return true;
    const auto idea = presetIdea(*r);
    return idea && idea->jump == VTDestination::harmony;
}

bool ZavePracticeRunModel::showsKeyboard() const {
    const auto r = run();
    return r && r->ideaID == QStringLiteral("free");
}

bool ZavePracticeRunModel::showsMinorScaleLab() const {
    // Tests the guide as shown, so the section and the guide text above it follow the same idea.
    const auto g = shownGuide();
    return g && g->ideaID == QStringLiteral("advanced-modes");
}

bool ZavePracticeRunModel::showsChordLens() const {
    const auto g = shownGuide();
    return g && g->ideaID == QStringLiteral("see-chord-everywhere");
}

QString ZavePracticeRunModel::resolvedIdeaID() const { return resolvedIdea().value_or(QString()); }

QString ZavePracticeRunModel::audioStatus() const {
    if (!session())
        return {};
    const AudioEngineReadout* engine = session()->engineState();
    return engine ? engine->statusLabel() : QString();
}

QVariantList ZavePracticeRunModel::takes() const {
    QVariantList rows;
    const auto r = run();
    if (!r)
        return rows;
    const auto playing = session()->recordingPlayer()->playingID();
    for (size_t i = 0; i < r->takes.size(); ++i) {
        const ZavePracticeTake& take = r->takes[i];
        QVariantMap row;
        row[QStringLiteral("takeID")] = keyText(take.id);
        // Numbers follow the position in the run and start at 1: the first take, i = 0, begins
        // with "1 · ". A take without a recording is called a marker.
        row[QStringLiteral("caption")] = QString::number(qulonglong(i + 1)) + QStringLiteral(" · ") +
                                         ZaveDuration::label(take.elapsedSeconds) + QStringLiteral(" · ") +
                                         (take.recordingID ? QStringLiteral("recording") : QStringLiteral("marker"));
        row[QStringLiteral("note")] = take.note;
        // Three states for QML: "none" for a marker, "available" for a recording that can be
        // played, and "removed" for one that is marked removed or no longer in the list.
        QString state = QStringLiteral("none");
        QString playText;
        if (take.recordingID) {
            const auto& recordings = session()->recordings();
            const auto found = std::find_if(recordings.begin(), recordings.end(), [&](const ZaveRecording& rec) {
                return rec.id == *take.recordingID && !rec.removedAt;
            });
            if (found == recordings.end()) {
                state = QStringLiteral("removed");
            } else {
                state = QStringLiteral("available");
                // recordingID is known to be set here, so an idle player cannot match and be
                // offered "Stop".
                playText = (playing == take.recordingID ? QStringLiteral("Stop") : QStringLiteral("Play")) +
                           QStringLiteral(" · ") + found->displayTitle();
            }
        }
        row[QStringLiteral("recording")] = state;
        row[QStringLiteral("playText")] = playText;
        rows.append(row);
    }
    return rows;
}

int ZavePracticeRunModel::takeCount() const { const auto r = run(); return r ? int(r->takes.size()) : 0; }
// The limit is 1000 takes: with 999 one more is allowed, with 1000 none.
bool ZavePracticeRunModel::canAddTake() const { return exists() && takeCount() <= 999; }

// Must filter and order exactly as recordingChoices() does, because the picker's index is a
// position in this list plus one. A change to one of them needs the same change in the other.
std::vector<QUuid> ZavePracticeRunModel::recordingIDs() const {
    std::vector<QUuid> ids;
    if (session())
        for (const ZaveRecording& rec : session()->recordings())
            if (!rec.removedAt)
                ids.push_back(rec.id);
    return ids;
}

QStringList ZavePracticeRunModel::recordingChoices() const {
    QStringList choices{QStringLiteral("Choose a recording")};
    if (session())
        for (const ZaveRecording& rec : session()->recordings())
            if (!rec.removedAt)
                choices.append(rec.displayTitle() + QStringLiteral(" · ") + ZaveDuration::label(rec.duration));
    return choices;
}

int ZavePracticeRunModel::recordingIndex() const {
    if (!m_recordingID)
        return 0;
    const auto ids = recordingIDs();
    const auto it = std::find(ids.begin(), ids.end(), *m_recordingID);
    // Entry 0 is the "Choose a recording" line, so the first recording is 1. A choice that has
    // left the list shows as 0.
    return it == ids.end() ? 0 : int(it - ids.begin()) + 1;
}

QVariantList ZavePracticeRunModel::tasks() const {
    QVariantList rows;
    const auto r = run();
    if (!r)
        return rows;
    for (const ZavePracticeNextTask& task : r->nextTasks) {
        QVariantMap row;
        row[QStringLiteral("taskID")] = keyText(task.id);
        row[QStringLiteral("text")] = task.text;
        row[QStringLiteral("kept")] = task.keptAt.has_value();
        // A blank task cannot be kept, nor can one that has been kept already.
        row[QStringLiteral("canKeep")] = !task.keptAt && !task.text.trimmed().isEmpty();
        rows.append(row);
    }
    return rows;
}

int ZavePracticeRunModel::taskCount() const { const auto r = run(); return r ? int(r->nextTasks.size()) : 0; }
// The same limit as for takes: the last task that can be added is the 1000th.
bool ZavePracticeRunModel::canAddTask() const { return exists() && taskCount() <= 999; }

bool ZavePracticeRunModel::sourceTaskShown() const {
    const auto r = run();
    if (!r || !r->sourceTaskID)
        return false;
    const auto& items = session()->practiceTasks();
    // The run may still name a task that has left the list, so the id alone is not enough to show
    // it.
    return std::any_of(items.begin(), items.end(), [&](const ZavePracticeTask& t) { return t.id == *r->sourceTaskID; });
}

bool ZavePracticeRunModel::sourceTaskDone() const {
    const auto r = run();
    if (!r || !r->sourceTaskID)
        return false;
    for (const ZavePracticeTask& t : session()->practiceTasks())
        if (t.id == *r->sourceTaskID)
            return t.isDone;
    return false;
}

// The order of this list defines the chart picker's indexes for chartChoices(), chartIndex() and
// chooseChart().
std::vector<QUuid> ZavePracticeRunModel::chartIDs() const {
    std::vector<QUuid> ids;
    if (session())
        for (const ZaveChart& chart : session()->chartLibrary().visibleCharts())
            ids.push_back(chart.assetID);
    return ids;
}

QStringList ZavePracticeRunModel::chartChoices() const {
    QStringList choices{QStringLiteral("No chart")};
    if (!session())
        return choices;
    const auto& assets = session()->assets();
    for (const QUuid& id : chartIDs()) {
        const auto asset = std::find_if(assets.begin(), assets.end(), [&](const ZaveAsset& a) { return a.id == id; });
        // A chart whose asset is not found still gets an entry, named "PDF"; skipping it would
        // shift the later entries away from their ids.
        choices.append(asset == assets.end() ? QStringLiteral("PDF") : asset->displayName);
    }
    const auto r = run();
    const auto ids = chartIDs();
    // A linked chart that is no longer visible gets an extra last entry, so the picker does not
    // claim that there is no chart.
    if (r && r->chartID && std::find(ids.begin(), ids.end(), *r->chartID) == ids.end())
        choices.append(QStringLiteral("Chart unavailable"));
    return choices;
}

int ZavePracticeRunModel::chartIndex() const {
    const auto r = run();
    if (!r || !r->chartID)
        return 0;
    const auto ids = chartIDs();
    const auto it = std::find(ids.begin(), ids.end(), *r->chartID);
    // With three visible charts, 0 is "No chart", 1 to 3 are the charts, and 4 is the extra entry
    // for a link that cannot be found.
    return it == ids.end() ? int(ids.size()) + 1 : int(it - ids.begin()) + 1;
}

bool ZavePracticeRunModel::chartLinked() const {
    const auto r = run();
    return r && r->chartID.has_value();
}

bool ZavePracticeRunModel::canResumeChart() const {
    const auto r = run();
    if (!r || !r->chartID)
        return false;
    const auto ids = chartIDs();
    return std::find(ids.begin(), ids.end(), *r->chartID) != ids.end();
}

QStringList ZavePracticeRunModel::setupChoices() const {
    QStringList choices{QStringLiteral("Current zave settings")};
    if (!session())
        return choices;
    for (const ZaveSavedSetup& setup : session()->savedSetups())
        choices.append(setup.title);
    // Added last so that the saved setups keep their indexes; setupIndex() points at this entry
    // when the linked setup is missing.
    if (setupLinked() && !canRestoreSetup())
        choices.append(QStringLiteral("Setup unavailable"));
    return choices;
}

int ZavePracticeRunModel::setupIndex() const {
    const auto r = run();
    if (!r || !r->setupID)
        return 0;
    const auto& setups = session()->savedSetups();
    const auto it = std::find_if(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.id == *r->setupID; });
    // With two saved setups, a linked one gives 1 or 2 and a missing one gives 3, the place of
    // "Setup unavailable".
    return it == setups.end() ? int(setups.size()) + 1 : int(it - setups.begin()) + 1;
}

bool ZavePracticeRunModel::setupLinked() const {
    const auto r = run();
    return r && r->setupID.has_value();
}

bool ZavePracticeRunModel::canRestoreSetup() const {
    const auto r = run();
    if (!r || !r->setupID)
        return false;
    const auto& setups = session()->savedSetups();
    return std::any_of(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.id == *r->setupID; });
}

QString ZavePracticeRunModel::message() const {
    return session() ? session()->practiceMessage().value_or(QString()) : QString();
}

bool ZavePracticeRunModel::nextStepShown() const {
    const auto r = run();
    return r && r->sourceRoutineID.has_value();
}

bool ZavePracticeRunModel::nextStepEnabled() const {
    // nextStepShown() must stay first: it is true only when the run was found, which guarantees a
    // session for the calls after it.
    return nextStepShown() && session()->nextRoutineStep(m_runID).has_value() && !session()->recorder()->isBusy();
}

// ---- actions ----

void ZavePracticeRunModel::appeared() {
    if (session() && !m_runID.isNull())
        session()->capturePracticeGuide(m_runID);
}

void ZavePracticeRunModel::setTitle(const QString& text) {
    editRun([&](ZavePracticeRun& r) { r.title = text; });
}

void ZavePracticeRunModel::setGoal(const QString& text) {
    editRun([&](ZavePracticeRun& r) { r.goal = text; });
}

void ZavePracticeRunModel::setNotes(const QString& text) {
    editRun([&](ZavePracticeRun& r) { r.notes = text; });
}

void ZavePracticeRunModel::toggleTimer() {
    if (!session())
        return;
    // The pause call takes no run id, so running() has to confirm first that the active timer
    // belongs to this run. Otherwise the button would pause another run.
    if (running())
        session()->pausePracticeTimer();
    else
        session()->startPracticeTimer(m_runID, false);
}

void ZavePracticeRunModel::startWithMusic() {
    // soundFree() is tested again here because the microphone or recorder may have become busy
    // since the button was last drawn. The true asks for the backing as well, where toggleTimer()
    // passes false.
    if (session() && soundFree())
        session()->startPracticeTimer(m_runID, true);
}

void ZavePracticeRunModel::stopMusic() {
    if (session())
        session()->stop();
}

void ZavePracticeRunModel::goToRhythm() {
    if (!session())
        return;
    session()->setPresentedTool(std::nullopt);
    session()->navigate(VTDestination::rhythm);
}

void ZavePracticeRunModel::goToHarmony() {
    if (!session())
        return;
    session()->setPresentedTool(std::nullopt);
    session()->navigate(VTDestination::harmony);
}

void ZavePracticeRunModel::openAudio() {
    if (!session())
        return;
    session()->setShowsStudentPanel(false);
    session()->presentTool(ZaveTool::audioWorkspace);
}

void ZavePracticeRunModel::markTake() {
    if (session() && canAddTake())
        session()->markPracticeTake(m_runID, std::nullopt);
}

void ZavePracticeRunModel::setTakeNote(const QString& takeID, const QString& text) {
    const QUuid id = runKey(takeID);
    // Matching is by id, so an unknown or malformed takeID changes no note.
    editRun([&](ZavePracticeRun& r) {
        for (ZavePracticeTake& take : r.takes)
            if (take.id == id)
                take.note = text;
    });
}

void ZavePracticeRunModel::playTake(const QString& takeID) {
    const auto r = run();
    if (!r)
        return;
    const QUuid id = runKey(takeID);
    // A marker has no recording, so playing it does nothing.
    for (const ZavePracticeTake& take : r->takes)
        if (take.id == id && take.recordingID)
            session()->playRecording(*take.recordingID);
}

void ZavePracticeRunModel::chooseRecording(int index) {
    const auto ids = recordingIDs();
    // Entry 0 and any index out of range clear the choice; index 1 takes ids[0].
    if (index <= 0 || index > int(ids.size()))
        m_recordingID.reset();
    else
        m_recordingID = ids[size_t(index - 1)];
    // The choice is state of this model and not of the session, so no session signal would
    // announce it.
    emit changed();
}

void ZavePracticeRunModel::attachRecording() {
    if (session() && m_recordingID && canAddTake())
        session()->markPracticeTake(m_runID, m_recordingID);
}

void ZavePracticeRunModel::addTask() {
    if (!canAddTask())
        return;
    // The new task starts blank, and tasks() reports it as not ready to keep until it has text.
    editRun([](ZavePracticeRun& r) { r.nextTasks.push_back({QUuid::createUuid(), QString(), std::nullopt}); });
}

void ZavePracticeRunModel::setTaskText(const QString& taskID, const QString& text) {
    const QUuid id = runKey(taskID);
    editRun([&](ZavePracticeRun& r) {
        for (ZavePracticeNextTask& task : r.nextTasks)
            if (task.id == id && !task.keptAt)
                task.text = text;
    });
}

void ZavePracticeRunModel::keepTask(const QString& taskID) {
    if (session())
        session()->keepPracticeTask(m_runID, runKey(taskID));
}

void ZavePracticeRunModel::completeSourceTask() {
    if (session())
        session()->completePracticeSourceTask(m_runID);
}

void ZavePracticeRunModel::chooseChart(int index) {
    const auto ids = chartIDs();
    if (index < 0 || index > int(ids.size()))
        return; // "Chart unavailable" keeps the link it names
    // Index 0, "No chart", clears the link; index 1 takes ids[0].
    const std::optional<QUuid> chosen = index == 0 ? std::nullopt : std::optional<QUuid>(ids[size_t(index - 1)]);
    editRun([&](ZavePracticeRun& r) { r.chartID = chosen; });
}

void ZavePracticeRunModel::resumeChart() {
    const auto r = run();
    if (r && r->chartID && canResumeChart())
        session()->openChart(*r->chartID);
}

void ZavePracticeRunModel::chooseSetup(int index) {
    if (!session())
        return;
    const auto& setups = session()->savedSetups();
    // The extra "Setup unavailable" entry lies one past the setups and is ignored, so picking it
    // leaves the existing link alone.
    if (index < 0 || index > int(setups.size()))
        return;
    // The id is copied out before the edit, so the change does not depend on the list staying as
    // it is during that call.
    const std::optional<QUuid> chosen = index == 0 ? std::nullopt : std::optional<QUuid>(setups[size_t(index - 1)].id);
    editRun([&](ZavePracticeRun& r) { r.setupID = chosen; });
}

void ZavePracticeRunModel::restoreSetup() {
    const auto r = run();
    if (r && r->setupID)
        session()->restoreSetup(*r->setupID);
}

void ZavePracticeRunModel::keepSetup() {
    if (session())
        session()->keepPracticeSetup(m_runID);
}

void ZavePracticeRunModel::save() {
    if (session())
        session()->savePracticeRun();
}

void ZavePracticeRunModel::finish() {
    if (session())
        session()->finishPracticeRun(m_runID);
}

void ZavePracticeRunModel::practiceAgain() {
    const auto r = run();
    if (!r)
        return;
    std::optional<ZavePracticeGuide> guide;
    // The same order of choice as in shownGuide(), so the new run begins with the guide this one
    // displays.
    if (r->modeStudy)
        guide = r->modeStudy->guide();
    else if (isModeStudy())
        guide = ZavePracticeModeStudy::initial(resolvedIdea(), session()->composition().harmony).guide();
    else
        guide = session()->practiceGuide(*r);
    // The studies are taken from the copy of the old run, since the new one becomes the selected
    // run in between.
    const auto chordStudy = r->chordStudy;
    const auto modeStudy = r->modeStudy;
    ZaveSession* s = session();
    s->beginGuidedPractice(guide, r->displayTitle());
    const auto begun = s->selectedPracticeRun();
    // Beginning returns nothing, so the new run is found through the selection. If there is none,
    // or it is still the old run, no new run was begun, and the edit below must not be applied to
    // it.
    if (!begun || begun->id == r->id)
        return;
    s->editPracticeRun(begun->id, [&](ZavePracticeRun& again) {
        again.chordStudy = chordStudy;
        again.modeStudy = modeStudy;
    });
}

void ZavePracticeRunModel::nextRoutineStep() {
    // Tested again at the moment of the call, since a recording may have started after the button
    // was enabled.
    if (session() && nextStepEnabled())
        session()->nextPracticeRoutineStep(m_runID);
}

void ZavePracticeRunModel::copyText() {
    // The text is copied only while this run's timer is stopped; saveTextTo() keeps the same rule.
    if (session() && !running())
        QGuiApplication::clipboard()->setText(session()->practiceRunText(m_runID));
}

bool ZavePracticeRunModel::saveTextTo(const QUrl& file) {
    // A URL that is not a local file is refused here, because toLocalFile() would return an empty
    // path for it. False tells QML that nothing was written.
    if (!session() || running() || !file.isLocalFile())
        return false;
    return session()->savePracticeRunText(m_runID, file.toLocalFile());
}

QString ZavePracticeRunModel::suggestedFileName() const { return QStringLiteral("Practice session.txt"); }
