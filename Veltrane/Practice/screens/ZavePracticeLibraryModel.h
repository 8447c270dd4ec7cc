#pragma once

// The practice library's views of the session: the launcher that keeps a choice until the
// library has closed, the library page (ideas by search and focus, the starting routines, the
// student's routines), one starting routine with "Add to My Music", and the editor of one of
// the student's routines.

#include "Veltrane/Practice/ZavePracticeGuide.h"
#include "Veltrane/Practice/ZaveRoutineTemplate.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <variant>

// Instructions as QML reads them: {ideaID, tag, title, body, steps, question}.
QVariantMap practiceGuideMap(const ZavePracticeGuide& guide);

// What the student chose to practise: an idea's instructions, or a step of a routine.
using ZavePracticeLaunch = std::variant<ZavePracticeGuide, std::pair<QUuid, QUuid>>;

// Keeps the library's choice until the library has gone, then starts it.
class ZavePracticeLauncher : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)

public:
    using SessionViewModel::SessionViewModel;

    bool hasPending() const { return m_pending.has_value(); }
    void choose(ZavePracticeLaunch launch);
    // A catalogue idea's instructions; an id the catalogue lacks chooses nothing.
    Q_INVOKABLE void chooseIdea(const QString& ideaID);
    Q_INVOKABLE void chooseStep(const QString& routineID, const QString& stepID);
    // Starts the kept choice, once; nothing when there is none.
    Q_INVOKABLE void launchPending();

signals:
    void pendingChanged();

private:
    std::optional<ZavePracticeLaunch> m_pending;
};

class ZavePracticeLibraryModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList sections READ sections CONSTANT)
    Q_PROPERTY(QStringList categories READ categories CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filterChanged)
    Q_PROPERTY(int category READ category WRITE setCategory NOTIFY filterChanged)
    // Every idea of the catalogue {ideaID, tag, title, body}, in catalogue order.
    Q_PROPERTY(QVariantList catalogue READ catalogue CONSTANT)
    // For each idea of the catalogue, whether it matches the search and focus: the cards stay
    // made and only show or hide as the student types.
    Q_PROPERTY(QVariantList matches READ matches NOTIFY filterChanged)
    Q_PROPERTY(int ideaCount READ ideaCount NOTIFY filterChanged)
    // Starting routines {templateID, title, detail, label}.
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    // The student's routines {routineID, title, detail}, in stored order.
    Q_PROPERTY(QVariantList routines READ routines NOTIFY routinesChanged)

public:
    using SessionViewModel::SessionViewModel;

    static QStringList sections();
    static QStringList categories();
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    int category() const { return m_category; }
    void setCategory(int category);
    static QVariantList catalogue();
    QVariantList matches() const { return m_matches; }
    int ideaCount() const { return m_ideaCount; }
    QVariantList templates() const;
    QVariantList routines() const { return m_routines; }

    // Empties the search and chooses "All ideas".
    Q_INVOKABLE void showAll();
    // A catalogue idea's instructions as the preview shows them; empty for an unknown id.
    Q_INVOKABLE QVariantMap ideaGuide(const QString& ideaID) const;

signals:
    void filterChanged();
    void routinesChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refilter();
    void rebuildRoutines();
    QString m_search;
    int m_category = 0;
    QVariantList m_matches;
    int m_ideaCount = 0;
    QVariantList m_routines;
    bool m_filtered = false;
};

// When the session lets the student start practice: loaded, not in recovery, and, with
// `recorderMatters`, the take recorder idle.
class ZavePracticeGate : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(bool canPractice READ canPractice NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;
    bool editable() const;
    bool canPractice() const;

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;
};

// One starting routine: its parts with their ideas, and the copy into the student's routines.
class ZaveStartingRoutineModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString templateID READ templateID WRITE setTemplateID NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(qint64 totalMinutes READ totalMinutes NOTIFY changed)
    // Parts {ideaID, heading, minutes, hasIdea, body, guide}, in order.
    Q_PROPERTY(QVariantList parts READ parts NOTIFY changed)
    // The student's routine made from this template; empty when there is none.
    Q_PROPERTY(QString ownRoutineID READ ownRoutineID NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QString templateID() const { return m_template.id; }
    void setTemplateID(const QString& id);
    // A template given whole (one the built-in list does not hold).
    void setTemplate(ZaveRoutineTemplate routineTemplate);
    QString title() const { return m_template.title; }
    QString detail() const { return m_template.detail; }
    qint64 totalMinutes() const;
    QVariantList parts() const;
    QString ownRoutineID() const;
    bool adding() const { return m_adding; }
    QString message() const { return m_message; }
    bool canAdd() const;

    // Appends "My <title>" to the student's routines and saves at once.
    Q_INVOKABLE void addRoutine();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    static QCoro::Task<> finishAdding(QPointer<ZaveStartingRoutineModel> self);
    ZaveRoutineTemplate m_template;
    bool m_adding = false;
    QString m_message;
};

// One of the student's routines: its name and steps, each edited in place and written back
// with the whole list, and the step to practise.
class ZaveRoutineEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString routineID READ routineID WRITE setRoutineID NOTIFY changed)
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Steps {stepID, heading, title, minutes, hasGuide, guide, setupChoices, setupIndex}.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QString routineID() const { return m_routineID; }
    void setRoutineID(const QString& id);
    bool available() const;
    QString title() const;
    QVariantList steps() const { return m_steps; }
    int stepCount() const { return int(m_steps.size()); }

    Q_INVOKABLE void setTitle(const QString& title);
    Q_INVOKABLE void setStepTitle(const QString& stepID, const QString& title);
    // Kept within 1…720.
    Q_INVOKABLE void setStepMinutes(const QString& stepID, int minutes);
    // A row of the step's setup choices: 0 the current settings, then the saved setups.
    Q_INVOKABLE void setStepSetup(const QString& stepID, int index);
    // Appends "My practice", 5 minutes.
    Q_INVOKABLE void addStep();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    void rebuild();
    // Applies a change to the routine and writes the list back; nothing when it cannot.
    void edit(const std::function<void(ZaveRoutine&)>& change);
    void editStep(const QString& stepID, const std::function<void(ZaveRoutineStep&)>& change);
    QString m_routineID;
    QVariantList m_steps;
};
