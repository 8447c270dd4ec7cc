#pragma once

// The practice page's view of the session: which run it shows, and the idea chooser (the
// catalogue ideas matching a search, a named idea of the student's own).

#include "Veltrane/Session/SessionViewModel.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ZavePracticePageModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The selected run that is not removed; empty when none.
    Q_PROPERTY(QString selectedRunID READ selectedRunID NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    // Ideas {ideaID, tag, title, body} matching the search, in catalogue order.
    Q_PROPERTY(QVariantList ideas READ ideas NOTIFY searchChanged)

public:
    using SessionViewModel::SessionViewModel;

    QString selectedRunID() const;
    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QVariantList ideas() const;

    // Starts guided practice from a catalogue idea, titled with the idea's title.
    Q_INVOKABLE void beginIdea(const QString& ideaID);
    // Begins a run with the name as typed; a blank name begins nothing.
    Q_INVOKABLE bool beginNamed(const QString& title);

signals:
    void changed();
    void searchChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    QString m_search;
};

// The list of practice sessions: cards of the runs that are not removed, the recently removed
// ones with Restore, and the way to choose a new idea.
class ZavePracticeJournalModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Runs {runID, title, detail}, not removed, in stored order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // Runs {runID, title}, removed, in stored order.
    Q_PROPERTY(QVariantList removed READ removed NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    QVariantList cards() const { return m_cards; }
    QVariantList removed() const { return m_removed; }

    Q_INVOKABLE void open(const QString& runID);
    Q_INVOKABLE void remove(const QString& runID);
    Q_INVOKABLE void restore(const QString& runID);
    Q_INVOKABLE void chooseIdea();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    // Rebuilt once per change of the journal, not at each read.
    void rebuild();
    QVariantList m_cards;
    QVariantList m_removed;
};
