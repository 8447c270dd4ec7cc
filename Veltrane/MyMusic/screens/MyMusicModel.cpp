/*
 * Turns the session's saved setups, routines and strums into keyed list rows for the page, and
 * turns the page's actions back into session calls. Session signals lead to refreshLists or
 * stateChanged. Routine edits run the other way: a copy of the list is changed and handed to
 * setRoutines, and routinesChanged then rebuilds the rows. Ids cross to the page as upper-case
 * text and are parsed again on return, so text that is no id makes an action do nothing. A setup
 * picker works by position, which setupChoices, setupChoice and setStepSetup must count alike.
 */
#include "Veltrane/MyMusic/screens/MyMusicModel.h"

#include "Common/UuidText.h"
#include "Veltrane/Session/CoreSlice.h"
#include "Veltrane/Session/ZaveSession.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace mymusicmodel {

// What a step's picker shows for its setup: the saved setup's place after "Current zave
// settings", or that first choice when the step has none or names one that is gone.
int setupChoice(const std::vector<ZaveSavedSetup>& setups, const std::optional<QUuid>& setupID) {
    // Position 0 is taken by the current settings, so saved setups count from 1: a match at index
    // 2 gives 3.
    if (!setupID)
        return 0;
    const auto it = std::find_if(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.id == *setupID; });
    return it == setups.end() ? 0 : static_cast<int>(it - setups.begin()) + 1;
}

} // namespace mymusicmodel

// The values of each row in refreshLists must stand in the order of the role names given here. The
// lists are children of this object and are deleted with it.
MyMusicModel::MyMusicModel(QObject* parent)
    : SessionViewModel(parent),
      m_savedSetups(new KeyedListModel({"setupID", "title", "tempoText", "hasComposition", "savedText"}, this)),
      m_routines(new KeyedListModel({"routineID", "title", "displayTitle"}, this)),
      m_strums(new KeyedListModel({"strumID", "title"}, this)) {}

void MyMusicModel::follow(ZaveSession* session) {
    if (session) {
        // These signals cover what canEdit and canRecall read from the session.
        for (auto signal : {&ZaveSession::didLoadChanged, &ZaveSession::storageStateChanged,
                            &ZaveSession::enginesChanged})
            connect(session, signal, this, &MyMusicModel::stateChanged);
        // The workspace a setup is compared with holds the levels and the keyboard's chord.
        coreslice::follow(this, session, coreslice::position, [this] { emit stateChanged(); });
        // Charts and recordings have no list here, but refreshLists also emits countsChanged,
        // which their counts need.
        for (auto signal : {&ZaveSession::chartLibraryChanged, &ZaveSession::recordingsChanged,
                            &ZaveSession::savedSetupsChanged, &ZaveSession::routinesChanged,
                            &ZaveSession::strumLibraryChanged})
            connect(session, signal, this, &MyMusicModel::refreshLists);
    }
    // Runs without a session too, so the lists empty and the counts fall to 0 when it is taken
    // away.
    refreshLists();
    emit stateChanged();
}

bool MyMusicModel::canEdit() const {
    return session() && session()->didLoad() && session()->storageState() != ZaveSession::StorageState::recoveryRequired;
}

// canEdit comes first because it also proves that there is a session to ask for its recorder.
bool MyMusicModel::canRecall() const {
    return canEdit() && !session()->recorder()->isBusy() && !session()->core().microphoneActive;
}

int MyMusicModel::chartCount() const {
    return session() ? static_cast<int>(session()->chartLibrary().visibleCharts().size()) : 0;
}

int MyMusicModel::recordingCount() const {
    if (!session())
        return 0;
    // A removed recording stays in the session's list with removedAt set, so it is skipped: five
    // entries with two removed count as 3.
    const auto& recordings = session()->recordings();
    return static_cast<int>(std::count_if(recordings.begin(), recordings.end(),
                                          [](const ZaveRecording& r) { return !r.removedAt; }));
}

