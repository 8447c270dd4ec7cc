/*
 * Turns teacher records into values QML can hold and back again, and keeps a view-model subscribed
 * to one teacher store. The conversions back refuse what they do not recognise, so callers get an
 * absent value rather than a default record. The follower subscribes lazily: the first read
 * through store() makes the connections, and setStore drops them and connects to the new store.
 */
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include "Common/UuidText.h"
#include "Veltrane/Teacher/TeacherStore.h"

namespace teacherscreen {

QString idText(const QUuid& id) { return common::uuids::upper(id); }

std::optional<QUuid> idFrom(const QString& text) {
    const QUuid id = QUuid::fromString(text);
    // QUuid also reads the 38-character form in braces; the length test admits just the bare
    // 36-character form.
    if (id.isNull() || text.size() != 36)
        return std::nullopt;
    return id;
}

QVariant materialValue(const TeacherMaterial& material) { return QVariant::fromValue(material); }

std::optional<TeacherMaterial> materialFrom(const QVariant& value) {
    // The type must match exactly, because value() would otherwise hand back a default-built
    // material for a foreign value.
    if (value.metaType() != QMetaType::fromType<TeacherMaterial>())
        return std::nullopt;
    return value.value<TeacherMaterial>();
}

QVariantList materialValues(const std::vector<TeacherMaterial>& materials) {
    QVariantList out;
    out.reserve(qsizetype(materials.size()));
    for (const TeacherMaterial& m : materials)
        out << materialValue(m);
    return out;
}

std::vector<TeacherMaterial> materialsFrom(const QVariantList& values) {
    std::vector<TeacherMaterial> out;
    // Entries that are not materials are skipped, so the result can be shorter than the input.
    for (const QVariant& v : values)
        if (auto m = materialFrom(v))
            out.push_back(std::move(*m));
    return out;
}

QString inclusionText(bool included) {
    return included ? QStringLiteral("Included") : QStringLiteral("Not included");
}

} // namespace teacherscreen

TeacherStoreFollower::TeacherStoreFollower(QObject* parent) : QObject(parent) {}

QObject* TeacherStoreFollower::storeObject() const { return &store(); }

QString TeacherStoreFollower::recordingLessonID() const {
    const std::optional<QUuid> lesson = store().recordingID();
    return lesson ? teacherscreen::idText(*lesson) : QString();
}

TeacherStore& TeacherStoreFollower::store() const {
    if (!m_connected)
        const_cast<TeacherStoreFollower*>(this)->connectStore();
    return m_store ? *m_store : TeacherStore::shared();
}

void TeacherStoreFollower::setStore(QObject* object) {
    auto* next = qobject_cast<TeacherStore*>(object);
    // Before the first connection even an unchanged null store goes on, so that the subscription
    // gets made.
    if (m_connected && next == m_store)
        return;
    // An object of another type casts to null, which selects the shared store.
    m_store = next;
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_connected = false;
    connectStore();
    emit storeChanged();
    storeUpdated();
    emit changed();
}

void TeacherStoreFollower::connectStore() {
    m_connected = true;
    TeacherStore* s = m_store ? m_store.data() : &TeacherStore::shared();
    const auto update = [this] {
        storeUpdated();
        emit changed();
    };
    m_connections.push_back(connect(s, &TeacherStore::ledgerChanged, this, update));
    m_connections.push_back(connect(s, &TeacherStore::messageChanged, this, update));
    m_connections.push_back(connect(s, &TeacherStore::recordingChanged, this, update));
}
