/*
 * Turns the session's routines, the idea catalogue and the routine templates into rows for QML,
 * and carries choices and edits back to the session. Some models cache their rows and rebuild them
 * on a session signal; others pass the signal on and compute when read. Edits copy the whole
 * routine list, alter the copy and hand it back through setRoutines, and the editor's rows refresh
 * on routinesChanged. Ids travel as text and are parsed again when a call comes back. Without a
 * session the routine rows are empty and edits do nothing.
 */
#include "Veltrane/Practice/screens/ZavePracticeLibraryModel.h"

#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Session/SessionEngines.h"
#include "Veltrane/Session/ZaveSession.h"

#include "Common/UuidText.h"

#include <algorithm>

namespace {

// rebuildRoutines and ownRoutineID both use this form, so their keys for one routine are equal as
// text; QUuid::fromString reads it back.
QString rowKey(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

qint64 minutesOf(const ZaveRoutine& routine) {
    qint64 total = 0;
    for (const ZaveRoutineStep& step : routine.steps)
        total += step.minutes;
    return total;
}

} // namespace

// The key names are what QML reads, so renaming one here breaks its readers without a compile
// error. Idea previews, template parts and editor steps all come through here and keep one shape.
QVariantMap practiceGuideMap(const ZavePracticeGuide& guide) {
    QVariantMap map;
    map[QStringLiteral("ideaID")] = guide.ideaID;
    map[QStringLiteral("tag")] = guide.tag;
    map[QStringLiteral("title")] = guide.title;
    map[QStringLiteral("body")] = guide.body;
    QStringList steps;
    for (const QString& step : guide.steps)
        steps.append(step);
    map[QStringLiteral("steps")] = steps;
    map[QStringLiteral("question")] = guide.question;
    return map;
}

// ---- the launcher ----

void ZavePracticeLauncher::choose(ZavePracticeLaunch launch) {
    m_pending = std::move(launch);
    emit pendingChanged();
}

// An unknown id leaves an earlier pending choice in place, since choose is not reached.
void ZavePracticeLauncher::chooseIdea(const QString& ideaID) {
    if (const auto idea = ZavePracticeIdea::inCatalog(ideaID))
        choose(idea->guide());
}

// The ids are not looked up here. Text that is no UUID parses to a null QUuid and the pair is kept
// all the same, so hasPending turns true either way.
void ZavePracticeLauncher::chooseStep(const QString& routineID, const QString& stepID) {
    choose(std::pair{QUuid::fromString(routineID), QUuid::fromString(stepID)});
}

void ZavePracticeLauncher::launchPending() {
    if (!m_pending)
        return;
    // The choice is taken out and cleared before anything starts, so a nested call, for example
    // from a pendingChanged handler, finds nothing and cannot start it twice. It is also used up
    // when there is no session.
    const ZavePracticeLaunch launch = std::move(*m_pending);
    m_pending.reset();
    emit pendingChanged();
    ZaveSession* s = session();
    if (!s)
        return;
    if (const auto* guide = std::get_if<ZavePracticeGuide>(&launch)) {
        s->beginGuidedPractice(*guide, guide->title);
        return;
    }
    const auto& [routineID, stepID] = std::get<std::pair<QUuid, QUuid>>(launch);
    s->practiceRoutineStep(routineID, stepID);
    // Success is judged by the run selected afterwards: if the step did not start, another run, or
    // none, may be selected, and instructions copied without the check could land on an unrelated
    // run.
    const auto selected = s->selectedPracticeRun();
    // Only the session just started for this step takes the step's instructions.
    if (selected && selected->sourceRoutineID == routineID && selected->sourceStepID == stepID)
        s->capturePracticeGuide(selected->id);
}

// ---- the library page ----

QStringList ZavePracticeLibraryModel::sections() {
    return {QStringLiteral("Ideas"), QStringLiteral("Starting routines"), QStringLiteral("My routines")};
}

QStringList ZavePracticeLibraryModel::categories() {
    QStringList titles;
    for (const ZavePracticeCategory category : practicecategory::allCases)
        titles.append(practicecategory::rawValue(category));
    return titles;
}

void ZavePracticeLibraryModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::routinesChanged, this, &ZavePracticeLibraryModel::rebuildRoutines);
    // Runs without a session too, so that routines of the previous one do not stay on the page.
    rebuildRoutines();
    // The catalogue does not depend on the session, so one filtering is enough; a change of
    // session keeps the search and the marks.
    if (!m_filtered)
        refilter();
}

