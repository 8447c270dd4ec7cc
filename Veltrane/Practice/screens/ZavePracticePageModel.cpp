/*
 * Feeds the practice page and the journal list from the session. Both models turn the session's
 * records into QVariantMap rows for QML, and pass user actions back to the session with run ids as
 * text. The page model works out its values at each read, while the journal model keeps two
 * prepared lists that rebuild() refills when the journal changes. With no session the actions do
 * nothing and the run lists are empty.
 */
#include "Veltrane/Practice/screens/ZavePracticePageModel.h"

#include "Veltrane/Practice/ZavePracticeIdea.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QLocale>

namespace {

// QUuid::fromString accepts text with or without braces, so these keys can be parsed back when QML
// returns them.
QString pageKey(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

} // namespace

void ZavePracticePageModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::practiceJournalChanged, this, &ZavePracticePageModel::changed);
    // Emitted without a session too, so that bindings drop the run of the session that was there
    // before.
    emit changed();
}

QString ZavePracticePageModel::selectedRunID() const {
    if (!session())
        return {};
    const auto run = session()->selectedPracticeRun();
    return run ? pageKey(run->id) : QString();
}

void ZavePracticePageModel::setSearch(const QString& search) {
    // An unchanged text emits nothing, which spares QML a fresh build of the ideas list.
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
}

QVariantList ZavePracticePageModel::ideas() const {
    QVariantList rows;
    // Only the query is trimmed; m_search keeps the spaces, so the text field is not rewritten
    // while the user types. " scale " searches for "scale" but still reads back with its spaces.
    for (const ZavePracticeIdea& idea : ZavePracticeIdea::matching(m_search.trimmed(), ZavePracticeCategory::all)) {
        QVariantMap row;
        row[QStringLiteral("ideaID")] = idea.id;
        row[QStringLiteral("tag")] = idea.tag;
        row[QStringLiteral("title")] = idea.title;
        row[QStringLiteral("body")] = idea.body;
        rows.append(row);
    }
    return rows;
}

void ZavePracticePageModel::beginIdea(const QString& ideaID) {
    const auto idea = ZavePracticeIdea::inCatalog(ideaID);
    if (session() && idea)
        session()->beginGuidedPractice(idea->guide(), idea->title);
}

bool ZavePracticePageModel::beginNamed(const QString& title) {
    // Trimming serves only this test: "   " is refused, while " Blues" passes and goes on with its
    // leading space.
    if (!session() || title.trimmed().isEmpty())
        return false;
    session()->beginPracticeIdea(std::nullopt, title);
    return true;
}

// ---- the list ----

void ZavePracticeJournalModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::practiceJournalChanged, this, &ZavePracticeJournalModel::rebuild);
    rebuild();
}

void ZavePracticeJournalModel::rebuild() {
    m_cards.clear();
    m_removed.clear();
    // The lists are already cleared here, so the signal empties the view when the session goes
    // away.
    if (!session()) {
        emit changed();
        return;
    }
    // A fixed locale keeps the month names in English, like the rest of the row's text, whatever
    // the system language is.
    const QLocale locale(QLocale::English);
    for (const ZavePracticeRun& run : session()->practiceJournal().sessions) {
        // Tested before holdsNothing(), so a removed run is listed for restoring even when it is
        // empty.
        if (run.removedAt) {
            QVariantMap row;
            row[QStringLiteral("runID")] = pageKey(run.id);
            row[QStringLiteral("title")] = run.displayTitle();
            m_removed.append(row);
            continue;
        }
        // A session begun and left with nothing in it is not one to come back to.
        if (run.holdsNothing())
            continue;
        QVariantMap row;
        row[QStringLiteral("runID")] = pageKey(run.id);
        row[QStringLiteral("title")] = run.displayTitle();
        // Converted to local time before the date is taken, because a run begun late in the
        // evening can fall on another day in UTC.
        row[QStringLiteral("detail")] = locale.toString(run.createdAt.toLocalTime().date(), QStringLiteral("d MMM yyyy")) +
                                        QStringLiteral(" · ") + ZaveDuration::label(run.elapsedSeconds) +
                                        QStringLiteral(" · ") +
                                        (run.finishedAt ? QStringLiteral("Finished") : QStringLiteral("In progress"));
        m_cards.append(row);
    }
    emit changed();
}

void ZavePracticeJournalModel::open(const QString& runID) {
    if (session())
        session()->openPracticeRun(QUuid::fromString(runID));
}

void ZavePracticeJournalModel::remove(const QString& runID) {
    if (session())
        session()->removePracticeRun(QUuid::fromString(runID));
}

void ZavePracticeJournalModel::restore(const QString& runID) {
    if (session())
        session()->restorePracticeRun(QUuid::fromString(runID));
}

void ZavePracticeJournalModel::chooseIdea() {
    if (!session())
        return;
    session()->setShowsStudentPanel(false);
    session()->presentTool(ZaveTool::practiceIdea);
}
