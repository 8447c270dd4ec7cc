/*
 * Mirrors a teacher store's pairing and sync state for the screen and passes its requests on to
 * the store. Attaching a store, or a pairing signal from it, starts an asynchronous read of the
 * kept record, which fills the endpoint and fingerprint and then announces the change.
 */
#include "Veltrane/Teacher/screens/TeacherPairingModel.h"

void TeacherPairingModel::setStore(QObject* store) {
    // An object of another type casts to null and so detaches the present store.
    auto* teacher = qobject_cast<TeacherStore*>(store);
    if (teacher == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = teacher;
    if (m_store) {
        connect(m_store, &TeacherStore::messageChanged, this, &TeacherPairingModel::changed);
        connect(m_store, &TeacherStore::syncStateChanged, this, &TeacherPairingModel::changed);
        connect(m_store, &TeacherStore::pairedChanged, this, &TeacherPairingModel::refreshPairing);
        connect(m_store, &TeacherStore::pairingFlagRead, this, &TeacherPairingModel::refreshPairing);
    }
    emit storeChanged();
    refreshPairing();
}

QString TeacherPairingModel::title() const {
    return paired() ? QStringLiteral("Paired computer (optional)") : QStringLiteral("Local computer connection (optional)");
}

void TeacherPairingModel::refreshPairing() { readPairing(); }

QCoro::Task<> TeacherPairingModel::readPairing() {
    // This object may be destroyed while the read is suspended, so the pointer is tested before
    // any member is touched.
    const QPointer<TeacherPairingModel> self(this);
    const quint64 read = ++m_reads;
    std::optional<TeacherPairing> pairing;
    try {
        pairing = co_await TeacherClient::loadPairing();
    } catch (const std::exception&) {
    }
    // Only the newest read counts: a slower, older one never shows a replaced record.
    if (!self || read != m_reads)
        co_return;
    // A failed read looks like no record: both texts end up empty.
    m_endpoint = pairing ? pairing->endpoint : QString();
    m_fingerprint.clear();
    if (pairing) {
        const QString pin = pairing->certificateSHA256.toLower();
        // "AB12CD34" becomes "ab12 cd34".
        for (qsizetype i = 0; i < pin.size(); i += 4)
            m_fingerprint += (i ? QStringLiteral(" ") : QString()) + pin.mid(i, 4);
    }
    emit changed();
}

void TeacherPairingModel::importFile(const QUrl& file) {
    if (!m_store || file.isEmpty())
        return;
    m_store->pair(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

void TeacherPairingModel::chooserFailed(const QString& error) {
    if (m_store)
        m_store->report(error);
}

void TeacherPairingModel::refreshStudents() {
    // A sync already under way is not started a second time.
    if (m_store && !m_store->syncingStudents())
        m_store->syncStudents(true);
}