void ZavePracticeLibraryModel::setSearch(const QString& search) {
    if (search == m_search)
        return;
    m_search = search;
    refilter();
}

void ZavePracticeLibraryModel::setCategory(int category) {
    // Clamped before the comparison, so -3 counts as row 0 and is ignored when row 0 is already
    // chosen. refilter indexes allCases with the result and needs it in range.
    category = std::clamp(category, 0, int(practicecategory::allCases.size()) - 1);
    if (category == m_category)
        return;
    m_category = category;
    refilter();
}

// Sets both fields directly instead of through the setters, which could filter and signal twice.
void ZavePracticeLibraryModel::showAll() {
    m_search.clear();
    m_category = 0;
    refilter();
}

QVariantList ZavePracticeLibraryModel::catalogue() {
    QVariantList rows;
    for (const ZavePracticeIdea& idea : ZavePracticeIdea::catalog()) {
        QVariantMap row;
        row[QStringLiteral("ideaID")] = idea.id;
        row[QStringLiteral("tag")] = idea.tag;
        row[QStringLiteral("title")] = idea.title;
        row[QStringLiteral("body")] = idea.body;
        rows.append(row);
    }
    return rows;
}

void ZavePracticeLibraryModel::refilter() {
    m_filtered = true;
    // The matching ideas come in catalogue order, so one pass marks them.
    const auto matching = ZavePracticeIdea::matching(m_search, practicecategory::allCases[std::size_t(m_category)]);
    const auto& all = ZavePracticeIdea::catalog();
    m_matches.clear();
    m_matches.reserve(qsizetype(all.size()));
    // Points at the first match not yet met. With ideas a, b, c, d and matches b, d the marks
    // become false, true, false, true. If the matches came in another order, it would wait for an
    // idea already passed and the later marks would stay false.
    auto next = matching.begin();
    for (const ZavePracticeIdea& idea : all) {
        const bool match = next != matching.end() && next->id == idea.id;
        if (match)
            ++next;
        m_matches.append(match);
    }
    m_ideaCount = int(matching.size());
    emit filterChanged();
}

QVariantMap ZavePracticeLibraryModel::ideaGuide(const QString& ideaID) const {
    const auto idea = ZavePracticeIdea::inCatalog(ideaID);
    return idea ? practiceGuideMap(idea->guide()) : QVariantMap();
}

QVariantList ZavePracticeLibraryModel::templates() const {
    QVariantList rows;
    for (const ZaveRoutineTemplate& t : ZaveRoutineTemplate::all()) {
        qint64 minutes = 0;
        for (const auto& part : t.parts)
            minutes += part.minutes;
        QVariantMap row;
        row[QStringLiteral("templateID")] = t.id;
        row[QStringLiteral("title")] = t.title;
        row[QStringLiteral("detail")] = t.detail;
        // Parts of 5, 10 and 15 minutes read "About 30 min · 3 parts".
        row[QStringLiteral("label")] = QStringLiteral("About %1 min \u00B7 %2 parts").arg(minutes).arg(t.parts.size());
        rows.append(row);
    }
    return rows;
}

void ZavePracticeLibraryModel::rebuildRoutines() {
    m_routines.clear();
    if (session()) {
        for (const ZaveRoutine& routine : session()->routines()) {
            QVariantMap row;
            row[QStringLiteral("routineID")] = rowKey(routine.id);
            row[QStringLiteral("title")] = routine.title.isEmpty() ? QStringLiteral("My routine") : routine.title;
            row[QStringLiteral("detail")] =
                QStringLiteral("%1 parts \u00B7 %2 min").arg(routine.steps.size()).arg(minutesOf(routine));
            m_routines.append(row);
        }
    }
    emit routinesChanged();
}

