// An owner-drawn list as a screen reader reads it: a row interface is made only for a row a
// listener asks for, stays the same object while the list keeps the row wherever the row moves,
// and goes with the row; listeners hear of rows that come and go without a fill making an object
// per row.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleEvent>
#include <QWidget>
#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "controls/AccessibleEvents.h"
#include "controls/AccessibleRowList.h"

namespace {

// Height of every drawn row, used by RowRect. SetUp makes the widget 100 pixels high, so rows 0 to
// 9 lie within it and row 5000 starts at y 50000, far below it.
constexpr int kRowListRowHeight = 10;

// A list that draws one row per key, each kRowListRowHeight pixels high.
class KeyedRowsWidget : public QWidget {
public:
    // One key per row, in drawing order. Tests rewrite this vector directly and then call
    // NotifyRowsChanged so the accessible side learns of it.
    std::vector<int64_t> keys;
    // Key of the selected row, or nullopt when none is selected.
    std::optional<int64_t> selected;
};

// Answers AccessibleRowList's questions from the widget's vectors at the moment it is asked, so a
// row's key, name and place follow whatever the vectors hold now.
class KeyedRowsAccessible final : public AccessibleRowList {
public:
    explicit KeyedRowsAccessible(KeyedRowsWidget* list)
        : AccessibleRowList(list, QAccessible::List, QAccessible::ListItem, true), list_(*list) {}

    int RowCount() const override { return static_cast<int>(list_.keys.size()); }
    // The row must lie in [0, RowCount()); the key is read from the vector with no check.
    int64_t RowKey(int row) const override { return list_.keys[static_cast<size_t>(row)]; }
    // The name is built from the key, not the index, so a row keeps its name when it moves: the
    // row of key 11 is still "row 11" after the reorder below.
    QString RowName(int row) const override {
        return QStringLiteral("row %1").arg(list_.keys[static_cast<size_t>(row)]);
    }
    // Row 3, for example, gives QRect(0, 30, width, 10).
    QRect RowRect(int row) const override {
        return QRect(0, row * kRowListRowHeight, list_.width(), kRowListRowHeight);
    }
    std::optional<int64_t> SelectedKey() const override { return list_.selected; }
    // A nullopt key unselects. Any key is stored and reported as done; nothing checks that it is
    // in the list.
    bool SelectKey(std::optional<int64_t> key) override {
        list_.selected = key;
        return true;
    }

private:
    // The widget must outlive this interface.
    KeyedRowsWidget& list_;
};

// Installed in SetUp. It builds an interface only for a KeyedRowsWidget and returns null for any
// other object.
QAccessibleInterface* KeyedRowsFactory(const QString&, QObject* object) {
    auto* list = dynamic_cast<KeyedRowsWidget*>(object);
    return list != nullptr ? new KeyedRowsAccessible(list) : nullptr;
}

// Keys run from 1, so row i carries key i + 1: KeysUpTo(3) is {1, 2, 3}, and child(5000) is "row
// 5001".
std::vector<int64_t> KeysUpTo(int64_t count) {
    std::vector<int64_t> keys(static_cast<size_t>(count));
    std::iota(keys.begin(), keys.end(), int64_t{1});
    return keys;
}

class AccessibleRowListTest : public ::testing::Test {
protected:
    // One event as the listener saw it: the name and unique id are read while the event is
    // delivered, so a row that is about to be destroyed is still recorded with its id.
    struct Heard {
        QAccessible::Event type;
        QString name;
        QAccessible::Id id;
    };

    void SetUp() override {
        QAccessible::installFactory(KeyedRowsFactory);
        // The listener saved here is restored in TearDown, so each test hears only its own events.
        previous_ = accessible_events::SetListener([this](QAccessibleEvent& event) {
            QAccessibleInterface* face = event.accessibleInterface();
            heard.push_back({event.type(), face != nullptr ? face->text(QAccessible::Name) : "",
                             face != nullptr ? QAccessible::uniqueId(face) : 0});
        });
        // Width 200 feeds RowRect; height 100 decides which rows count as in view.
        list.resize(200, 100);
    }
    void TearDown() override {
        accessible_events::SetListener(std::move(previous_));
        QAccessible::removeFactory(KeyedRowsFactory);
    }

    // Goes through the installed factory. The static_cast holds only because that factory made a
    // KeyedRowsAccessible for list.
    KeyedRowsAccessible& Face() {
        return *static_cast<KeyedRowsAccessible*>(QAccessible::queryAccessibleInterface(&list));
    }
    // Names of the heard events of one type, in the order they were heard.
    std::vector<QString> HeardOf(QAccessible::Event type) const {
        std::vector<QString> names;
        for (const Heard& event : heard) {
            if (event.type == type) {
                names.push_back(event.name);
            }
        }
        return names;
    }

    KeyedRowsWidget list;
    std::vector<Heard> heard;

private:
    accessible_events::Listener previous_;
};

TEST_F(AccessibleRowListTest, CountingAndWalkingTenThousandRowsMakesOnlyTheRowsAskedFor) {
    list.keys = KeysUpTo(10000);
    KeyedRowsAccessible& face = Face();
    EXPECT_EQ(face.childCount(), 10000);
    EXPECT_EQ(face.rowCount(), 10000);
    // Counting rows, by either childCount or rowCount, makes no row interface.
    EXPECT_EQ(face.MadeRows(), 0u);

    QAccessibleInterface* row = face.child(5000);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(QAccessible::Name), "row 5001");
    EXPECT_EQ(row->role(), QAccessible::ListItem);
    EXPECT_EQ(row->parent(), &face);
    EXPECT_EQ(face.indexOfChild(row), 5000);
    // Asking for the same row again returns the object already made, so MadeRows stays at 1.
    EXPECT_EQ(face.child(5000), row) << "asked again, the same row";
    EXPECT_EQ(face.cellAt(5000, 0), row);
    EXPECT_EQ(face.MadeRows(), 1u);

