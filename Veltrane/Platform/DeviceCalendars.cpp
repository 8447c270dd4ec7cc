/*
 * Hands out the installed calendar source, or else a system one; an installed pointer is only
 * borrowed, so it must outlive its use.
 */
#include "Veltrane/Platform/DeviceCalendars.h"

namespace {
DeviceCalendars*& installedCalendars() {
    static DeviceCalendars* source = nullptr;
    return source;
}
} // namespace

DeviceCalendars& DeviceCalendars::shared() {
    static SystemDeviceCalendars system;
    return installedCalendars() ? *installedCalendars() : system;
}

void DeviceCalendars::install(DeviceCalendars* source) { installedCalendars() = source; }
