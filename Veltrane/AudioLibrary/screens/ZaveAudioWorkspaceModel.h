#pragma once

// The audio workspace's view of the session: whether import and new projects may start, the
// import progress and status line, whether the split section shows, and the page's actions.

#include "Veltrane/Session/SessionViewModel.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ZaveAudioWorkspaceModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Importing, separating, not loaded yet or awaiting recovery.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY changed)
    Q_PROPERTY(bool isSeparating READ isSeparating NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool hasStorageMessage READ hasStorageMessage NOTIFY changed)
    Q_PROPERTY(bool hasSelectedProject READ hasSelectedProject NOTIFY changed)
    Q_PROPERTY(QString selectedProjectID READ selectedProjectID NOTIFY changed)
    // An inspected recording is there to split, or a split runs.
    Q_PROPERTY(bool showsSplit READ showsSplit NOTIFY changed)

public:
    explicit ZaveAudioWorkspaceModel(QObject* parent = nullptr);

    bool busy() const;
    bool isImporting() const;
    bool isSeparating() const;
    double progress() const;
    bool hasStatus() const;
    QString status() const;
    bool hasStorageMessage() const;
    bool hasSelectedProject() const;
    QString selectedProjectID() const;
    bool showsSplit() const;

    // The chosen files, in the chooser's order, as one batch.
    Q_INVOKABLE void importFiles(const QList<QUrl>& files);
    Q_INVOKABLE void cancelImport();
    Q_INVOKABLE void openProject(const QString& projectID);
    // An empty stem project, selected (the session brings the workspace up).
    Q_INVOKABLE void newProject();
    // A failed file choice: its reason becomes the status line.
    Q_INVOKABLE void choiceFailed(const QString& reason);

signals:
    void changed();
    // Every change of the selected project, to any value.
    void selectedProjectChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void libraryChanged();
    QString m_selected;
};
