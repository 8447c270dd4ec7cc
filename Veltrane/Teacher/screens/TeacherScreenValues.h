#pragma once

// How teacher records travel between the teacher screens' QML and their view-models: a
// material as an opaque value, record ids as upper-case UUID text, and the store the screens
// follow (the app's shared one unless a host or test hands over another).

#include "Veltrane/Teacher/TeacherMaterial.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <optional>
#include <vector>

class TeacherStore;


namespace teacherscreen {

QString idText(const QUuid& id);
// A UUID text in either case; absent for anything else, the empty text included.
std::optional<QUuid> idFrom(const QString& text);

QVariant materialValue(const TeacherMaterial& material);
std::optional<TeacherMaterial> materialFrom(const QVariant& value);
QVariantList materialValues(const std::vector<TeacherMaterial>& materials);
std::vector<TeacherMaterial> materialsFrom(const QVariantList& values);

// "Included" or "Not included".
QString inclusionText(bool included);

} // namespace teacherscreen

// A teacher screen's view-model: it follows one teacher store (`store`, the shared one until
// another is set) and tells its view to redraw whenever the library, the store's message or
// the recording changes.
class TeacherStoreFollower : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* store READ storeObject WRITE setStore NOTIFY storeChanged)
    // The lesson being recorded now; empty when none is.
    Q_PROPERTY(QString recordingLessonID READ recordingLessonID NOTIFY changed)

public:
    explicit TeacherStoreFollower(QObject* parent = nullptr);
    QString recordingLessonID() const;

    QObject* storeObject() const;
    void setStore(QObject* store);
    TeacherStore& store() const;

signals:
    void storeChanged();
    void changed();

protected:
    // Called after the store changed anything the screens show, before `changed`.
    virtual void storeUpdated() {}

private:
    void connectStore();
    QPointer<TeacherStore> m_store;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_connected = false;
};
