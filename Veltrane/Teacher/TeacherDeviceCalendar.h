#pragma once

// The device's event calendars offered for lesson times, listed only when calendar access has
// already been granted. One instance for the run; changed on the GUI thread only.

#include "Veltrane/Platform/DeviceCalendars.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TeacherDeviceCalendar : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calendarTitles READ calendarTitles NOTIFY calendarsChanged)
    Q_PROPERTY(bool busy READ busy CONSTANT)

public:
    static TeacherDeviceCalendar& shared();

    const std::vector<DeviceCalendars::Calendar>& calendars() const { return m_calendars; }
    QStringList calendarTitles() const;
    std::optional<QString> message() const { return m_message; }
    bool busy() const { return m_busy; }

    // With full access, every calendar sorted by title as a file browser sorts names (case
    // apart, digits by value); otherwise the list stays as it is.
    void loadCalendars();

signals:
    void calendarsChanged();

private:
    std::vector<DeviceCalendars::Calendar> m_calendars;
    std::optional<QString> m_message;
    bool m_busy = false;
};
