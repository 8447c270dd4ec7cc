// Every benchmark runs with a home of its own: the settings it saves, the data, caches and state
// the app and Qt keep under the home are written into a temporary folder of the run, removed
// when the process ends, never into the home of whoever runs it. Made before main, so nothing
// the process does sees the real home; processes it starts inherit the folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>

namespace {

class BenchHome {
public:
    BenchHome() {
        if (!m_dir.isValid())
            return;
        const QByteArray realHome = qgetenv("HOME");
        // A display's authority stays where it was found.
        if (qEnvironmentVariableIsEmpty("XAUTHORITY") && !realHome.isEmpty()
            && QFile::exists(QFile::decodeName(realHome) + QStringLiteral("/.Xauthority")))
            qputenv("XAUTHORITY", realHome + "/.Xauthority");
        const QString home = m_dir.path();
        qputenv("HOME", QFile::encodeName(home));
        for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_DATA_HOME", ".local/share"},
                                               std::pair{"XDG_CACHE_HOME", ".cache"}, std::pair{"XDG_STATE_HOME", ".local/state"}}) {
            const QString path = home + QLatin1Char('/') + QLatin1String(folder);
            QDir().mkpath(path);
            qputenv(variable, QFile::encodeName(path));
        }
    }

private:
    QTemporaryDir m_dir;
};

const BenchHome benchHome;

} // namespace
