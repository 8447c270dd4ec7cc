#pragma once

// The rows of a library list for a virtualised view: each row one value per role, replaced
// as a whole when the session's list changes.

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

class DrumRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit DrumRowsModel(QByteArrayList roles, QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A row's value by role name (invalid out of range).
    Q_INVOKABLE QVariant value(int row, const QString& role) const;
    // The role of a name, for data(); one no row has reads as invalid.
    int role(QByteArrayView name) const;
    void replace(std::vector<QVariantList> rows);
    // As replace, but a list of the same length only announces the rows that differ, so a
    // view redraws just those.
    void update(std::vector<QVariantList> rows);

signals:
    void countChanged();

private:
    QByteArrayList m_roles;
    std::vector<QVariantList> m_rows;
};
