#pragma once

// Every QML file an engine asks for (its loader thread asks too): for tests of what a screen
// loads before it is shown. Install with QQmlEngine::addUrlInterceptor before the first load.

#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QSet>
#include <QString>
#include <QUrl>

namespace testsupport {

class QmlFilesLoaded : public QQmlAbstractUrlInterceptor {
public:
    QUrl intercept(const QUrl& url, DataType type) override {
        if (type == QmlFile) {
            QMutexLocker lock(&m_mutex);
            m_files.insert(url.toString());
        }
        return url;
    }
    // `file`: under the app's modules, e.g. "ShellScreens/ZaveShell.qml".
    bool loaded(const QString& file) const {
        QMutexLocker lock(&m_mutex);
        return m_files.contains(QStringLiteral("qrc:/qt/qml/Veltrane/") + file);
    }
    bool loaded(const char* file) const { return loaded(QString::fromUtf8(file)); }
    // The files' names alone, e.g. "ZaveShell.qml".
    QSet<QString> names() const {
        QMutexLocker lock(&m_mutex);
        QSet<QString> names;
        for (const QString& file : m_files)
            names.insert(QUrl(file).fileName());
        return names;
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_files;
};

} // namespace testsupport