    // A row far out of view is there, and says so.
    EXPECT_TRUE(row->state().offscreen);
    EXPECT_FALSE(face.child(0)->state().offscreen);
    // child(0) is the second row made; the count grows by one per distinct row asked for.
    EXPECT_EQ(face.MadeRows(), 2u);
}

TEST_F(AccessibleRowListTest, ARowKeepsItsInterfaceWhereverItMovesAndLosesItWhenItGoes) {
    list.keys = KeysUpTo(100);
    KeyedRowsAccessible& face = Face();
    // Index 10 holds key 11 and index 20 holds key 21.
    QAccessibleInterface* kept = face.child(10);
    QAccessibleInterface* dropped = face.child(20);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(dropped, nullptr);
    const QAccessible::Id droppedId = QAccessible::uniqueId(dropped);

    // Sorted the other way round, without the row of key 21 and with three new rows.
    std::reverse(list.keys.begin(), list.keys.end());
    list.keys.erase(std::find(list.keys.begin(), list.keys.end(), 21));
    list.keys.insert(list.keys.begin(), {1001, 1002, 1003});
    NotifyRowsChanged(&list);

    const int at =
        static_cast<int>(std::find(list.keys.begin(), list.keys.end(), 11) - list.keys.begin());
    EXPECT_EQ(face.child(at), kept);
    EXPECT_EQ(face.indexOfChild(kept), at);
    EXPECT_EQ(kept->text(QAccessible::Name), "row 11");
    // The dropped row's id no longer resolves, because its interface went with its row.
    EXPECT_EQ(QAccessible::accessibleInterface(droppedId), nullptr) << "deleted with its row";
    ASSERT_EQ(HeardOf(QAccessible::ObjectDestroyed).size(), 1u);
    // Checks the very first event heard in the test, so the destroy notice came before any
    // ObjectCreated.
    EXPECT_EQ(heard.front().id, droppedId) << "heard before it went";
    std::vector<QString> came = HeardOf(QAccessible::ObjectCreated);
    // Sorted because the test fixes no order for the three notices.
    std::sort(came.begin(), came.end());
    EXPECT_EQ(came, (std::vector<QString>{"row 1001", "row 1002", "row 1003"}));
}

// The list grows from 3 rows to 10000 with no row ever asked for. The test expects no
// ObjectCreated notice and no row interface.
TEST_F(AccessibleRowListTest, AListFilledWithManyNewRowsMakesNoObjectForThem) {
    list.keys = KeysUpTo(3);
    KeyedRowsAccessible& face = Face();
    EXPECT_EQ(face.childCount(), 3);

    list.keys = KeysUpTo(10000);
    NotifyRowsChanged(&list);
    EXPECT_TRUE(HeardOf(QAccessible::ObjectCreated).empty());
    EXPECT_EQ(face.MadeRows(), 0u);
}

TEST_F(AccessibleRowListTest, SelectionIsTheTablesAndTheRowsState) {
    list.keys = KeysUpTo(5);
    KeyedRowsAccessible& face = Face();
    QAccessibleTableInterface* table = face.tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->selectedRows().isEmpty());

    // Row 2 holds key 3, so SelectKey stores 3.
    ASSERT_TRUE(table->selectRow(2));
    EXPECT_EQ(list.selected, std::optional<int64_t>(3));
    EXPECT_EQ(table->selectedRows(), QList<int>{2});
    EXPECT_TRUE(table->isRowSelected(2));
    QAccessibleInterface* row = face.child(2);
    EXPECT_TRUE(row->state().selectable);
    EXPECT_TRUE(row->state().selected);
    ASSERT_NE(row->tableCellInterface(), nullptr);
    EXPECT_EQ(row->tableCellInterface()->rowIndex(), 2);

    // Called as (list, old key, new key): nothing to 3 is heard as a Selection event for "row 3".
    NotifyRowSelection(&list, std::nullopt, 3);
    EXPECT_EQ(HeardOf(QAccessible::Selection), std::vector<QString>{"row 3"});
    ASSERT_TRUE(table->unselectRow(2));
    EXPECT_EQ(list.selected, std::nullopt);
    // From 3 to nothing is heard as SelectionRemove, again for "row 3".
    NotifyRowSelection(&list, 3, std::nullopt);
    EXPECT_EQ(HeardOf(QAccessible::SelectionRemove), std::vector<QString>{"row 3"});
}

TEST_F(AccessibleRowListTest, OnlyItsOwnRowsHaveAnIndexAmongItsChildren) {
    list.keys = KeysUpTo(5);
    // A widget inside the list (as a scroll bar is) names the list as its parent, and so does a
    // row of the list; a row of another list does not.
    QWidget bar(&list);
    KeyedRowsWidget other;
    other.keys = KeysUpTo(3);
    KeyedRowsAccessible& face = Face();
    struct ChildCase {
        const char* what;
        QAccessibleInterface* child;
        int index;
    };
    // A child widget and a row both name the list as their parent, but only the row gets an index.
    // The other list's row comes from that list's own interface, and null gets -1.
    const ChildCase cases[] = {
        {"a row", face.child(3), 3},
        {"a widget inside the list", QAccessible::queryAccessibleInterface(&bar), -1},
        {"another list's row", QAccessible::queryAccessibleInterface(&other)->child(1), -1},
        {"nothing", nullptr, -1},
    };
    for (const ChildCase& row : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(face.indexOfChild(row.child), row.index);
    }
}

}  // namespace
