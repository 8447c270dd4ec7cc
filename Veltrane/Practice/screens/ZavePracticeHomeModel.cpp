/*
 * Feeds the practice home screen and the practice list from the current session. Data flows one
 * way: a session signal makes a model rebuild its cached values in full and emit changed(). User
 * actions flow the other way, as calls on the session, and do nothing when there is none. The
 * cached rows are not touched by the actions themselves, only by the next refresh() or rebuild().
 */
#include "Veltrane/Practice/screens/ZavePracticeHomeModel.h"

#include "Veltrane/Model/ZaveTool.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Teacher/TeacherExperience.h"

#include "Common/Json.h"

#include <QSettings>

#include <algorithm>

namespace {

// Upper case without braces is the form given to the rows; QUuid::fromString() reads it back in
// setText(), setDone() and practice().
QString listKey(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

} // namespace

ZavePracticeHomeModel::ZavePracticeHomeModel(QObject* parent) : SessionViewModel(parent) {
    // Teacher mode does not belong to a session, so this is connected once here and not in
    // follow().
    connect(&TeacherExperience::modeSignal(), &TeacherExperience::ModeSignal::changed, this,
            &ZavePracticeHomeModel::settingsChanged);
}

void ZavePracticeHomeModel::follow(ZaveSession* s) {
    if (s) {
        // The braced list needs one common type, so a signal added here must have the same
        // signature as the others. Without a session nothing is connected, but the refresh below
        // still clears the old values.
        for (auto signal : {&ZaveSession::practiceJournalChanged, &ZaveSession::runningPracticeIDChanged,
                            &ZaveSession::chartLibraryChanged, &ZaveSession::assetsChanged})
            connect(s, signal, this, &ZavePracticeHomeModel::refresh);
    }
    refresh();
}

void ZavePracticeHomeModel::refresh() {
    // Everything is reset first, so a missing session, a finished run or a missing chart cannot
    // leave old values on screen.
    m_hasSessionRow = false;
    m_sessionTitle.clear();
    m_sessionRunning = false;
    m_hasResumeChart = false;
    m_chartName.clear();
    m_chartPage = 0;
    if (ZaveSession* s = session()) {
        if (const auto run = s->selectedPracticeRun(); run && !run->finishedAt) {
            m_hasSessionRow = true;
            m_sessionTitle = run->displayTitle();
            // Another session's timer may be the running one, so the ids are compared.
            m_sessionRunning = s->runningPracticeID() == run->id;
        }
        if (const auto chart = s->resumableChart()) {
            m_hasResumeChart = true;
            const auto asset = s->chartAsset(*chart);
            m_chartName = asset ? asset->displayName : QStringLiteral("PDF");
            // The stored index counts from 0 and the screen from 1: index 0 shows page 1. A value
            // of 0 therefore means there is no chart.
            m_chartPage = int(chart->pageIndex + 1);
        }
    }
    emit changed();
}

bool ZavePracticeHomeModel::teacherMode() const { return TeacherExperience::teacherMode(); }

QString ZavePracticeHomeModel::summary(const QString& teacher, const QString& day, const QString& time) {
    QStringList parts;
    // "Not set" is the default that lessonSummary() reads for the day, so it is dropped like an
    // empty part. Without a teacher, "Monday" and "16:00" give "Monday · 16:00"; with nothing set
    // the result is empty.
    for (const QString& part : {teacher, day == QLatin1String("Not set") ? QString() : day, time})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString ZavePracticeHomeModel::lessonSummary() const {
    const QSettings settings;
    return summary(settings.value(QLatin1String(teacherNameKey), QString()).toString(),
                   settings.value(QLatin1String(lessonDayKey), QStringLiteral("Not set")).toString(),
                   settings.value(QLatin1String(lessonTimeKey), QString()).toString());
}

void ZavePracticeHomeModel::beginFree() {
    if (session())
        session()->beginPracticeIdea(QStringLiteral("free"), QString());
}

void ZavePracticeHomeModel::findTheBeat() {
    if (!session())
        return;
    // The layer is enabled before the move, so Drums are already on when the rhythm destination is
    // requested.
    session()->enableLayer(QStringLiteral("Drums"));
    session()->navigate(VTDestination::rhythm);
}

void ZavePracticeHomeModel::openTool(const QString& tool) {
    // An unknown tool name gives no value and is ignored.
    if (const auto t = zavetools::fromRawValue(tool); t && session())
        session()->presentTool(*t);
}

void ZavePracticeHomeModel::navigate(const QString& destination) {
    if (const auto d = common::json::fromRawValue<VTDestination>(destination); d && session())
        session()->navigate(*d);
}

void ZavePracticeHomeModel::openSession() {
    if (!session())
        return;
    // Reads the selected run again instead of relying on the cached row, so a run finished in the
    // meantime is not opened.
    if (const auto run = session()->selectedPracticeRun(); run && !run->finishedAt)
        session()->openPracticeRun(run->id);
}

void ZavePracticeHomeModel::resumeChart() {
    if (!session())
        return;
    // Only the asset id is passed on; the page shown in the row is not.
    if (const auto chart = session()->resumableChart())
        session()->openChart(chart->assetID);
}

// ---- the practice list ----

void ZavePracticeListModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::practiceTasksChanged, this, &ZavePracticeListModel::rebuild);
    rebuild();
}

