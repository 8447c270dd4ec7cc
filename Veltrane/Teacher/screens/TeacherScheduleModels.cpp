/*
 * Lists the stored lesson times and edits one of them on a copy. The list hands out a new or
 * existing entry as its editing value, and the editor takes such a value through setSlot(). Each
 * setter changes that copy and signals the views; the ledger is touched only when save, delete or
 * the list's remove calls the store. Times are stored as moments: the list shows them in the
 * device's zone, while the editor reads and writes them in the entry's own zone.
 */
#include "Veltrane/Teacher/screens/TeacherScheduleModels.h"

#include "Common/Clock.h"
#include "Common/UuidText.h"
#include "Veltrane/Teacher/TeacherDeviceCalendar.h"
#include "Veltrane/Teacher/TeacherEnvironment.h"
#include "Veltrane/Teacher/TeacherStore.h"

// ---- the list ----

QString TeacherScheduleModel::dateText(const QDateTime& moment, const QTimeZone& zone) {
    const QLocale& locale = TeacherEnvironment::current().locale;
    // The moment is converted first, so date and time both belong to the given zone, even where
    // the day differs from the UTC one.
    const QDateTime local = moment.toTimeZone(zone);
    return locale.toString(local, QStringLiteral("MMM d, yyyy")) + QStringLiteral(" at ")
           + locale.toString(local, QStringLiteral("h:mm AP"));
}

QVariantList TeacherScheduleModel::rows() const {
    QVariantList out;
    const TeacherLedger& ledger = store().ledger();
    if (!ledger.localSchedule)
        return out;
    const QTimeZone device = TeacherEnvironment::current().shownZone();
    for (const TeacherLocalSchedule& slot : *ledger.localSchedule) {
        // Stays in place when no student in the ledger has the slot's id, so the row is still
        // listed.
        QString name = QStringLiteral("Student");
        for (const TeacherStudent& s : ledger.students)
            if (s.id == slot.studentID) {
                name = s.name;
                break;
            }
        // A weekly half hour reads "Mar 14, 2026 at 4:30 PM · 30 min · Weekly". The time is in the
        // device's zone, while the row's zone field names the entry's own, so the two can differ.
        QString when = dateText(slot.firstDate.toDateTime(), device) + QStringLiteral(" · ")
                       + QString::number(slot.minutes) + QStringLiteral(" min");
        if (slot.weekly)
            when += QStringLiteral(" · Weekly");
        out << QVariantMap{{QStringLiteral("id"), teacherscreen::idText(slot.id)},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("when"), when},
                           {QStringLiteral("zone"), slot.timeZoneID}};
    }
    return out;
}

QVariant TeacherScheduleModel::editing() const { return m_editing ? QVariant::fromValue(*m_editing) : QVariant(); }

void TeacherScheduleModel::appear() {
    const TeacherLedger& ledger = store().ledger();
    m_calendarIDs = ledger.deviceCalendarIDs.value_or(QStringList());
    m_mappings = ledger.deviceCalendarStudents.value_or(std::map<QString, QUuid>());
    TeacherDeviceCalendar::shared().loadCalendars();
}

void TeacherScheduleModel::add() {
    const TeacherLedger& ledger = store().ledger();
    // A slot must point at a student, and the first one is taken as the default below, so an empty
    // list ends here.
    if (ledger.students.empty()) {
        m_info = QStringLiteral("Add a student in Students & Lessons first.");
        emit infoChanged();
        return;
    }
    TeacherLocalSchedule slot;
    // A fresh id matches nothing in the ledger, so the editor's stored() is false until the entry
    // has been saved.
    slot.id = QUuid::createUuid();
    slot.studentID = ledger.students.front().id;
    slot.firstDate = TeacherDate::now();
    slot.minutes = 30;
    slot.weekly = false;
    // A system zone this computer cannot name is left for the teacher to type, once: the zone
    // typed then is the one every later time starts in.
    const TeacherEnvironment& environment = TeacherEnvironment::current();
    const QString system = QString::fromUtf8(environment.zone.id());
    const std::optional<QString> chosen =
        environment.settings ? environment.settings->text(TeacherEnvironment::chosenZoneKey) : std::nullopt;
    // The system zone comes first, then the zone chosen earlier, each only if it is known.
    // Otherwise the id stays empty and the editor's zoneKnown() reports false.
    slot.timeZoneID = teachertime::knownZone(system)                   ? system
                      : chosen && teachertime::knownZone(*chosen) ? *chosen
                                                                  : QString();
    m_editing = slot;
    emit editingChanged();
}

