/*
 * Sorts the session's projects and audio items into four list models, split by whether they carry
 * a removal time. Each library change rebuilds all four row sets from scratch and hands them to
 * the models, which stay the same objects for the life of this one. The actions only call the
 * session, and the lists follow when it signals audioLibraryChanged.
 */
#include "Veltrane/AudioLibrary/screens/ZaveAudioLibraryModel.h"

#include "Common/Dates.h"
#include "Common/UuidText.h"
#include "Veltrane/Session/ZaveSession.h"
#include "Veltrane/Speech/ZaveDuration.h"

#include <QDateTime>

// The values in each row built by refresh() must keep the order of these column names. The parent
// given to each list deletes it with this object.
ZaveAudioLibraryModel::ZaveAudioLibraryModel(QObject* parent)
    : SessionViewModel(parent),
      m_projects(new KeyedListModel({"projectID", "title", "detail"}, this)),
      m_items(new KeyedListModel({"itemID", "title", "detail"}, this)),
      m_removedItems(new KeyedListModel({"itemID", "title"}, this)),
      m_removedProjects(new KeyedListModel({"projectID", "title"}, this)) {}

void ZaveAudioLibraryModel::follow(ZaveSession* s) {
    if (s)
        connect(s, &ZaveSession::audioLibraryChanged, this, &ZaveAudioLibraryModel::refresh);
    refresh();
}

void ZaveAudioLibraryModel::refresh() {
    std::vector<KeyedListModel::Row> projects, items, removedItems, removedProjects;
    if (session()) {
        const ZaveAudioLibrary& library = session()->audioLibrary();
        for (const ZaveStemProject& p : library.projects) {
            const QString id = common::uuids::upper(p.id);
            // Removal is only a time stamp: the entry stays in the library, which is what lets it
            // be restored.
            if (p.removedAt)
                removedProjects.push_back({id, {id, p.title}});
            else
                projects.push_back({id, {id, p.title, QString::number(p.tracks.size()) + QStringLiteral(" tracks")}});
        }
        for (const ZaveAudioItem& item : library.items) {
            const QString id = common::uuids::upper(item.id);
            if (item.removedAt)
                removedItems.push_back({id, {id, item.title}});
            else
                items.push_back({id, {id, item.title, item.info ? ZaveDuration::lengthLabel(item.info->length()) : QString()}});
        }
    }
    // Applied outside the session test, so losing the session empties the lists.
    m_projects->apply(std::move(projects));
    m_items->apply(std::move(items));
    m_removedItems->apply(std::move(removedItems));
    m_removedProjects->apply(std::move(removedProjects));
}

void ZaveAudioLibraryModel::remove(const QString& itemID) {
    const QUuid id = QUuid::fromString(itemID);
    // The time is read once at the call, from the session's clock and cut to whole seconds, and
    // travels inside the function.
    if (session() && !id.isNull())
        session()->editAudioItem(id, [now = common::dates::wholeSeconds(session()->clock().now())](ZaveAudioItem& item) {
            item.removedAt = now;
        });
}

void ZaveAudioLibraryModel::restore(const QString& itemID) {
    // Clearing the time stamp is the whole restore, and the next refresh lists the item among the
    // current ones again.
    if (session())
        session()->editAudioItem(QUuid::fromString(itemID), [](ZaveAudioItem& item) { item.removedAt.reset(); });
}

void ZaveAudioLibraryModel::restoreProject(const QString& projectID) {
    if (session())
        session()->editAudioProject(QUuid::fromString(projectID), false,
                                    [](ZaveStemProject& project) { project.removedAt.reset(); });
}

void ZaveAudioLibraryModel::recoverImports() {
    if (session())
        session()->recoverAudioImports(); // runs on without the list
}

void ZaveAudioLibraryModel::openProject(const QString& projectID) {
    if (session())
        session()->selectAudioProject(QUuid::fromString(projectID));
}