void ZavePracticeListModel::rebuild() {
    m_tasks.clear();
    if (session()) {
        for (const ZavePracticeTask& task : session()->practiceTasks()) {
            QVariantMap row;
            row[QStringLiteral("taskID")] = listKey(task.id);
            row[QStringLiteral("text")] = task.text;
            row[QStringLiteral("isDone")] = task.isDone;
            m_tasks.append(row);
        }
    }
    emit changed();
}

bool ZavePracticeListModel::canAdd(const QString& text) { return !text.trimmed().isEmpty(); }

bool ZavePracticeListModel::add(const QString& text) {
    const QString trimmed = text.trimmed();
    // The same rule as canAdd(), checked again so that a direct call cannot add a blank task.
    if (!session() || trimmed.isEmpty())
        return false;
    // Works on a copy and hands the whole list back, so the session receives the change in one
    // call.
    auto tasks = session()->practiceTasks();
    ZavePracticeTask task;
    task.text = trimmed;
    tasks.push_back(std::move(task));
    session()->setPracticeTasks(std::move(tasks));
    return true;
}

void ZavePracticeListModel::setText(const QString& taskID, const QString& text) {
    if (!session())
        return;
    auto tasks = session()->practiceTasks();
    // Text that is not a valid id parses to a null QUuid, which normally matches no task, so the
    // call ends below without a change.
    const QUuid id = QUuid::fromString(taskID);
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const ZavePracticeTask& t) { return t.id == id; });
    // Unchanged text returns early and avoids a needless write. Unlike add(), this keeps the text
    // as typed, blank text included.
    if (it == tasks.end() || it->text == text)
        return;
    it->text = text;
    session()->setPracticeTasks(std::move(tasks));
}

void ZavePracticeListModel::setDone(const QString& taskID, bool done) {
    if (!session())
        return;
    auto tasks = session()->practiceTasks();
    const QUuid id = QUuid::fromString(taskID);
    const auto it = std::find_if(tasks.begin(), tasks.end(), [&](const ZavePracticeTask& t) { return t.id == id; });
    // The flag is set to a given value, not toggled, so repeating a call changes nothing.
    if (it == tasks.end() || it->isDone == done)
        return;
    it->isDone = done;
    session()->setPracticeTasks(std::move(tasks));
}

void ZavePracticeListModel::practice(const QString& taskID) {
    // No lookup happens here: the parsed id goes to the session even when it is null or matches no
    // task.
    if (session())
        session()->practiceTask(QUuid::fromString(taskID));
}
