#pragma once

// The practice session editor's view of one run of the session: its name, goal and notes,
// the timer readout and buttons, its instructions, the backing, the takes and next tasks,
// the chart and setup links and the closing actions, each action a session operation.

#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariantList>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

struct ZavePracticeRun;
struct ZavePracticeGuide;

class ZavePracticeRunModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString runID READ runID WRITE setRunID NOTIFY runIDChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString goal READ goal NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY changed)
    Q_PROPERTY(QString helpTitle READ helpTitle NOTIFY changed)
    Q_PROPERTY(QString helpDetail READ helpDetail NOTIFY changed)
    Q_PROPERTY(QString originText READ originText NOTIFY changed)
    Q_PROPERTY(bool originIsPreset READ originIsPreset NOTIFY changed)
    // The practised time, redrawn once a second while the timer runs.
    Q_PROPERTY(QString readout READ readout NOTIFY readoutChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY changed)
    Q_PROPERTY(QString targetText READ targetText NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)
    // Neither the microphone nor a take is busy.
    Q_PROPERTY(bool soundFree READ soundFree NOTIFY changed)
    // No take is being prepared, recorded or saved.
    Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)
    Q_PROPERTY(bool hasGuide READ hasGuide NOTIFY changed)
    Q_PROPERTY(QString guideTag READ guideTag NOTIFY changed)
    Q_PROPERTY(QString guideBody READ guideBody NOTIFY changed)
    Q_PROPERTY(QStringList guideSteps READ guideSteps NOTIFY changed)
    Q_PROPERTY(QString guideQuestion READ guideQuestion NOTIFY changed)
    Q_PROPERTY(bool isModeStudy READ isModeStudy NOTIFY changed)
    // The idea of the run's resolved instructions, else its own.
    Q_PROPERTY(QString resolvedIdeaID READ resolvedIdeaID NOTIFY changed)
    Q_PROPERTY(QString audioStatus READ audioStatus NOTIFY changed)
    // The sections the run's idea asks for; told only when one of them comes or goes, since
    // making a section may edit the run.
    Q_PROPERTY(bool showsDronePads READ showsDronePads NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsKeyboard READ showsKeyboard NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsMinorScaleLab READ showsMinorScaleLab NOTIFY sectionsChanged)
    Q_PROPERTY(bool showsChordLens READ showsChordLens NOTIFY sectionsChanged)
    // The "Record take" controls are on screen: a take they start becomes a take of this run
    // once it is saved.
    Q_PROPERTY(bool recordsTakes READ recordsTakes WRITE setRecordsTakes NOTIFY changed)
    // Takes {takeID, caption, note, recording: "none" | "available" | "removed", playText}.
    Q_PROPERTY(QVariantList takes READ takes NOTIFY changed)
    Q_PROPERTY(int takeCount READ takeCount NOTIFY changed)
    Q_PROPERTY(bool canAddTake READ canAddTake NOTIFY changed)
    // "Choose a recording", then each saved recording that is not removed.
    Q_PROPERTY(QStringList recordingChoices READ recordingChoices NOTIFY changed)
    Q_PROPERTY(int recordingIndex READ recordingIndex NOTIFY changed)
    // Next tasks {taskID, text, kept, canKeep}.
    Q_PROPERTY(QVariantList tasks READ tasks NOTIFY changed)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY changed)
    Q_PROPERTY(bool canAddTask READ canAddTask NOTIFY changed)
    Q_PROPERTY(bool sourceTaskShown READ sourceTaskShown NOTIFY changed)
    Q_PROPERTY(bool sourceTaskDone READ sourceTaskDone NOTIFY changed)
    Q_PROPERTY(QStringList chartChoices READ chartChoices NOTIFY changed)
    Q_PROPERTY(int chartIndex READ chartIndex NOTIFY changed)
    Q_PROPERTY(bool chartLinked READ chartLinked NOTIFY changed)
    Q_PROPERTY(bool canResumeChart READ canResumeChart NOTIFY changed)
    // The chart reader has no screen yet: the link is kept but cannot open.
    Q_PROPERTY(QStringList setupChoices READ setupChoices NOTIFY changed)
    Q_PROPERTY(int setupIndex READ setupIndex NOTIFY changed)
    Q_PROPERTY(bool setupLinked READ setupLinked NOTIFY changed)
    Q_PROPERTY(bool canRestoreSetup READ canRestoreSetup NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool nextStepShown READ nextStepShown NOTIFY changed)
    Q_PROPERTY(bool nextStepEnabled READ nextStepEnabled NOTIFY changed)

