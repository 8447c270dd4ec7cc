// The data folder chosen by VELTRANE_DATA_DIR carries its own settings: a second data folder is
// a second profile, not the first one's settings over other music.

#include "support/TestSupport.h"

#include "Common/DataFolder.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

TEST(DataFolder, SettingsStayBesideAChosenDataFolder) {
    const QByteArray previous = qgetenv("VELTRANE_DATA_DIR");
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());

    qunsetenv("VELTRANE_DATA_DIR");
    EXPECT_EQ(common::datafolder::settingsLocation(), QString()) << "the platform's place without the variable";

    qputenv("VELTRANE_DATA_DIR", QFile::encodeName(data.path()));
    EXPECT_EQ(common::datafolder::settingsLocation(), data.path() + QStringLiteral("/Settings"));
    common::datafolder::keepSettingsBesideData();
    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                           QStringLiteral("Veltrane"));
        settings.setValue(QStringLiteral("veltrane.textSize"), QStringLiteral("xLarge"));
        settings.sync();
        EXPECT_EQ(settings.fileName(), data.path() + QStringLiteral("/Settings/Veltrane/Veltrane.conf"));
    }
    EXPECT_TRUE(QFile::exists(data.path() + QStringLiteral("/Settings/Veltrane/Veltrane.conf")));

    if (previous.isNull())
        qunsetenv("VELTRANE_DATA_DIR");
    else
        qputenv("VELTRANE_DATA_DIR", previous);
}

} // namespace
