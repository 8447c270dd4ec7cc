/*
 * Serves keyed rows to a Qt view and edits them in place when a new list arrives: rows whose keys
 * are gone are removed, the survivors' order is checked, then new rows are inserted and changed
 * ones replaced. A first fill, repeated keys or a new order resets the model instead. Role
 * Qt::UserRole + n reads column n of a row's values.
 */
#include "Veltrane/Style/KeyedListModel.h"

#include <QSet>

KeyedListModel::KeyedListModel(QByteArrayList roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

int KeyedListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which is a row, has no children.
    return parent.isValid() ? 0 : count();
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= count() || column < 0 || column >= m_roles.size())
        return {};
    return m_rows[static_cast<size_t>(index.row())].values.value(column);
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles[i]);
    return names;
}

QVariant KeyedListModel::value(const QString& key, const QByteArray& role) const {
    // An unknown role gives -1, and QList::value() answers that with an invalid QVariant.
    const int column = static_cast<int>(m_roles.indexOf(role));
    for (const Row& row : m_rows)
        if (row.key == key)
            return row.values.value(column);
    return {};
}

QStringList KeyedListModel::keys() const {
    QStringList keys;
    for (const Row& row : m_rows)
        keys.append(row.key);
    return keys;
}

QVariantList KeyedListModel::column(const QByteArray& role) const {
    const int at = static_cast<int>(m_roles.indexOf(role));
    QVariantList values;
    values.reserve(count());
    for (const Row& row : m_rows)
        values.append(row.values.value(at));
    return values;
}

void KeyedListModel::apply(std::vector<Row> rows) {
    // Kept so that countChanged is emitted at most once, after all edits, and not when removals
    // and insertions balance out.
    const int before = count();
    if (m_rows.empty() && !rows.empty()) {
        // A first fill is one change, not a row inserted at a time.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        emit countChanged();
        return;
    }
    QSet<QString> incoming;
    for (const Row& row : rows)
        incoming.insert(row.key);
    if (incoming.size() != static_cast<qsizetype>(rows.size())) {
        // Repeated keys cannot be told apart: start the view afresh.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        if (count() != before)
            emit countChanged();
        return;
    }

    // Going backwards keeps the indexes still to be visited correct after an erase.
    for (int i = count() - 1; i >= 0; --i)
        if (!incoming.contains(m_rows[static_cast<size_t>(i)].key)) {
            beginRemoveRows({}, i, i);
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }

    // The rows that stay must keep their order; a reordered list starts the view afresh.
    qsizetype next = 0;
    // Looks for the kept keys in the new list, moving only forward. Kept A, C against A, X, C
    // passes; against C, A the scan for C runs off the end.
    bool ordered = true;
    for (const Row& kept : m_rows) {
        while (next < static_cast<qsizetype>(rows.size()) && rows[static_cast<size_t>(next)].key != kept.key)
            ++next;
        if (next == static_cast<qsizetype>(rows.size())) {
            ordered = false;
            break;
        }
        ++next;
    }
    if (!ordered) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        // Before each step the first i rows already match the new list. Since the kept rows are in
        // order, a differing key at i must be a new one: with A, C held and A, X, C wanted, X goes
        // in at 1 and C then matches at 2.
        for (size_t i = 0; i < rows.size(); ++i) {
            const int at = static_cast<int>(i);
            if (i < m_rows.size() && m_rows[i].key == rows[i].key) {
                // Equal rows emit nothing, so the view does not refresh them.
                if (m_rows[i] != rows[i]) {
                    m_rows[i] = std::move(rows[i]);
                    emit dataChanged(index(at), index(at));
                }
            } else {
                beginInsertRows({}, at, at);
                m_rows.insert(m_rows.begin() + at, std::move(rows[i]));
                endInsertRows();
            }
        }
    }
    if (count() != before)
        emit countChanged();
}
