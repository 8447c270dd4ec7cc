#pragma once

// The device's event calendars, as far as the app may see them. The desktop has no calendar
// store whose access it could report, so the system source answers "not determined" and lists
// nothing; access is never requested and no event is read.

#include <QString>

#include <vector>

class DeviceCalendars {
public:
    enum class Authorization { notDetermined, restricted, denied, writeOnly, fullAccess };

    struct Calendar {
        QString identifier;
        QString title;
        bool operator==(const Calendar&) const = default;
    };

    virtual ~DeviceCalendars() = default;

    virtual Authorization authorization() const = 0;
    // Every event calendar; meaningful only with full access.
    virtual std::vector<Calendar> calendars() const = 0;

    // The system source unless a test installed another.
    static DeviceCalendars& shared();
    static void install(DeviceCalendars* source); // nullptr restores the system source
};

class SystemDeviceCalendars final : public DeviceCalendars {
public:
    Authorization authorization() const override { return Authorization::notDetermined; }
    std::vector<Calendar> calendars() const override { return {}; }
};