// ---- what the session allows ----

void ZavePracticeGate::follow(ZaveSession* s) {
    if (s) {
        connect(s, &ZaveSession::didLoadChanged, this, &ZavePracticeGate::changed);
        connect(s, &ZaveSession::storageStateChanged, this, &ZavePracticeGate::changed);
        connect(s, &ZaveSession::enginesChanged, this, &ZavePracticeGate::changed);
        // The recorder reports its busy state through its own signal; without this, canPractice
        // would go stale on screen.
        watch(s->recorder(), &SessionRecorder::changed, &ZavePracticeGate::changed);
    }
    emit changed();
}

bool ZavePracticeGate::editable() const {
    return session() && session()->didLoad() && session()->storageState() != ZaveSession::StorageState::recoveryRequired;
}

bool ZavePracticeGate::canPractice() const { return editable() && !session()->recorder()->isBusy(); }

// ---- one starting routine ----

void ZaveStartingRoutineModel::follow(ZaveSession* s) {
    if (s) {
        // canAdd and ownRoutineID are computed when read, so passing the signals on is enough;
        // there are no cached rows to refresh.
        for (auto signal : {&ZaveSession::routinesChanged, &ZaveSession::didLoadChanged,
                            &ZaveSession::storageStateChanged})
            connect(s, signal, this, &ZaveStartingRoutineModel::changed);
    }
    emit changed();
}

void ZaveStartingRoutineModel::setTemplateID(const QString& id) {
    const auto& all = ZaveRoutineTemplate::all();
    const auto it = std::find_if(all.begin(), all.end(), [&](const ZaveRoutineTemplate& t) { return t.id == id; });
    // An unknown id still yields a template with that id and no parts, so templateID reads back as
    // set and ownRoutineID can still find a routine made from it.
    setTemplate(it != all.end() ? *it : ZaveRoutineTemplate{id, {}, {}, {}});
}

void ZaveStartingRoutineModel::setTemplate(ZaveRoutineTemplate routineTemplate) {
    m_template = std::move(routineTemplate);
    m_message.clear();
    emit changed();
}

qint64 ZaveStartingRoutineModel::totalMinutes() const {
    qint64 total = 0;
    for (const auto& part : m_template.parts)
        total += part.minutes;
    return total;
}

QVariantList ZaveStartingRoutineModel::parts() const {
    QVariantList rows;
    int position = 0;
    for (const auto& part : m_template.parts) {
        // A part whose idea is not found keeps its row and its minutes, so the rows still add up
        // to totalMinutes; its body and guide are empty.
        const auto idea = part.idea();
        QVariantMap row;
        row[QStringLiteral("ideaID")] = part.ideaID;
        // The number goes in first and the title last, so a percent sign with a digit in a title
        // is not taken for a placeholder.
        row[QStringLiteral("heading")] = QStringLiteral("%1 \u00B7 %2").arg(++position).arg(
            idea ? idea->title : QStringLiteral("Unavailable idea"));
        row[QStringLiteral("minutes")] = part.minutes;
        row[QStringLiteral("hasIdea")] = idea.has_value();
        row[QStringLiteral("body")] = idea ? idea->body : QString();
        row[QStringLiteral("guide")] = idea ? practiceGuideMap(idea->guide()) : QVariantMap();
        rows.append(row);
    }
    return rows;
}

QString ZaveStartingRoutineModel::ownRoutineID() const {
    if (!session())
        return {};
    for (const ZaveRoutine& routine : session()->routines())
        if (routine.sourceTemplateID == m_template.id)
            return rowKey(routine.id);
    return {};
}