// These three counts come from the list models, not the session, so they are right only once
// refreshLists has applied the new rows.
int MyMusicModel::savedSetupCount() const { return m_savedSetups->count(); }
int MyMusicModel::routineCount() const { return m_routines->count(); }
int MyMusicModel::strumCount() const { return m_strums->count(); }

// Titles follow the row order, which is the session's order, so the text at index n belongs to the
// n-th saved setup. Two setups with one title stay two choices.
QStringList MyMusicModel::setupChoices() const {
    QStringList choices{QStringLiteral("Current zave settings")};
    for (const QVariant& title : m_savedSetups->column("title"))
        choices.append(title.toString());
    return choices;
}

bool MyMusicModel::isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// A tempo of 92.9 reads "92 BPM"; it is cut, not rounded.
QString MyMusicModel::tempoText(double tempoBPM) {
    return QString::number(static_cast<qint64>(std::trunc(tempoBPM))) + QStringLiteral(" BPM");
}

// Rebuilds all three lists from the session and hands each over whole. Without a session the empty
// rows are still applied, which clears the lists.
void MyMusicModel::refreshLists() {
    // Must be read before the apply calls, because setupChoices reads the list that they replace.
    const QStringList choicesBefore = setupChoices();
    std::vector<KeyedListModel::Row> setups, routines, strums;
    if (session()) {
        for (const ZaveSavedSetup& s : session()->savedSetups()) {
            // The same text serves as the row's key and as the id the page passes back to the
            // actions.
            const QString id = common::uuids::upper(s.id);
            setups.push_back({id,
                              {id, s.title, tempoText(s.workspace.tempoBPM), s.workspace.composition.has_value(),
                               savedText(s.savedAt)}});
        }
        for (const ZaveRoutine& r : session()->routines()) {
            const QString id = common::uuids::upper(r.id);
            // Only a title that is truly empty reads as untitled; the stored title stays as typed.
            routines.push_back({id, {id, r.title, r.title.isEmpty() ? QStringLiteral("Untitled routine") : r.title}});
        }
        for (const ZaveStrumPattern& p : session()->strumLibrary()) {
            const QString id = common::uuids::upper(p.id);
            strums.push_back({id, {id, p.title}});
        }
    }
    m_savedSetups->apply(std::move(setups));
    m_routines->apply(std::move(routines));
    m_strums->apply(std::move(strums));
    // Sent on every refresh, after the rows are in place, so a reader of the counts sees the new
    // values.
    emit countsChanged();
    // A setup whose tempo alone changed leaves the titles equal, so the pickers are not told to
    // reload their choices.
    if (setupChoices() != choicesBefore)
        emit setupChoicesChanged();
}

