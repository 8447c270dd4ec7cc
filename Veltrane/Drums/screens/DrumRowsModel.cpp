/*
 * Serves rows to a view by position: the name at index i of the role list has role Qt::UserRole +
 * i, and its value is element i of the row. Rows come in through replace(), which resets the view,
 * or through update(), which avoids the reset when the length is unchanged.
 */
#include "Veltrane/Drums/screens/DrumRowsModel.h"

DrumRowsModel::DrumRowsModel(QByteArrayList roles, QObject* parent) : QAbstractListModel(parent), m_roles(std::move(roles)) {}

int DrumRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant DrumRowsModel::data(const QModelIndex& index, int role) const {
    const int column = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= count() || column < 0 || column >= m_roles.size())
        return {};
    const QVariantList& row = m_rows[static_cast<size_t>(index.row())];
    return column < row.size() ? row[column] : QVariant();
}

QHash<int, QByteArray> DrumRowsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles[i]);
    return names;
}

// An unknown name gives −1 from indexOf, hence Qt::UserRole − 1, which data() sees as column −1
// and answers with an invalid value.
int DrumRowsModel::role(QByteArrayView name) const { return Qt::UserRole + static_cast<int>(m_roles.indexOf(name)); }

QVariant DrumRowsModel::value(int row, const QString& role) const { return data(index(row), this->role(role.toUtf8())); }

void DrumRowsModel::replace(std::vector<QVariantList> rows) {
    if (rows == m_rows)
        return;
    const bool sizeChanged = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (sizeChanged)
        emit countChanged();
}

void DrumRowsModel::update(std::vector<QVariantList> rows) {
    // dataChanged cannot tell a view of added or missing rows, so a new length takes the reset.
    if (rows.size() != m_rows.size()) {
        replace(std::move(rows));
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = std::move(rows[i]);
        const QModelIndex changed = index(static_cast<int>(i));
        emit dataChanged(changed, changed);
    }
}
