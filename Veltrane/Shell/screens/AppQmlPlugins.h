#pragma once

// The QML modules the app starts, as static plugins: the app's entry, its start-up benchmark and
// the start-up tests include this one list, so each starts exactly what the app starts.
// Include it once per executable (each include registers the plugins again).

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Veltrane_StylePlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_MyMusicScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_DrumsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_HarmonyScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_GuitarScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_PracticeScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LessonsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_RecordingScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SpeechScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_AudioLibraryScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_StemsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_LensesScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TunerScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_WrapUpsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TeacherScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_SessionControlsScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_TransportScreensPlugin)
Q_IMPORT_QML_PLUGIN(Veltrane_ShellScreensPlugin)
