#pragma once

// Where the app keeps what the user saves: one folder for every binary of the app.

#include <QString>

namespace common::datafolder {

// $VELTRANE_DATA_DIR when set, otherwise "Veltrane" in the user's data folder
// (~/.local/share/Veltrane). Empty when no data folder is known. Nothing is created.
QString location();

// A short name (16 hex digits) that only this data folder has, for what one profile keeps apart
// from another outside its folder (the single-instance socket, mail attachments). The same
// folder, however it is written or reached through links, gives the same name, also before it
// is made.
QString identity(const QString& folder);

// Whether VELTRANE_DATA_DIR chose the location (then no older folder is looked at).
bool isOverridden();

// Where the settings live when VELTRANE_DATA_DIR chose the data folder: its "Settings" folder,
// so that another data folder is another profile, settings and all. Empty otherwise: the
// settings stay in the platform's place (~/.config/Veltrane).
QString settingsLocation();

// Points every QSettings of the process at settingsLocation() when there is one. Called once at
// start, before any setting is read.
void keepSettingsBesideData();

// The folder that earlier builds used: the application data folder of the running
// executable, which depends on its name. Empty when there is none.
QString legacyLocation();

} // namespace common::datafolder
