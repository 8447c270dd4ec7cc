#pragma once

// The practice home page's view of the session: the starting points, the lesson summary from
// the student's settings, the selected unfinished practice session, the chart to resume and
// the tools it opens. It keeps no data of its own.

#include "Veltrane/Session/SessionViewModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ZavePracticeHomeModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The setting "practice.teacherEnabled".
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY settingsChanged)
    // Teacher, lesson day (unless "Not set") and time, the ones not empty, joined by " · ".
    Q_PROPERTY(QString lessonSummary READ lessonSummary NOTIFY settingsChanged)
    // The selected practice session while it is unfinished.
    Q_PROPERTY(bool hasSessionRow READ hasSessionRow NOTIFY changed)
    Q_PROPERTY(QString sessionTitle READ sessionTitle NOTIFY changed)
    Q_PROPERTY(bool sessionRunning READ sessionRunning NOTIFY changed)
    // The chart to resume: its name ("PDF" when its file is gone) and its page counted from 1.
    Q_PROPERTY(bool hasResumeChart READ hasResumeChart NOTIFY changed)
    Q_PROPERTY(QString chartName READ chartName NOTIFY changed)
    Q_PROPERTY(int chartPage READ chartPage NOTIFY changed)

public:
    explicit ZavePracticeHomeModel(QObject* parent = nullptr);

    static constexpr const char* teacherNameKey = "student.teacherName";
    static constexpr const char* lessonDayKey = "student.lessonDay";
    static constexpr const char* lessonTimeKey = "student.lessonTime";

    bool teacherMode() const;
    QString lessonSummary() const;
    bool hasSessionRow() const { return m_hasSessionRow; }
    QString sessionTitle() const { return m_sessionTitle; }
    bool sessionRunning() const { return m_sessionRunning; }
    bool hasResumeChart() const { return m_hasResumeChart; }
    QString chartName() const { return m_chartName; }
    int chartPage() const { return m_chartPage; }

    // The three joined as the summary caption shows them.
    static QString summary(const QString& teacher, const QString& day, const QString& time);

    // "Free Exploration": a practice session of the idea "free".
    Q_INVOKABLE void beginFree();
    // "Find the Beat": the drums layer on, then the rhythm page.
    Q_INVOKABLE void findTheBeat();
    // Opens a tool by its name ("tune", "tempo", "recorder", "reader", "audioWorkspace").
    Q_INVOKABLE void openTool(const QString& tool);
    // Goes to a destination by its name ("Rhythm", "Harmony").
    Q_INVOKABLE void navigate(const QString& destination);
    Q_INVOKABLE void openSession();
    Q_INVOKABLE void resumeChart();
    // The student's settings are read again (the lesson form writes them).
    Q_INVOKABLE void reloadSettings() { emit settingsChanged(); }

signals:
    void changed();
    void settingsChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    bool m_hasSessionRow = false;
    QString m_sessionTitle;
    bool m_sessionRunning = false;
    bool m_hasResumeChart = false;
    QString m_chartName;
    int m_chartPage = 0;
};

// The practice list: the items of the session's list, edited in place, added at the end and
// practised.
class ZavePracticeListModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Items {taskID, text, isDone}, in stored order.
    Q_PROPERTY(QVariantList tasks READ tasks NOTIFY changed)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QVariantList tasks() const { return m_tasks; }
    int taskCount() const { return int(m_tasks.size()); }

    // Whether the add text holds anything once trimmed.
    Q_INVOKABLE static bool canAdd(const QString& text);
    // Appends the text trimmed at both ends; blank text adds nothing.
    Q_INVOKABLE bool add(const QString& text);
    Q_INVOKABLE void setText(const QString& taskID, const QString& text);
    Q_INVOKABLE void setDone(const QString& taskID, bool done);
    Q_INVOKABLE void practice(const QString& taskID);

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    void rebuild();
    QVariantList m_tasks;
};