bool ZaveStartingRoutineModel::canAdd() const {
    return session() && !m_adding && session()->didLoad() &&
           session()->storageState() != ZaveSession::StorageState::recoveryRequired;
}

void ZaveStartingRoutineModel::addRoutine() {
    if (!canAdd() || !ownRoutineID().isEmpty())
        return;
    ZaveRoutine routine;
    // When makeRoutine throws, the error becomes the message and the session's list is still
    // untouched.
    try {
        routine = m_template.makeRoutine();
    } catch (const ZaveStoreError& error) {
        m_message = error.description();
        emit changed();
        return;
    }
    auto routines = session()->routines();
    routines.push_back(std::move(routine));
    // The setter schedules the debounced save.
    session()->setRoutines(std::move(routines));
    // Set before finishAdding is called, because a QCoro task runs at once up to its first
    // suspension. Were the save to finish without suspending, setting it afterwards would leave
    // m_adding true and keep canAdd false.
    m_adding = true;
    m_message.clear();
    emit changed();
    finishAdding(QPointer<ZaveStartingRoutineModel>(this));
}

// Static and given a QPointer because the model may be destroyed while the save runs, so self is
// checked before it is used after the wait. The session is held the same way, and one that has
// gone counts as not saved.
QCoro::Task<> ZaveStartingRoutineModel::finishAdding(QPointer<ZaveStartingRoutineModel> self) {
    QPointer<ZaveSession> s = self->session();
    if (s)
        co_await s->saveNow();
    if (!self)
        co_return;
    self->m_adding = false;
    if (!s || s->storageState() != ZaveSession::StorageState::saved)
        self->m_message =
            QStringLiteral("The routine is in this session but has not saved. Use Retry above; do not add another copy.");
    emit self->changed();
}

// ---- the routine editor ----

void ZaveRoutineEditorModel::follow(ZaveSession* s) {
    if (s) {
        for (auto signal : {&ZaveSession::routinesChanged, &ZaveSession::savedSetupsChanged})
            connect(s, signal, this, &ZaveRoutineEditorModel::rebuild);
    }
    rebuild();
}

void ZaveRoutineEditorModel::setRoutineID(const QString& id) {
    if (id == m_routineID)
        return;
    m_routineID = id;
    rebuild();
}

namespace {

// The pointer leads into the session's list and is good only until that list changes, so callers
// use it at once and do not store it.
const ZaveRoutine* findRoutine(const ZaveSession* s, const QString& key) {
    if (!s)
        return nullptr;
    const QUuid id = QUuid::fromString(key);
    const auto& routines = s->routines();
    const auto it = std::find_if(routines.begin(), routines.end(), [&](const ZaveRoutine& r) { return r.id == id; });
    return it != routines.end() ? &*it : nullptr;
}

} // namespace

bool ZaveRoutineEditorModel::available() const { return findRoutine(session(), m_routineID) != nullptr; }

QString ZaveRoutineEditorModel::title() const {
    const ZaveRoutine* routine = findRoutine(session(), m_routineID);
    return routine ? routine->title : QString();
}

