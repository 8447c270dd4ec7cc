/*
 * Presents one model store to QML, reading its values from the store on each call and caching
 * nothing here. store() picks the store given through setStore(), or else the shared one. QML
 * learns of changes because connectStore() relays the store's signals into changed(), so that link
 * has to be remade whenever another store is shown.
 */
#include "Veltrane/Speech/screens/LessonSpeechSettingsModel.h"

#include "Veltrane/Speech/LessonOfflineModelStore.h"

LessonSpeechSettingsModel::LessonSpeechSettingsModel(QObject* parent) : QObject(parent) {}

LessonOfflineModelStore& LessonSpeechSettingsModel::store() const {
    return m_given ? *m_given : LessonOfflineModelStore::shared();
}

QObject* LessonSpeechSettingsModel::storeObject() const { return m_given.data(); }

void LessonSpeechSettingsModel::setStore(QObject* object) {
    auto* given = qobject_cast<LessonOfflineModelStore*>(object);
    // The m_followed test lets a first call with null through: m_given starts null as well, so the
    // two compare equal before anything is connected.
    if (given == m_given && m_followed)
        return;
    m_given = given;
    connectStore();
    emit storeChanged();
    emit changed();
}

// Follows the store it shows, and only that one.
void LessonSpeechSettingsModel::connectStore() {
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = &store();
    for (auto signal : {&LessonOfflineModelStore::readyChanged, &LessonOfflineModelStore::busyChanged,
                        &LessonOfflineModelStore::progressChanged, &LessonOfflineModelStore::messageChanged,
                        &LessonOfflineModelStore::enabledChanged})
        connect(m_followed, signal, this, &LessonSpeechSettingsModel::changed);
}

void LessonSpeechSettingsModel::componentComplete() {
    // When QML has already assigned a store, setStore() made the connections and nothing is left
    // to do here.
    if (!m_followed) {
        connectStore();
        emit changed();
    }
}

bool LessonSpeechSettingsModel::ready() const { return store().ready(); }
bool LessonSpeechSettingsModel::busy() const { return store().busy(); }
double LessonSpeechSettingsModel::progress() const { return store().progress(); }
QString LessonSpeechSettingsModel::message() const { return store().message().value_or(QString()); }
bool LessonSpeechSettingsModel::hasMessage() const { return store().message().has_value(); }
bool LessonSpeechSettingsModel::enabled() const { return store().enabled(); }

QString LessonSpeechSettingsModel::downloadSize() const { return sizeText(store().downloadBytes()); }

QString LessonSpeechSettingsModel::sizeText(qint64 bytes) {
    if (bytes <= 0)
        return {};
    // Adding half a megabyte before the integer division rounds to the nearest: 37,499,999 bytes
    // give 37 and 37,500,000 give 38. Anything below 500,000 gives 0 and gets the wording below.
    const qint64 megabytes = (bytes + 500'000) / 1'000'000;
    if (megabytes < 1)
        return QStringLiteral("less than 1 MB");
    return QStringLiteral("about %1 MB").arg(megabytes);
}

void LessonSpeechSettingsModel::download() { store().startDownload(); }
void LessonSpeechSettingsModel::pause() { store().pauseDownload(); }
void LessonSpeechSettingsModel::setEnabled(bool enabled) { store().setEnabled(enabled); }
