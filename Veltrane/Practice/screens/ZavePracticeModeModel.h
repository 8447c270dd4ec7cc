/*
 * Gives QML a view of one run's mode study: what it displays are read-only properties that mostly
 * share the single changed signal, and only the run and idea ids can be written. User input
 * arrives through the invokable methods, and study edits go through change(). Linking the drone is
 * a separate flow with a question first, askToConnect and then confirmConnect or cancelConnect,
 * whose asynchronous part works on a LinkRequest copied when it begins.
 */
#pragma once

// The mode study controls of one practice run: home note, mode, comparison, parent scale,
// listening, note pads, theory, and the drone link that connects the study to the drone after
// keeping the current setup. The study lives in the run; the link is this view's state and
// ends when the controls leave the screen.

#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Practice/ZavePracticeModeStudy.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class ZavePracticeModeModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString runID READ runID WRITE setRunID NOTIFY runIDChanged)
    Q_PROPERTY(QString ideaID READ ideaID WRITE setIdeaID NOTIFY runIDChanged)
    Q_PROPERTY(bool sectionEnabled READ sectionEnabled NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList tonicChoices READ tonicChoices NOTIFY changed)
    Q_PROPERTY(int tonic READ tonic NOTIFY changed)
    Q_PROPERTY(QStringList modeChoices READ modeChoices CONSTANT)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY changed)
    Q_PROPERTY(QStringList comparisonChoices READ comparisonChoices CONSTANT)
    Q_PROPERTY(int comparisonIndex READ comparisonIndex NOTIFY changed)
    Q_PROPERTY(bool sameParent READ sameParent NOTIFY changed)
    Q_PROPERTY(QString explanation READ explanation NOTIFY changed)
    Q_PROPERTY(QStringList parentChoices READ parentChoices CONSTANT)
    Q_PROPERTY(int parentIndex READ parentIndex NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(bool showsNotes READ showsNotes NOTIFY changed)
    Q_PROPERTY(bool showsTheory READ showsTheory NOTIFY changed)
    // Pads {name, degree} for the seven notes.
    Q_PROPERTY(QVariantList notePads READ notePads NOTIFY changed)
    Q_PROPERTY(QString formula READ formula NOTIFY changed)
    Q_PROPERTY(QString parentText READ parentText NOTIFY changed)
    Q_PROPERTY(bool canHear READ canHear NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The drone link.
    Q_PROPERTY(bool linked READ linked NOTIFY changed)
    Q_PROPERTY(bool preparingDrone READ preparingDrone NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(int droneKindIndex READ droneKindIndex NOTIFY changed)
    Q_PROPERTY(QString droneDescription READ droneDescription NOTIFY changed)
    Q_PROPERTY(bool powerShown READ powerShown NOTIFY changed)
    Q_PROPERTY(bool droneRunning READ droneRunning NOTIFY changed)
    Q_PROPERTY(bool otherBackingShown READ otherBackingShown NOTIFY changed)
    Q_PROPERTY(bool restoreShown READ restoreShown NOTIFY changed)

public:
    // The default parent keeps the class default constructible, which QML_ELEMENT needs for the
    // type to be created from QML.
    explicit ZavePracticeModeModel(QObject* parent = nullptr);

    QString runID() const;
    void setRunID(const QString& id);
    // An unset idea and an empty one both read as an empty string, so QML cannot tell them apart;
    // code in the class can, through the optional.
    QString ideaID() const { return m_ideaID.value_or(QString()); }
    void setIdeaID(const QString& id);

    // The run's stored study, else the first study the idea and the current harmony propose.
    ZavePracticeModeStudy study() const;
    bool sectionEnabled() const;
    QString title() const;
    QStringList tonicChoices() const;
    int tonic() const;
    // modeChoices, comparisonChoices and parentChoices are declared CONSTANT, so QML bindings do
    // not read them again. Their lists must stay the same for the life of the object, unlike
    // tonicChoices, which is read again on changed.
    QStringList modeChoices() const;
    int modeIndex() const;
    QStringList comparisonChoices() const;
    int comparisonIndex() const;
    bool sameParent() const;
    QString explanation() const;
    QStringList parentChoices() const;
    int parentIndex() const;
    QString prompt() const;
    bool showsNotes() const;
    bool showsTheory() const;
    QVariantList notePads() const;
    QString formula() const;
    QString parentText() const;
    bool canHear() const;
    QString message() const { return m_message.value_or(QString()); }
    bool linked() const;
    bool preparingDrone() const { return m_preparingDrone; }
    bool confirming() const { return m_confirmDrone; }
    int droneKindIndex() const;
    QString droneDescription() const;
    bool powerShown() const;
    bool droneRunning() const;
    bool otherBackingShown() const;
    bool restoreShown() const;

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void chooseTonic(int pitchClass);
    Q_INVOKABLE void chooseMode(int index);
    Q_INVOKABLE void chooseComparison(int index);
    Q_INVOKABLE void chooseParent(int pitchClass);
    Q_INVOKABLE void setShowsNotes(bool shows);
    Q_INVOKABLE void setShowsTheory(bool shows);
    Q_INVOKABLE void hearMode();
    Q_INVOKABLE void hearColor();
    Q_INVOKABLE void hearNote(int index);
    Q_INVOKABLE void stopSound();
    Q_INVOKABLE void chooseDroneKind(int index);
    // This name hides the QObject::disconnect overloads inside the class, so dropping a signal
    // connection here needs the qualified QObject::disconnect.
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void askToConnect();
    Q_INVOKABLE void confirmConnect();
    Q_INVOKABLE void cancelConnect();
    Q_INVOKABLE void pressPower();
    Q_INVOKABLE void restorePrevious();

    // The single edit path of the study.
    void change(const std::function<void(ZavePracticeModeStudy&)>& edit);
    // Connects the study to the drone after keeping the current setup.
    void activateDrone(const ZavePracticeModeStudy& candidate);
    void stopStudyDrone();

signals:
    void runIDChanged();
    void changed();

protected:
    // The session may be null, as the sibling models allow for by testing it before they connect.
    void follow(ZaveSession* session) override;

private:
    // Everything is held by value, so the request stays readable while the coroutine is suspended,
    // even if the model's own fields change or the model is destroyed.
    struct LinkRequest {
        QUuid token;
        QUuid runID;
        ZavePracticeModeStudy study;
        ZaveComposition composition;
        std::vector<VTAudioLayer> layers;
        VTMusicalTimeline timeline;
        QUuid backupID;
    };
    // Static with a QPointer because the QML object can be destroyed while the coroutine is
    // suspended; a member coroutine would be left with a dangling this. Test self again after each
    // co_await. The request is taken by value so that it lives in the coroutine frame; a reference
    // could outlive the caller's object.
    static QCoro::Task<> finishLink(QPointer<ZavePracticeModeModel> self, LinkRequest request);
    void applyLink(const LinkRequest& request);
    void hear(const std::vector<int>& notes, bool sequential);
    bool sceneActive() const;

    // The null QUuid is the initial value, before setRunID has given a run.
    QUuid m_runID;
    std::optional<QString> m_ideaID;
    std::optional<ZavePracticeModeStudy> m_pendingDrone;
    std::optional<ZaveHarmony> m_linkedHarmony;
    bool m_confirmDrone = false;
    bool m_preparingDrone = false;
    // Starts as a fresh random id and not as the null one, so a default-constructed token never
    // equals it.
    QUuid m_requestID = QUuid::createUuid();
    std::optional<QString> m_message;
};