void TeacherScheduleModel::edit(const QString& id) {
    const TeacherLedger& ledger = store().ledger();
    if (ledger.localSchedule)
        for (const TeacherLocalSchedule& slot : *ledger.localSchedule)
            if (teacherscreen::idText(slot.id) == id) {
                // A copy, so edits do not reach the ledger's entry. An id that is not found leaves
                // the present editing value alone.
                m_editing = slot;
                emit editingChanged();
                return;
            }
}

void TeacherScheduleModel::remove(const QStringList& ids) {
    // Every id first, then one removal each.
    std::vector<QUuid> gone;
    for (const QString& text : ids)
        if (const auto id = teacherscreen::idFrom(text))
            gone.push_back(*id);
    for (const QUuid& id : gone)
        store().removeSchedule(id);
}

void TeacherScheduleModel::closeEditor() {
    // Drops only the list's copy; nothing is saved or removed in the store.
    m_editing.reset();
    emit editingChanged();
}

// ---- the editor ----

const std::vector<int>& TeacherScheduleEditorModel::durationMinutes() {
    // durations(), durationIndex() and setDuration() all count positions in this one list, so a
    // change of its order or content reaches all three.
    static const std::vector<int> minutes{15, 20, 25, 30, 40, 45, 50, 60, 75, 90, 120};
    return minutes;
}

QVariant TeacherScheduleEditorModel::slotValue() const { return m_slot ? QVariant::fromValue(*m_slot) : QVariant(); }

void TeacherScheduleEditorModel::setSlot(const QVariant& slot) {
    // Only a value of exactly this type is taken. Anything else, including the empty value from a
    // closed editor, clears the copy, and the setters then do nothing.
    if (slot.metaType() == QMetaType::fromType<TeacherLocalSchedule>())
        m_slot = slot.value<TeacherLocalSchedule>();
    else
        m_slot.reset();
    m_error.reset();
    emit slotChanged();
    emit errorChanged();
    emit changed();
}

QTimeZone TeacherScheduleEditorModel::zone() const {
    // An empty or unknown id gives an invalid zone, which leads to the fallback below.
    const QTimeZone named(m_slot ? m_slot->timeZoneID.toUtf8() : QByteArray());
    if (named.isValid())
        return named;
    // Until a zone is typed, times are read as UTC (or the zone chosen before) so a typed date is not lost.
    return TeacherEnvironment::current().shownZone();
}

bool TeacherScheduleEditorModel::zoneKnown() const { return m_slot && teachertime::knownZone(m_slot->timeZoneID); }

void TeacherScheduleEditorModel::setError(std::optional<QString> error) {
    // An unchanged error sends no signal, so callers that need the fields refreshed must also call
    // edited().
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void TeacherScheduleEditorModel::edited() {
    // Both signals are needed: the fields of the copy follow slotChanged, while students and
    // stored follow changed.
    emit slotChanged();
    emit changed();
}

QStringList TeacherScheduleEditorModel::students() const {
    QStringList out;
    for (const TeacherStudent& s : store().ledger().students)
        out << s.name;
    return out;
}

int TeacherScheduleEditorModel::studentIndex() const {
    if (!m_slot)
        return -1;
    const auto& list = store().ledger().students;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == m_slot->studentID)
            return int(i);
    // No match, for example when the student is no longer in the ledger, selects nothing.
    return -1;
}

