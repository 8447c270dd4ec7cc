#pragma once

// The questions for the next lesson as one panel shows them: scoped to one practice session
// (its questions only, every new one stamped with the session, idea and title) or unscoped
// (every question, and the removed ones for restoring). It holds no questions of its own:
// every change is a session operation.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct ZaveLessonQuestion;

class ZaveLessonQuestionsModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The practice session that scopes the panel (any id text form); empty: unscoped.
    Q_PROPERTY(QString practiceRunID READ practiceRunID WRITE setPracticeRunID NOTIFY scopeChanged)
    // Handed unchanged to every question added here; empty: none.
    Q_PROPERTY(QString ideaID READ ideaID WRITE setIdeaID NOTIFY scopeChanged)
    Q_PROPERTY(QString sourceTitle READ sourceTitle WRITE setSourceTitle NOTIFY scopeChanged)
    Q_PROPERTY(bool scoped READ scoped NOTIFY scopeChanged)
    // Rows {questionID (upper-case), text, answer, sourceTitle, date, discussed, canOpenExercise}.
    Q_PROPERTY(QVariantList openQuestions READ openQuestions NOTIFY changed)
    Q_PROPERTY(QVariantList discussedQuestions READ discussedQuestions NOTIFY changed)
    // Rows {questionID, text}; always empty in a scoped panel.
    Q_PROPERTY(QVariantList removedQuestions READ removedQuestions NOTIFY changed)
    Q_PROPERTY(bool hasShownQuestions READ hasShownQuestions NOTIFY changed)
    // Loaded, outside recovery and room for one more question.
    Q_PROPERTY(bool canAddAny READ canAddAny NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QString practiceRunID() const;
    void setPracticeRunID(const QString& id);
    QString ideaID() const { return m_ideaID; }
    void setIdeaID(const QString& id);
    QString sourceTitle() const { return m_sourceTitle; }
    void setSourceTitle(const QString& title);
    bool scoped() const { return m_runID.has_value(); }

    QVariantList openQuestions() const { return rows(false); }
    QVariantList discussedQuestions() const { return rows(true); }
    QVariantList removedQuestions() const;
    bool hasShownQuestions() const;
    bool canAddAny() const;

    // The first 4000 characters of a typed text.
    Q_INVOKABLE QString limited(const QString& text) const;
    // Whether "Add question" takes these words now.
    Q_INVOKABLE bool canAdd(const QString& words) const;
    Q_INVOKABLE void add(const QString& words);
    // The stored text or answer of a question; empty once it is gone.
    Q_INVOKABLE QString textOf(const QString& questionID) const;
    Q_INVOKABLE QString answerOf(const QString& questionID) const;
    Q_INVOKABLE void setText(const QString& questionID, const QString& text);
    Q_INVOKABLE void setAnswer(const QString& questionID, const QString& answer);
    // "Mark discussed" / "Ask again", from the stored state at this moment.
    Q_INVOKABLE void toggleDiscussed(const QString& questionID);
    Q_INVOKABLE void remove(const QString& questionID);
    Q_INVOKABLE void restore(const QString& questionID);
    Q_INVOKABLE void openExercise(const QString& questionID);

signals:
    void scopeChanged();
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    bool shown(const ZaveLessonQuestion& question) const;
    bool exerciseExists(const std::optional<QUuid>& runID) const;
    QVariantList rows(bool discussed) const;
    const ZaveLessonQuestion* find(const QString& questionID) const;

    std::optional<QUuid> m_runID;
    QString m_ideaID;
    QString m_sourceTitle;
};