QString MyMusicModel::savedText(const QDateTime& savedAt) {
    // Local time to the minute, so two entries of one name can be told apart.
    return QStringLiteral("Saved ")
        + QLocale(QLocale::English).toString(savedAt.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

// Without a session there is no music to lose, so the answer is true.
bool MyMusicModel::currentMusicIsKept() const {
    if (!session())
        return true;
    // Taken once, before the search, so every setup is compared with the same workspace.
    const ZaveWorkspace current = session()->currentWorkspace();
    const auto& setups = session()->savedSetups();
    return std::any_of(setups.begin(), setups.end(), [&](const ZaveSavedSetup& s) { return s.workspace == current; });
}

// Gives nothing for text that does not parse; each caller checks this before it uses the id.
std::optional<QUuid> MyMusicModel::idFrom(const QString& text) { return common::uuids::parse(text); }

// ---- Saved setups ----

bool MyMusicModel::recallProgression(const QString& setupID) {
    // The flag passed to recallSetup is the only difference between the two partial loads: true
    // here, false in recallRhythm. A missing session or an unreadable id answers false, the same
    // as a load that was not applied.
    const auto id = idFrom(setupID);
    return session() && id && session()->recallSetup(*id, true);
}

bool MyMusicModel::recallRhythm(const QString& setupID) {
    const auto id = idFrom(setupID);
    return session() && id && session()->recallSetup(*id, false);
}

void MyMusicModel::restoreSetup(const QString& setupID) {
    if (const auto id = idFrom(setupID); session() && id)
        session()->restoreSetup(*id);
}

void MyMusicModel::renameSetup(const QString& setupID, const QString& title) {
    if (const auto id = idFrom(setupID); session() && id)
        session()->renameSetup(*id, title);
}

void MyMusicModel::deleteSetup(const QString& setupID) {
    if (const auto id = idFrom(setupID); session() && id)
        session()->deleteSetup(*id);
}

// ---- Routines ----

void MyMusicModel::addRoutine(const QString& title) {
    // Trimmed before the check, so a title of spaces adds no routine and the stored title has no
    // blank ends.
    const QString trimmed = title.trimmed();
    if (!canEdit() || trimmed.isEmpty())
        return;
    std::vector<ZaveRoutine> routines = session()->routines();
    routines.push_back(ZaveRoutine{common::uuids::make(), trimmed, {}, std::nullopt});
    session()->setRoutines(std::move(routines));
}

// The shared path of all changes to an existing routine. It finds the routine in a copy of the
// session's list, lets the edit change it there and writes the whole list back. Nothing is written
// when editing is not allowed or the routine is gone.
void MyMusicModel::editRoutine(const QString& routineID, const std::function<void(ZaveRoutine&)>& edit) {
    const auto id = idFrom(routineID);
    if (!canEdit() || !id)
        return;
    std::vector<ZaveRoutine> routines = session()->routines();
    const auto it = std::find_if(routines.begin(), routines.end(), [&](const ZaveRoutine& r) { return r.id == *id; });
    if (it == routines.end())
        return;
    // Kept to detect an edit without effect, since setRoutines would save the document for
    // nothing. For example, asking for 0 minutes on a step that has 1 is clamped to 1, the routine
    // compares equal and the list is not written.
    const ZaveRoutine before = *it;
    edit(*it);
    if (*it == before)
        return;
    session()->setRoutines(std::move(routines));
}

// The title is stored untrimmed, unlike in addRoutine, and may become empty; the list then shows
// "Untitled routine".
void MyMusicModel::setRoutineTitle(const QString& routineID, const QString& title) {
    editRoutine(routineID, [&](ZaveRoutine& r) { r.title = title; });
}

// A new step has no title, 5 minutes and no setup, so its row shows "New practice" and picker
// choice 0.
void MyMusicModel::addStep(const QString& routineID) {
    editRoutine(routineID, [](ZaveRoutine& r) {
        r.steps.push_back(ZaveRoutineStep{common::uuids::make(), QString(), 5, std::nullopt, std::nullopt});
    });
}

namespace mymusicmodel {
// An unknown or unreadable step id leaves the routine as it was, and editRoutine then writes
// nothing.
void editStep(ZaveRoutine& routine, const QString& stepID, const std::function<void(ZaveRoutineStep&)>& edit) {
    const auto id = common::uuids::parse(stepID);
    if (!id)
        return;
    for (ZaveRoutineStep& step : routine.steps)
        if (step.id == *id)
            edit(step);
}
} // namespace mymusicmodel

void MyMusicModel::setStepTitle(const QString& routineID, const QString& stepID, const QString& title) {
    editRoutine(routineID, [&](ZaveRoutine& r) {
        mymusicmodel::editStep(r, stepID, [&](ZaveRoutineStep& s) { s.title = title; });
    });
}

void MyMusicModel::setStepMinutes(const QString& routineID, const QString& stepID, int minutes) {
    // The document keeps a step between 1 and 720 minutes.
    const qint64 kept = std::clamp(minutes, 1, 720);
    editRoutine(routineID, [&](ZaveRoutine& r) {
        mymusicmodel::editStep(r, stepID, [&](ZaveRoutineStep& s) { s.minutes = kept; });
    });
}

// Turns the picker's position into a setup id. With three saved setups 0 to 3 are accepted, 2
// means setups[1], and -1 or 4 is ignored.
void MyMusicModel::setStepSetup(const QString& routineID, const QString& stepID, int choice) {
    if (!session())
        return;
    const auto& setups = session()->savedSetups();
    if (choice < 0 || choice > static_cast<int>(setups.size()))
        return;
    // The step stores the id, not the position, so its choice still names the same setup after
    // others are added or deleted.
    const std::optional<QUuid> setupID =
        choice == 0 ? std::nullopt : std::optional<QUuid>(setups[static_cast<size_t>(choice - 1)].id);
    editRoutine(routineID, [&](ZaveRoutine& r) {
        mymusicmodel::editStep(r, stepID, [&](ZaveRoutineStep& s) { s.setupID = setupID; });
    });
}

// Both ids must parse; the session is given the ids and looks up the step itself.
void MyMusicModel::practiceStep(const QString& routineID, const QString& stepID) {
    const auto routine = idFrom(routineID);
    const auto step = idFrom(stepID);
    if (session() && routine && step)
        session()->practiceRoutineStep(*routine, *step);
}

// ---- Strums ----

void MyMusicModel::useStrum(const QString& strumID) {
    if (const auto id = idFrom(strumID); session() && id)
        session()->useStrum(*id);
}

// ---- Tools ----

void MyMusicModel::openTool(const QString& raw) {
    // A raw value that names no tool is ignored.
    const auto tool = zavetools::fromRawValue(raw);
    if (session() && tool)
        session()->presentTool(*tool);
}

// ---- Steps of one routine ----

RoutineStepListModel::RoutineStepListModel(QObject* parent)
    : KeyedListModel({"stepID", "title", "displayTitle", "minutes", "setupChoice"}, parent) {}

QObject* RoutineStepListModel::sessionObject() const { return m_session.data(); }

// When swap answers false, the connections and rows stay as they are. Otherwise the rows are
// rebuilt before sessionChanged is sent, so its listeners find the new session's steps.
void RoutineStepListModel::setSession(QObject* object) {
    if (!sessionviewmodel::swap(this, m_session, object))
        return;
    if (m_session) {
        connect(m_session, &ZaveSession::routinesChanged, this, &RoutineStepListModel::refresh);
        // A step's setupChoice is a position among the saved setups, so it can move without any
        // change to the routine. If the first setup is deleted, a step on choice 2 goes to 1; if
        // its own setup is deleted, it goes to 0.
        connect(m_session, &ZaveSession::savedSetupsChanged, this, &RoutineStepListModel::refresh);
    }
    refresh();
    emit sessionChanged();
}

void RoutineStepListModel::setRoutineID(const QString& id) {
    if (id == m_routineID)
        return;
    m_routineID = id;
    refresh();
    emit routineIDChanged();
}

// A missing session, an unreadable routine id or a routine that was deleted all end in an empty
// list, because the rows are applied in every case.
void RoutineStepListModel::refresh() {
    std::vector<Row> rows;
    const auto id = common::uuids::parse(m_routineID);
    if (m_session && id) {
        const auto& routines = m_session->routines();
        const auto it = std::find_if(routines.begin(), routines.end(), [&](const ZaveRoutine& r) { return r.id == *id; });
        if (it != routines.end())
            for (const ZaveRoutineStep& step : it->steps) {
                const QString stepID = common::uuids::upper(step.id);
                rows.push_back({stepID,
                                {stepID, step.title, step.title.isEmpty() ? QStringLiteral("New practice") : step.title,
                                 static_cast<int>(step.minutes), mymusicmodel::setupChoice(m_session->savedSetups(), step.setupID)}});
            }
    }
    apply(std::move(rows));
}