QString TeacherScheduleEditorModel::dateText() const {
    if (!m_slot)
        return {};
    // The same pattern and zone as in setDateText(), so the text shown can be typed back
    // unchanged.
    return m_slot->firstDate.toDateTime().toTimeZone(zone()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QStringList TeacherScheduleEditorModel::durations() const {
    QStringList out;
    for (int m : durationMinutes())
        out << QStringLiteral("%1 minutes").arg(m);
    return out;
}

int TeacherScheduleEditorModel::durationIndex() const {
    if (!m_slot)
        return -1;
    const auto& list = durationMinutes();
    // 30 minutes is position 3. A length outside the list, such as 35, gives -1 and keeps its
    // value until another is picked.
    const auto it = std::find(list.begin(), list.end(), int(m_slot->minutes));
    return it == list.end() ? -1 : int(it - list.begin());
}

QVariantList TeacherScheduleEditorModel::skipChoices() const {
    QVariantList out;
    if (!m_slot || !m_slot->weekly)
        return out;
    const auto coming = m_slot->occurrences(common::Clock::shared().now(), 56);
    const QTimeZone device = TeacherEnvironment::current().shownZone();
    // An entry whose start does not parse is left out but still uses up one of the eight places.
    for (std::size_t i = 0; i < coming.size() && i < 8; ++i) {
        const auto moment = teachertime::parse(coming[i].startsAt);
        if (!moment)
            continue;
        // The label shows the start in the device's zone, while the day handed back to skip() is
        // the first ten characters of the start text itself.
        out << QVariantMap{{QStringLiteral("label"),
                            QStringLiteral("Skip ") + TeacherScheduleModel::dateText(*moment, device)},
                           {QStringLiteral("day"), coming[i].startsAt.left(10)}};
    }
    return out;
}

bool TeacherScheduleEditorModel::stored() const {
    if (!m_slot)
        return false;
    const auto& list = store().ledger().localSchedule;
    return list && std::any_of(list->begin(), list->end(),
                               [&](const TeacherLocalSchedule& s) { return s.id == m_slot->id; });
}

void TeacherScheduleEditorModel::setStudent(int index) {
    const auto& list = store().ledger().students;
    if (!m_slot || index < 0 || index >= int(list.size()))
        return;
    m_slot->studentID = list[std::size_t(index)].id;
    edited();
}

bool TeacherScheduleEditorModel::setDateText(const QString& text) {
    if (!m_slot)
        return false;
    const QString form = QStringLiteral("Type the first lesson as YYYY-MM-DD HH:MM, for example 2026-03-10 16:30.");
    // Parsed only for its date and time fields; the zone that gives them meaning is applied below.
    const QDateTime local = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!local.isValid()) {
        setError(form);
        edited(); // the field shows the stored moment again
        return false;
    }
    // The typed fields are read in the entry's zone: "2026-03-10 16:30" in Europe/Berlin is stored
    // as 15:30 UTC. With no zone named yet, zone() supplies the fallback.
    const QDateTime moment(local.date(), local.time(), zone());
    if (!moment.isValid()) {
        setError(form);
        edited();
        return false;
    }
    m_slot->firstDate = TeacherDate::fromDateTime(moment);
    setError(std::nullopt);
    edited();
    return true;
}

bool TeacherScheduleEditorModel::setTimeZoneText(const QString& text) {
    if (!m_slot)
        return false;
    const QString id = text.trimmed();
    if (!teachertime::knownZone(id)) {
        setError(QStringLiteral("This computer does not know the time zone \u201c%1\u201d. Type a zone such as "
                                "Europe/Berlin, America/New_York or UTC.").arg(id));
        edited();
        return false;
    }
    // Must be read before the id changes, because zone() follows m_slot->timeZoneID.
    const QDateTime wallClock = m_slot->firstDate.toDateTime().toTimeZone(zone());
    m_slot->timeZoneID = id;
    // The same wall clock in the new zone is a different moment: 16:30 on a January day is 15:30
    // UTC in Berlin and 21:30 UTC in New York.
    const QDateTime moment(wallClock.date(), wallClock.time(), zone());
    if (moment.isValid())
        m_slot->firstDate = TeacherDate::fromDateTime(moment);
    setError(std::nullopt);
    edited();
    return true;
}

void TeacherScheduleEditorModel::setDuration(int index) {
    if (!m_slot || index < 0 || index >= int(durationMinutes().size()))
        return;
    // Position 7 sets 60 minutes; positions outside the list were turned away above.
    m_slot->minutes = durationMinutes()[std::size_t(index)];
    edited();
}

void TeacherScheduleEditorModel::setWeekly(bool weekly) {
    if (!m_slot)
        return;
    m_slot->weekly = weekly;
    edited();
}

void TeacherScheduleEditorModel::skip(const QString& day) {
    // A day already skipped is not added twice.
    if (!m_slot || m_slot->excludedDays.contains(day))
        return;
    m_slot->excludedDays << day;
    edited();
}

void TeacherScheduleEditorModel::restoreSkipped() {
    if (!m_slot)
        return;
    // Brings back all skipped days at once; there is no way here to restore a single one.
    m_slot->excludedDays.clear();
    edited();
}

bool TeacherScheduleEditorModel::save() {
    if (!m_slot)
        return false;
    // The copy is kept whether or not the store accepts it, so after a refusal the teacher can
    // correct it and save again.
    if (store().saveSchedule(*m_slot))
        return true;
    m_error = store().messageText();
    emit errorChanged();
    return false;
}

void TeacherScheduleEditorModel::deleteEntry() {
    // Goes by the id alone, so unsaved changes in the copy do not matter.
    if (m_slot)
        store().removeSchedule(m_slot->id);
}
