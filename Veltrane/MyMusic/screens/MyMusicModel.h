#pragma once

// The My Music page's view of the session: the counts in the section headers, the saved
// setups, routines and strums as lists, and every action of the page. Views never edit the
// session themselves; they call these.

#include "Veltrane/Style/KeyedListModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ZaveSession;
struct ZaveRoutine;

class MyMusicModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Loaded and not waiting for recovery: the saved document may change.
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY stateChanged)
    // canEdit, and neither a take nor anything else holds the microphone.
    Q_PROPERTY(bool canRecall READ canRecall NOTIFY stateChanged)

    Q_PROPERTY(int chartCount READ chartCount NOTIFY countsChanged)
    Q_PROPERTY(int recordingCount READ recordingCount NOTIFY countsChanged)
    Q_PROPERTY(int savedSetupCount READ savedSetupCount NOTIFY countsChanged)
    Q_PROPERTY(int routineCount READ routineCount NOTIFY countsChanged)
    Q_PROPERTY(int strumCount READ strumCount NOTIFY countsChanged)

    // Rows {setupID, title, tempoText, hasComposition, savedText}; ids in upper-case text.
    Q_PROPERTY(KeyedListModel* savedSetups READ savedSetups CONSTANT)
    // Rows {routineID, title, displayTitle}.
    Q_PROPERTY(KeyedListModel* routines READ routines CONSTANT)
    // Rows {strumID, title}.
    Q_PROPERTY(KeyedListModel* strums READ strums CONSTANT)
    // The choices of a routine step's setup picker: "Current zave settings", then each saved
    // setup's title.
    Q_PROPERTY(QStringList setupChoices READ setupChoices NOTIFY setupChoicesChanged)

public:
    explicit MyMusicModel(QObject* parent = nullptr);

    bool canEdit() const;
    bool canRecall() const;
    int chartCount() const;
    int recordingCount() const;
    int savedSetupCount() const;
    int routineCount() const;
    int strumCount() const;
    KeyedListModel* savedSetups() const { return m_savedSetups; }
    KeyedListModel* routines() const { return m_routines; }
    KeyedListModel* strums() const { return m_strums; }
    QStringList setupChoices() const;

    // Empty after trimming spaces and newlines from both ends, as the session trims titles.
    Q_INVOKABLE static bool isBlank(const QString& text);
    // "92 BPM": the tempo truncated toward zero.
    static QString tempoText(double tempoBPM);
    // "Saved 16 Dec 2026, 22:55", in local time.
    static QString savedText(const QDateTime& savedAt);
    // Whether the current music equals a saved setup, so loading another loses nothing.
    Q_INVOKABLE bool currentMusicIsKept() const;

    // Saved setups, by the id's text. The two partial loads answer whether they were applied.
    Q_INVOKABLE bool recallProgression(const QString& setupID);
    Q_INVOKABLE bool recallRhythm(const QString& setupID);
    Q_INVOKABLE void restoreSetup(const QString& setupID);
    Q_INVOKABLE void renameSetup(const QString& setupID, const QString& title);
    Q_INVOKABLE void deleteSetup(const QString& setupID);

    // Routines. Every change is written back to the session's list, which saves it.
    Q_INVOKABLE void addRoutine(const QString& title);
    Q_INVOKABLE void setRoutineTitle(const QString& routineID, const QString& title);
    Q_INVOKABLE void addStep(const QString& routineID);
    Q_INVOKABLE void setStepTitle(const QString& routineID, const QString& stepID, const QString& title);
    Q_INVOKABLE void setStepMinutes(const QString& routineID, const QString& stepID, int minutes);
    // 0 chooses no setup (the current settings); n chooses the n-th saved setup.
    Q_INVOKABLE void setStepSetup(const QString& routineID, const QString& stepID, int choice);
    // Starts a practice run for the step and opens the practice tool.
    Q_INVOKABLE void practiceStep(const QString& routineID, const QString& stepID);

    // Strums.
    Q_INVOKABLE void useStrum(const QString& strumID);

    // Brings up a tool by its raw value ("strum", "audioWorkspace"): in its own window where
    // it has one and the shell installed the window opener, else as the shell's sheet.
    Q_INVOKABLE void openTool(const QString& tool);

signals:
    void stateChanged();
    void countsChanged();
    void setupChoicesChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refreshLists();
    void editRoutine(const QString& routineID, const std::function<void(ZaveRoutine&)>& edit);
    static std::optional<QUuid> idFrom(const QString& text);

    KeyedListModel* m_savedSetups;
    KeyedListModel* m_routines;
    KeyedListModel* m_strums;
};

// The steps of one routine, for its panel on the page: rows {stepID, title, displayTitle,
// minutes, setupChoice}.
class RoutineStepListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* session READ sessionObject WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString routineID READ routineID WRITE setRoutineID NOTIFY routineIDChanged)

public:
    explicit RoutineStepListModel(QObject* parent = nullptr);

    QObject* sessionObject() const;
    void setSession(QObject* session);
    const QString& routineID() const { return m_routineID; }
    void setRoutineID(const QString& id);

signals:
    void sessionChanged();
    void routineIDChanged();

private:
    void refresh();

    QPointer<ZaveSession> m_session;
    QString m_routineID;
};
