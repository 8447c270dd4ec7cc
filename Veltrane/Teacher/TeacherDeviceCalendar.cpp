/*
 * Keeps one process-wide copy of the device's calendars, sorted for display; the titles are built
 * from that copy on each call, so they share its order.
 */
#include "Veltrane/Teacher/TeacherDeviceCalendar.h"

#include "Veltrane/Teacher/TeacherEnvironment.h"

#include <QCollator>

#include <algorithm>

TeacherDeviceCalendar& TeacherDeviceCalendar::shared() {
    static TeacherDeviceCalendar calendar;
    return calendar;
}

QStringList TeacherDeviceCalendar::calendarTitles() const {
    QStringList out;
    for (const auto& c : m_calendars)
        out << c.title;
    return out;
}

void TeacherDeviceCalendar::loadCalendars() {
    const DeviceCalendars& source = DeviceCalendars::shared();
    if (source.authorization() != DeviceCalendars::Authorization::fullAccess)
        return;
    std::vector<DeviceCalendars::Calendar> list = source.calendars();
    QCollator collator(TeacherEnvironment::current().locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "Week 2" sorts before "Week 10".
    collator.setNumericMode(true);
    // Titles that compare equal, such as "Work" and "work", keep the source's order.
    std::stable_sort(list.begin(), list.end(), [&](const auto& a, const auto& b) {
        return collator.compare(a.title, b.title) < 0;
    });
    // Replaced before the signal, so a slot reading the titles gets the new list.
    m_calendars = std::move(list);
    emit calendarsChanged();
}
