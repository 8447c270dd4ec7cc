#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <vector>

// A list model whose rows are keyed by id. A new list is applied as removed rows, inserted
// rows and changed rows, so a view keeps the state of every row that stays (an open panel,
// the text being typed, a row's message).
class KeyedListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // One entry per role, in the order of the role names given to the constructor.
    struct Row {
        QString key;
        QVariantList values;
        bool operator==(const Row&) const = default;
    };

    // The first role is the key.
    explicit KeyedListModel(QByteArrayList roles, QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The value of a role by name, for the row with this key (invalid when there is none).
    QVariant value(const QString& key, const QByteArray& role) const;
    QStringList keys() const;
    // One role's value of every row, in order.
    QVariantList column(const QByteArray& role) const;

    void apply(std::vector<Row> rows);

signals:
    void countChanged();

private:
    QByteArrayList m_roles;
    std::vector<Row> m_rows;
};
