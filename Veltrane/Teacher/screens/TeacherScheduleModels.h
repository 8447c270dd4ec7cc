#pragma once

// The lesson times kept on the device: the "Schedule & Calendar" list and the "Lesson time"
// editor of one entry. The editor works on a copy; the library changes only through Save and
// "Delete lesson time" (and the list's delete), each a store operation.

#include "Veltrane/Teacher/TeacherSchedule.h"
#include "Veltrane/Teacher/screens/TeacherScreenValues.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class TeacherScheduleModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    // {id, name, when, zone} per lesson time, in stored order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString info READ info NOTIFY infoChanged)
    // The entry open in the editor (a schedule value), or nothing.
    Q_PROPERTY(QVariant editing READ editing NOTIFY editingChanged)

public:
    using TeacherStoreFollower::TeacherStoreFollower;

    QVariantList rows() const;
    QString info() const { return m_info; }
    QVariant editing() const;

    // "Mar 14, 2026 at 4:30 PM" in the device's locale and zone.
    static QString dateText(const QDateTime& moment, const QTimeZone& zone);

    // Each time the list is shown: the device-calendar state from the library, the calendar list.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void add();
    Q_INVOKABLE void edit(const QString& id);
    Q_INVOKABLE void remove(const QStringList& ids);
    Q_INVOKABLE void closeEditor();

signals:
    void infoChanged();
    void editingChanged();

private:
    QString m_info;
    std::optional<TeacherLocalSchedule> m_editing;
    QStringList m_calendarIDs;
    std::map<QString, QUuid> m_mappings;
};

class TeacherScheduleEditorModel : public TeacherStoreFollower {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant slot READ slotValue WRITE setSlot NOTIFY slotChanged)
    Q_PROPERTY(QStringList students READ students NOTIFY changed)
    Q_PROPERTY(int studentIndex READ studentIndex NOTIFY slotChanged)
    // "yyyy-MM-dd HH:mm" in the entry's zone.
    Q_PROPERTY(QString dateText READ dateText NOTIFY slotChanged)
    Q_PROPERTY(QStringList durations READ durations CONSTANT)
    Q_PROPERTY(int durationIndex READ durationIndex NOTIFY slotChanged)
    Q_PROPERTY(bool weekly READ weekly NOTIFY slotChanged)
    Q_PROPERTY(QString timeZoneID READ timeZoneID NOTIFY slotChanged)
    // False while the entry has no zone this computer can expand (the system's own is unknown):
    // the teacher types one.
    Q_PROPERTY(bool zoneKnown READ zoneKnown NOTIFY slotChanged)
    // {label, day} for up to eight coming lessons of a weekly entry.
    Q_PROPERTY(QVariantList skipChoices READ skipChoices NOTIFY slotChanged)
    Q_PROPERTY(bool hasSkipped READ hasSkipped NOTIFY slotChanged)
    Q_PROPERTY(bool stored READ stored NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    using TeacherStoreFollower::TeacherStoreFollower;

    static const std::vector<int>& durationMinutes();

    QVariant slotValue() const;
    void setSlot(const QVariant& slot);
    const std::optional<TeacherLocalSchedule>& working() const { return m_slot; }
    QStringList students() const;
    int studentIndex() const;
    QString dateText() const;
    QStringList durations() const;
    int durationIndex() const;
    bool weekly() const { return m_slot && m_slot->weekly; }
    QString timeZoneID() const { return m_slot ? m_slot->timeZoneID : QString(); }
    bool zoneKnown() const;
    QVariantList skipChoices() const;
    bool hasSkipped() const { return m_slot && !m_slot->excludedDays.isEmpty(); }
    bool stored() const;
    QString error() const { return m_error.value_or(QString()); }

    Q_INVOKABLE void setStudent(int index);
    // False (the copy unchanged, the error naming the form to use) for text that is not a date
    // and time in that form.
    Q_INVOKABLE bool setDateText(const QString& text);
    // A zone by name; the lesson keeps its wall-clock time. False (with the error) for a name
    // this computer does not know.
    Q_INVOKABLE bool setTimeZoneText(const QString& text);
    Q_INVOKABLE void setDuration(int index);
    Q_INVOKABLE void setWeekly(bool weekly);
    Q_INVOKABLE void skip(const QString& day);
    Q_INVOKABLE void restoreSkipped();
    Q_INVOKABLE bool save();
    Q_INVOKABLE void deleteEntry();

signals:
    void slotChanged();
    void errorChanged();

private:
    QTimeZone zone() const;
    void edited();
    void setError(std::optional<QString> error);

    std::optional<TeacherLocalSchedule> m_slot;
    std::optional<QString> m_error;
};
