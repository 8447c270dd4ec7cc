#pragma once

// A data folder, settings and temporary folders of the test's own, for the speech tests that
// reach the model store and the transcriber's settings.

#include "support/TestSupport.h"

#include "Veltrane/Speech/LessonOfflineModelStore.h"
#include "Veltrane/Speech/LessonTranscriber.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace speechtests {

class SpeechFolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VELTRANE_DATA_DIR", QFile::encodeName(m_data.path()).constData(), 1);
        clearSettings();
    }
    void TearDown() override {
        ::unsetenv("VELTRANE_DATA_DIR");
        clearSettings();
    }

    // A model store over a folder that holds no model.
    LessonOfflineModelStore::Options withoutModel() const {
        LessonOfflineModelStore::Options options;
        options.root = m_files.filePath(QStringLiteral("none"));
        return options;
    }

    // A 16 kHz recording among the test's files.
    QString write(const QString& name, const std::vector<std::int16_t>& samples) {
        const QString path = m_files.filePath(name);
        platform::writeSpeechSamples(path, samples);
        return path;
    }

    // The transcriber's environment without the whole-file engine, so the downloaded model or
    // the sections serve it.
    static LessonTranscriber::Environment withoutWholeFile(LessonTranscriber::Environment environment) {
        environment.analyserLocale = [](const QString&) { return std::optional<QString>(); };
        return environment;
    }

    testsupport::ScopedTempPath m_temp;
    QTemporaryDir m_data;
    QTemporaryDir m_files;

private:
    static void clearSettings() {
        QSettings().remove(QLatin1String(LessonOfflineModelStore::enabledKey));
        QSettings().remove(QLatin1String(LessonTranscriber::languageKey));
    }
};

} // namespace speechtests
