/*
 * Supplies the zone, locale and settings through one process-wide environment that can be swapped
 * as a whole. Callers reach it through current(), and both settings classes answer the same text
 * interface.
 */
#include "Veltrane/Teacher/TeacherEnvironment.h"

#include "Veltrane/Teacher/TeacherSchedule.h"

#include <QSettings>

std::optional<QString> TeacherSystemSettings::text(const QString& key) const {
    const QVariant value = QSettings().value(key);
    // Without this test toString would turn a stored number into text; by type it counts as
    // absent.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void TeacherSystemSettings::setText(const QString& key, const QString& value) { QSettings().setValue(key, value); }

std::optional<QString> TeacherMemorySettings::text(const QString& key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

void TeacherMemorySettings::setText(const QString& key, const QString& value) { m_values[key] = value; }

void TeacherMemorySettings::remove(const QString& key) { m_values.erase(key); }

QTimeZone TeacherEnvironment::shownZone() const {
    if (zone.isValid())
        return zone;
    // The stored name is checked before use, so an unknown one falls through to UTC.
    if (settings)
        if (const auto chosen = settings->text(chosenZoneKey); chosen && teachertime::knownZone(*chosen))
            return QTimeZone(chosen->toUtf8());
    return QTimeZone::utc();
}

namespace {
TeacherEnvironment systemEnvironment() {
    return {QTimeZone::systemTimeZone(), QLocale::system(), std::make_shared<TeacherSystemSettings>()};
}

TeacherEnvironment& installed() {
    // Built on first use. install assigns into this same object, so references from current() see
    // the new values.
    static TeacherEnvironment environment = systemEnvironment();
    return environment;
}
} // namespace

const TeacherEnvironment& TeacherEnvironment::current() { return installed(); }

void TeacherEnvironment::install(TeacherEnvironment environment) { installed() = std::move(environment); }

void TeacherEnvironment::restoreSystem() { installed() = systemEnvironment(); }
