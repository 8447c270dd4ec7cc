/*
 * Lists one folder as a flat model for a file dialog. Changing the folder or the patterns leads to
 * refresh(), which rebuilds all entries inside a model reset and then emits listed() for the count
 * and the problem text. The static helpers turn paths, URLs and name filters into the forms the
 * dialog needs. The remembered folder is a single static string, shared by all instances and not
 * stored on disk.
 */
#include "Veltrane/Style/ZaveFolderModel.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

QString& lastFolder() {
    static QString folder;
    return folder;
}

} // namespace

ZaveFolderModel::ZaveFolderModel(QObject* parent) : QAbstractListModel(parent) {}

void ZaveFolderModel::setFolder(const QString& folder) {
    const QString clean = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    if (clean == m_folder)
        return;
    m_folder = clean;
    // Handlers of this signal see the new folder but still the old entries; those are replaced by
    // the refresh that follows.
    emit folderChanged();
    refresh();
}

void ZaveFolderModel::setPatterns(const QStringList& patterns) {
    if (patterns == m_patterns)
        return;
    m_patterns = patterns;
    emit patternsChanged();
    refresh();
}

void ZaveFolderModel::refresh() {
    beginResetModel();
    m_entries.clear();
    m_problem.clear();
    if (!m_folder.isEmpty()) {
        QDir dir(m_folder);
        if (!dir.exists() || !dir.isReadable()) {
            m_problem = QStringLiteral("This folder cannot be opened.");
        } else {
            const bool everyFile = m_patterns.isEmpty() || m_patterns.contains(QStringLiteral("*"));
            std::vector<QRegularExpression> globs;
            // The expressions are anchored to the whole name, so "*.pdf" matches "A.PDF" but not
            // "a.pdf.bak".
            for (const QString& pattern : m_patterns)
                globs.emplace_back(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
            const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Readable);
            for (const QFileInfo& info : entries) {
                if (info.isHidden())
                    continue;
                const bool folder = info.isDir();
                if (!folder && !everyFile
                    && std::none_of(globs.begin(), globs.end(),
                                    [&](const QRegularExpression& g) { return g.match(info.fileName()).hasMatch(); }))
                    continue;
                m_entries.push_back({info.fileName(), info.absoluteFilePath(), folder, folder ? 0 : info.size()});
            }
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            collator.setNumericMode(true);
            // Numeric mode puts "page2" before "page10". Names that differ only in case compare as
            // equal, and the stable sort leaves them in the order the directory listing gave.
            std::stable_sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
                if (a.isFolder != b.isFolder)
                    return a.isFolder;
                return collator.compare(a.name, b.name) < 0;
            });
        }
    }
    endResetModel();
    // Comes after the reset has ended, so handlers reading count or problem see the finished
    // listing, also when the folder could not be opened.
    emit listed();
}

int ZaveFolderModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ZaveFolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (role) {
    case NameRole:
    case Qt::DisplayRole:
        return entry.name;
    case PathRole:
        return entry.path;
    case IsFolderRole:
        return entry.isFolder;
    case SizeRole:
        return entry.size;
    case SizeTextRole:
        return entry.isFolder ? QString() : sizeText(entry.size);
    default:
        return {};
    }
}

QHash<int, QByteArray> ZaveFolderModel::roleNames() const {
    return {{NameRole, "name"}, {PathRole, "path"}, {IsFolderRole, "isFolder"}, {SizeRole, "size"}, {SizeTextRole, "sizeText"}};
}

QString ZaveFolderModel::parentFolder(const QString& path) {
    QDir dir(QDir::cleanPath(path));
    // cdUp() fails at the root and also when the parent does not exist; the cleaned path is then
    // returned unchanged.
    return dir.cdUp() ? dir.absolutePath() : QDir::cleanPath(path);
}

QString ZaveFolderModel::homeFolder() { return QDir::homePath(); }

QString ZaveFolderModel::startFolder() {
    const QString& last = lastFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : homeFolder();
}

void ZaveFolderModel::rememberFolder(const QString& path) {
    // A path that is not an existing folder is ignored, and the folder remembered before stays.
    if (QFileInfo(path).isDir())
        lastFolder() = QDir::cleanPath(path);
}

QStringList ZaveFolderModel::patternsOf(const QString& nameFilter) {
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)"));
    const QRegularExpressionMatch match = inParentheses.match(nameFilter);
    // Without parentheses the whole text is the list, so "*.png *.jpg" gives two globs. Empty
    // parentheses give no globs, which refresh() takes as every file.
    const QString list = match.hasMatch() ? match.captured(1) : nameFilter;
    return list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool ZaveFolderModel::isFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool ZaveFolderModel::exists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

QString ZaveFolderModel::joined(const QString& folder, const QString& name) {
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
    // Cleaning also resolves dots: "/a/b" with "../c" gives "/a/c".
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

QString ZaveFolderModel::sizeText(qint64 bytes) {
    // The fixed English locale keeps the text the same under any system language: 1536 gives "1.50
    // KiB".
    return QLocale(QLocale::English).formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

QString ZaveFolderModel::localPath(const QUrl& url) {
    if (url.isEmpty())
        return {};
    // A URL without the file scheme comes back as its own text, so a plain "/tmp/a" stays
    // "/tmp/a".
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::PreferLocalFile);
}

QUrl ZaveFolderModel::urlOf(const QString& path) { return QUrl::fromLocalFile(path); }

QString ZaveFolderModel::fileName(const QString& path) { return QFileInfo(path).fileName(); }
