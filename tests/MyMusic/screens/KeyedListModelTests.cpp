// The keyed list model under the page's lists: a new list reaches views as the rows that
// went, came and changed, so rows that stay keep their view state.

#include "support/TestSupport.h"

#include "Veltrane/Style/KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

using Row = KeyedListModel::Row;

// The values follow the model's column order, key then title, so the key appears twice: once to
// match rows between lists and once as data.
std::vector<Row> rows(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::vector<Row> list;
    for (const auto& [key, title] : entries)
        list.push_back({QString::fromUtf8(key), {QString::fromUtf8(key), QString::fromUtf8(title)}});
    return list;
}

QStringList titles(const KeyedListModel& model) {
    QStringList out;
    // Columns map to roles from Qt::UserRole upward, so + 1 reads the title.
    for (int i = 0; i < model.rowCount(); ++i)
        out.append(model.data(model.index(i), Qt::UserRole + 1).toString());
    return out;
}

// Create it after the first apply(), so that the counts cover just the later updates.
struct Changes {
    explicit Changes(KeyedListModel& m)
        : removed(&m, &QAbstractItemModel::rowsRemoved), inserted(&m, &QAbstractItemModel::rowsInserted),
          changed(&m, &QAbstractItemModel::dataChanged), reset(&m, &QAbstractItemModel::modelReset) {}
    QSignalSpy removed, inserted, changed, reset;
};

TEST(KeyedListModel, AppliesRemovalsInsertionsAndChangesInPlace) {
    KeyedListModel model({"key", "title"});
    // Follows the model's signals through each update and aborts on an inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.apply(rows({{"a", "A"}, {"b", "B"}, {"c", "C"}}));

    Changes changes(model);
    model.apply(rows({{"x", "X"}, {"a", "A"}, {"c", "C2"}, {"d", "D"}}));
    EXPECT_EQ(titles(model), (QStringList{"X", "A", "C2", "D"}));
    EXPECT_EQ(changes.reset.count(), 0) << "rows that stay are never rebuilt";
    ASSERT_EQ(changes.removed.count(), 1);
    // Argument 1 of the row signals is the first row affected. Removing b at row 1 leaves a, c; x
    // then goes in at 0 and d at 3, which puts c at row 2, where its change is reported.
    EXPECT_EQ(changes.removed[0][1].toInt(), 1) << "b went";
    ASSERT_EQ(changes.inserted.count(), 2);
    EXPECT_EQ(changes.inserted[0][1].toInt(), 0);
    EXPECT_EQ(changes.inserted[1][1].toInt(), 3);
    ASSERT_EQ(changes.changed.count(), 1);
    EXPECT_EQ(changes.changed[0][0].value<QModelIndex>().row(), 2) << "only c changed";
    EXPECT_EQ(model.value("c", "title").toString(), "C2");
    EXPECT_EQ(model.count(), 4);
}

TEST(KeyedListModel, AReorderedOrRepeatedListStartsAfresh) {
    KeyedListModel model({"key", "title"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.apply(rows({{"a", "A"}, {"b", "B"}}));

    Changes changes(model);
    // The keys are the same but their order is not, so the model resets instead of moving rows.
    model.apply(rows({{"b", "B"}, {"a", "A"}}));
    EXPECT_EQ(titles(model), (QStringList{"B", "A"}));
    EXPECT_EQ(changes.reset.count(), 1);

    // A repeated key cannot tell its rows apart, so this resets too, and both rows are kept.
    model.apply(rows({{"a", "A1"}, {"a", "A2"}}));
    EXPECT_EQ(titles(model), (QStringList{"A1", "A2"}));
    EXPECT_EQ(changes.reset.count(), 2);

    model.apply({});
    EXPECT_EQ(model.count(), 0);
}

} // namespace