void ZaveRoutineEditorModel::rebuild() {
    m_steps.clear();
    if (const ZaveRoutine* routine = findRoutine(session(), m_routineID)) {
        const auto& setups = session()->savedSetups();
        QStringList setupTitles{QStringLiteral("Current zave settings")};
        for (const ZaveSavedSetup& setup : setups)
            setupTitles.append(setup.title);
        int position = 0;
        for (const ZaveRoutineStep& step : routine->steps) {
            QVariantMap row;
            row[QStringLiteral("stepID")] = rowKey(step.id);
            row[QStringLiteral("heading")] =
                QStringLiteral("%1 \u00B7 %2").arg(++position).arg(step.title.isEmpty() ? QStringLiteral("Your practice") : step.title);
            row[QStringLiteral("title")] = step.title;
            row[QStringLiteral("minutes")] = step.minutes;
            row[QStringLiteral("hasGuide")] = step.guide.has_value();
            row[QStringLiteral("guide")] = step.guide ? practiceGuideMap(*step.guide) : QVariantMap();
            // Copied for each step because the extra "Setup unavailable" row belongs to that step
            // alone. With setups A and B, a step linked to B gets index 2; a step whose setup is
            // gone gets a fourth choice and index 3.
            QStringList choices = setupTitles;
            int index = 0;
            if (step.setupID) {
                const auto it = std::find_if(setups.begin(), setups.end(),
                                             [&](const ZaveSavedSetup& s) { return s.id == *step.setupID; });
                if (it != setups.end()) {
                    index = int(it - setups.begin()) + 1;
                } else {
                    // A link to a setup that is gone stays visible until another choice.
                    choices.append(QStringLiteral("Setup unavailable"));
                    index = int(choices.size()) - 1;
                }
            }
            row[QStringLiteral("setupChoices")] = choices;
            row[QStringLiteral("setupIndex")] = index;
            m_steps.append(row);
        }
    }
    emit changed();
}

// Works on a copy and hands back the whole list, so no half-made change is visible. The cached
// rows are not touched here; rebuild renews them when the session sends routinesChanged.
void ZaveRoutineEditorModel::edit(const std::function<void(ZaveRoutine&)>& change) {
    ZaveSession* s = session();
    if (!s || !s->didLoad() || s->storageState() == ZaveSession::StorageState::recoveryRequired)
        return;
    auto routines = s->routines();
    const QUuid id = QUuid::fromString(m_routineID);
    const auto it = std::find_if(routines.begin(), routines.end(), [&](const ZaveRoutine& r) { return r.id == id; });
    if (it == routines.end())
        return;
    change(*it);
    s->setRoutines(std::move(routines));
}

// The step is found by id, not by row, so a changed order does not misdirect an edit. An unknown
// id changes no step, though the list is still handed back.
void ZaveRoutineEditorModel::editStep(const QString& stepID, const std::function<void(ZaveRoutineStep&)>& change) {
    const QUuid id = QUuid::fromString(stepID);
    edit([&](ZaveRoutine& routine) {
        const auto it = std::find_if(routine.steps.begin(), routine.steps.end(),
                                     [&](const ZaveRoutineStep& step) { return step.id == id; });
        if (it != routine.steps.end())
            change(*it);
    });
}

void ZaveRoutineEditorModel::setTitle(const QString& title) {
    edit([&](ZaveRoutine& routine) { routine.title = title; });
}

void ZaveRoutineEditorModel::setStepTitle(const QString& stepID, const QString& title) {
    editStep(stepID, [&](ZaveRoutineStep& step) { step.title = title; });
}

void ZaveRoutineEditorModel::setStepMinutes(const QString& stepID, int minutes) {
    // 0 becomes 1 and 1000 becomes 720.
    editStep(stepID, [&](ZaveRoutineStep& step) { step.minutes = std::clamp(minutes, 1, 720); });
}

void ZaveRoutineEditorModel::setStepSetup(const QString& stepID, int index) {
    ZaveSession* s = session();
    if (!s)
        return;
    const auto& setups = s->savedSetups();
    // Row 0 clears the link and row n stands for setups[n - 1]. With two setups, row 3 is the
    // unavailable entry that rebuild adds.
    if (index < 0 || index > int(setups.size()))
        return; // "Setup unavailable" keeps the link as it is
    const std::optional<QUuid> setupID = index == 0 ? std::nullopt : std::optional<QUuid>(setups[std::size_t(index - 1)].id);
    editStep(stepID, [&](ZaveRoutineStep& step) { step.setupID = setupID; });
}

void ZaveRoutineEditorModel::addStep() {
    edit([](ZaveRoutine& routine) {
        ZaveRoutineStep step;
        // editStep finds steps by id, so a new step needs its own before it is stored.
        step.id = common::uuids::make();
        step.title = QStringLiteral("My practice");
        step.minutes = 5;
        routine.steps.push_back(std::move(step));
    });
}
