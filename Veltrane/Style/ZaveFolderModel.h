#pragma once

// What the kit's file dialog lists: the entries of one folder, folders first and then the files
// that match the chosen name patterns, each by name, case-insensitively; hidden entries are
// left out. Sizes are 64-bit and shown in binary units ("3.00 GiB"). The folder a dialog
// starts in is the home folder, and after that the one last chosen from, for the process.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <vector>

class ZaveFolderModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // An absolute path; a path that is no readable folder lists nothing and sets `problem`.
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    // Globs ("*.pdf"); none, or "*", lists every file.
    Q_PROPERTY(QStringList patterns READ patterns WRITE setPatterns NOTIFY patternsChanged)
    Q_PROPERTY(int count READ count NOTIFY listed)
    // Why the folder lists nothing ("This folder cannot be opened."), or empty.
    Q_PROPERTY(QString problem READ problem NOTIFY listed)

public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, IsFolderRole, SizeRole, SizeTextRole };

    explicit ZaveFolderModel(QObject* parent = nullptr);

    QString folder() const { return m_folder; }
    void setFolder(const QString& folder);
    QStringList patterns() const { return m_patterns; }
    void setPatterns(const QStringList& patterns);
    int count() const { return static_cast<int>(m_entries.size()); }
    QString problem() const { return m_problem; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The folder above `path`, or `path` itself at the root.
    Q_INVOKABLE static QString parentFolder(const QString& path);
    Q_INVOKABLE static QString homeFolder();
    // Where a dialog opens: the folder last chosen from while it still exists, else home.
    Q_INVOKABLE static QString startFolder();
    Q_INVOKABLE static void rememberFolder(const QString& path);
    // The globs of a name filter ("PDF files (*.pdf *.PDF)" gives *.pdf and *.PDF).
    Q_INVOKABLE static QStringList patternsOf(const QString& nameFilter);
    Q_INVOKABLE static bool isFolder(const QString& path);
    Q_INVOKABLE static bool exists(const QString& path);
    // `name` joined onto `folder`, or an absolute `name` as it is.
    Q_INVOKABLE static QString joined(const QString& folder, const QString& name);
    Q_INVOKABLE static QString localPath(const QUrl& url);
    Q_INVOKABLE static QUrl urlOf(const QString& path);
    Q_INVOKABLE static QString fileName(const QString& path);
    // "3.00 GiB", "512 bytes".
    Q_INVOKABLE static QString sizeText(qint64 bytes);
    Q_INVOKABLE void refresh();

signals:
    void folderChanged();
    void patternsChanged();
    void listed();

private:
    struct Entry {
        QString name;
        QString path;
        bool isFolder = false;
        qint64 size = 0;
    };
    QString m_folder;
    QStringList m_patterns;
    QString m_problem;
    std::vector<Entry> m_entries;
};