public:
    explicit ZavePracticeRunModel(QObject* parent = nullptr);

    QString runID() const;
    void setRunID(const QString& id);

    bool exists() const;
    QString title() const;
    QString goal() const;
    QString notes() const;
    QString displayTitle() const;
    QString helpTitle() const;
    QString helpDetail() const;
    QString originText() const;
    bool originIsPreset() const;
    QString readout() const;
    QString stateText() const;
    QString targetText() const;
    bool running() const;
    bool finished() const;
    QString toggleText() const;
    bool soundFree() const;
    bool canFinish() const;
    bool hasGuide() const;
    QString guideTag() const;
    QString guideBody() const;
    QStringList guideSteps() const;
    QString guideQuestion() const;
    bool isModeStudy() const;
    QString resolvedIdeaID() const;
    QString audioStatus() const;
    bool showsDronePads() const;
    bool showsKeyboard() const;
    bool showsMinorScaleLab() const;
    bool showsChordLens() const;
    bool recordsTakes() const { return m_recordsTakes; }
    void setRecordsTakes(bool records);
    QVariantList takes() const;
    int takeCount() const;
    bool canAddTake() const;
    QStringList recordingChoices() const;
    int recordingIndex() const;
    QVariantList tasks() const;
    int taskCount() const;
    bool canAddTask() const;
    bool sourceTaskShown() const;
    bool sourceTaskDone() const;
    QStringList chartChoices() const;
    int chartIndex() const;
    bool chartLinked() const;
    bool canResumeChart() const;
    QStringList setupChoices() const;
    int setupIndex() const;
    bool setupLinked() const;
    bool canRestoreSetup() const;
    QString message() const;
    bool nextStepShown() const;
    bool nextStepEnabled() const;

    // The editor came on screen: the run keeps its resolved instructions.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void setTitle(const QString& text);
    Q_INVOKABLE void setGoal(const QString& text);
    Q_INVOKABLE void setNotes(const QString& text);
    Q_INVOKABLE void toggleTimer();
    Q_INVOKABLE void startWithMusic();
    Q_INVOKABLE void stopMusic();
    Q_INVOKABLE void goToRhythm();
    Q_INVOKABLE void goToHarmony();
    Q_INVOKABLE void openAudio();
    Q_INVOKABLE void markTake();
    Q_INVOKABLE void setTakeNote(const QString& takeID, const QString& text);
    Q_INVOKABLE void playTake(const QString& takeID);
    Q_INVOKABLE void chooseRecording(int index);
    Q_INVOKABLE void attachRecording();
    Q_INVOKABLE void addTask();
    Q_INVOKABLE void setTaskText(const QString& taskID, const QString& text);
    Q_INVOKABLE void keepTask(const QString& taskID);
    Q_INVOKABLE void completeSourceTask();
    Q_INVOKABLE void chooseChart(int index);
    Q_INVOKABLE void resumeChart();
    Q_INVOKABLE void chooseSetup(int index);
    Q_INVOKABLE void restoreSetup();
    Q_INVOKABLE void keepSetup();
    Q_INVOKABLE void save();
    Q_INVOKABLE void finish();
    Q_INVOKABLE void practiceAgain();
    Q_INVOKABLE void nextRoutineStep();
    // Puts the run's summary text on the clipboard.
    Q_INVOKABLE void copyText();
    // Writes the summary into the chosen file; false when it could not be written.
    Q_INVOKABLE bool saveTextTo(const QUrl& file);
    // A file name to offer in the save dialog.
    Q_INVOKABLE QString suggestedFileName() const;

signals:
    void runIDChanged();
    void changed();
    void readoutChanged();
    void sectionsChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    std::optional<ZavePracticeRun> run() const;
    std::optional<ZavePracticeGuide> shownGuide() const;
    std::optional<QString> resolvedIdea() const;
    void refresh();
    // Notes the take the "Record take" controls start, and attaches it once it is saved.
    void recorderMoved();
    void attachRecordedTake();
    void editRun(const std::function<void(ZavePracticeRun&)>& change);
    // Saved recordings that are not removed, in the session's order.
    std::vector<QUuid> recordingIDs() const;
    std::vector<QUuid> chartIDs() const;

    QUuid m_runID;
    std::optional<QUuid> m_recordingID;
    bool m_recordsTakes = false;
    // The sections last told, as drone pads, keyboard, laboratory, chord lens.
    std::array<bool, 4> m_sections{};
    // The capture started from this editor, until it is stored as a recording (a take that
    // failed to save is attached once it is recovered).
    std::optional<QUuid> m_recordedTake;
    // Whether the readout ticks, and the tick loop that may go on (an older one ends).
    bool m_readoutTicks = false;
    quint64 m_readoutRequest = 0;
    static QCoro::Task<> tickReadout(QPointer<ZavePracticeRunModel> self, quint64 request);
};
