#pragma once

// The audio library as its list shows it: stem projects and items not removed, what was
// removed, and the list's actions, every one a session operation.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Style/KeyedListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class ZaveAudioLibraryModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Rows {projectID, title, detail}: detail is the track count and " tracks".
    Q_PROPERTY(KeyedListModel* projects READ projects CONSTANT)
    // Rows {itemID, title, detail}: detail is the length as m:ss, empty before inspection.
    Q_PROPERTY(KeyedListModel* items READ items CONSTANT)
    // Rows {itemID, title}.
    Q_PROPERTY(KeyedListModel* removedItems READ removedItems CONSTANT)
    // Rows {projectID, title}.
    Q_PROPERTY(KeyedListModel* removedProjects READ removedProjects CONSTANT)

public:
    explicit ZaveAudioLibraryModel(QObject* parent = nullptr);

    KeyedListModel* projects() const { return m_projects; }
    KeyedListModel* items() const { return m_items; }
    KeyedListModel* removedItems() const { return m_removedItems; }
    KeyedListModel* removedProjects() const { return m_removedProjects; }

    Q_INVOKABLE void remove(const QString& itemID);
    Q_INVOKABLE void restore(const QString& itemID);
    Q_INVOKABLE void restoreProject(const QString& projectID);
    Q_INVOKABLE void recoverImports();
    Q_INVOKABLE void openProject(const QString& projectID);

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();

    KeyedListModel* m_projects;
    KeyedListModel* m_items;
    KeyedListModel* m_removedItems;
    KeyedListModel* m_removedProjects;
};
