#include "setup/CListCtrl_SortItems.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "controls/AccessibleEvents.h"
#include "resources/Resources.h"
#include "setup/ExtensionRowSource.h"
#include "setup/SetupAccessibility.h"

namespace {

constexpr int kSourceIndexRole = Qt::UserRole;
constexpr int kOwnTextRole = Qt::UserRole + 1;  // + column: a text set on the cell

// Whether the row is ticked, as a screen reader says it.
QString TickWord(bool checked) {
    return Resources::String(checked ? StringId::kWatched : StringId::kNotWatched);
}

// A row whose cells ask the list for their texts when they are shown.
class ExtensionItem final : public QTreeWidgetItem {
public:
    // box: the row has a tick box.
    ExtensionItem(int sourceIndex, bool box) {
        setData(0, kSourceIndexRole, sourceIndex);
        // The list toggles the boxes itself, so a click on one leaves the selection alone;
        // a row says it can be checked all the same, which a reader is told
        // (ExtensionListAccessible).
        setFlags(box ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                     : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (box) {
            setData(0, Qt::CheckStateRole, Qt::Unchecked);
        }
    }

    QVariant data(int column, int role) const override {
        if (role == Qt::DisplayRole) {
            const QVariant own = QTreeWidgetItem::data(0, kOwnTextRole + column);
            if (own.isValid()) {
                return own;
            }
            const auto* list = static_cast<const CListCtrl_SortItems*>(treeWidget());
            if (list != nullptr) {
                const std::optional<std::string> text = list->OnGetDispInfo(
                    list->indexOfTopLevelItem(const_cast<ExtensionItem*>(this)), column);
                return text ? QString::fromStdString(*text) : QString();
            }
        }
        return QTreeWidgetItem::data(column, role);
    }
};

}  // namespace

CListCtrl_SortItems::CListCtrl_SortItems(const ExtensionRowSource& source, QWidget* parent)
    : CListCtrl_Sortable(parent), source_(source) {
    setAccessibleName(Resources::String(StringId::kExtensionsListName));
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CListCtrl_SortItems::OnColumnClick);
}

CListCtrl_SortItems::~CListCtrl_SortItems() = default;

void CListCtrl_SortItems::InsertColumns(const std::vector<std::pair<QString, int>>& columns) {
    QStringList titles;
    for (const auto& column : columns) {
        titles << column.first;
    }
    setColumnCount(static_cast<int>(columns.size()));
    setHeaderLabels(titles);
    // A column is never narrower than its title: a cut title no longer says what the column
    // holds.
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = static_cast<int>(i);
        setColumnWidth(column, std::max(columns[i].second, header()->sectionSizeHint(column)));
    }
    // The names take what the number and the type leave of the list's width, whatever the
    // list's size when it is shown and whether its upright scroll bar shows: the columns never
    // run past the list (no sideways scroll bar) and the names get all the room there is.
    if (columns.size() > 1) {
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(1, QHeaderView::Stretch);
    }
    columnsInserted_ = true;
}

void CListCtrl_SortItems::ResetSortState() {
    clear();
    ascending_ = true;
    sortColumn_ = -1;
    ShowSortArrow(-1, true);
}

void CListCtrl_SortItems::Rebuild() {
    if (columnsInserted_) {
        ResetSortState();
    } else {
        std::vector<std::pair<QString, int>> columns;
        for (int column = 0; column < 3; ++column) {
            columns.emplace_back(QString::fromStdString(ExtensionRow::GetColumnTitle(column)), 100);
        }
        InsertColumns(columns);
    }
    setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    for (int index = 0; index < source_.GetCount(); ++index) {
        items << new ExtensionItem(index, checkBoxes_);
    }
    addTopLevelItems(items);
    // A number or a kind is read whole: its column widens to the longest its rows hold, and the
    // names take what is left.
    for (int column = 0; column < columnCount(); ++column) {
        if (header()->sectionResizeMode(column) != QHeaderView::Stretch) {
            setColumnWidth(column, std::max(columnWidth(column), sizeHintForColumn(column)));
        }
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void CListCtrl_SortItems::ShowSortArrow(int column, bool ascending) {
    if (columnCount() == 0) {
        return;
    }
    arrowColumn_ = column;
    arrowAscending_ = ascending;
    header()->setSortIndicatorShown(column >= 0);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool CListCtrl_SortItems::SortColumn(int column, bool ascending) {
    if (RowCount() != source_.GetCount()) {
        return false;
    }
    QTreeWidgetItem* current = currentItem();
    std::vector<QTreeWidgetItem*> items;
    std::vector<bool> selected;
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* item = topLevelItem(0);
        selected.push_back(item->isSelected());
        items.push_back(takeTopLevelItem(0));
    }
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareExtensionRows(source_, items[a]->data(0, kSourceIndexRole).toInt(),
                                    items[b]->data(0, kSourceIndexRole).toInt(), column, ascending);
    });
    for (size_t i : order) {
        addTopLevelItem(items[i]);
    }
    for (size_t i : order) {
        items[i]->setSelected(selected[i]);
    }
    if (current != nullptr) {
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    return true;
}

void CListCtrl_SortItems::OnColumnClick(int column) {
    setFocus();
    if (column == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    if (SortColumn(sortColumn_, ascending_)) {
        ShowSortArrow(sortColumn_, ascending_);
    } else {
        // The header flips its own arrow on a click; the arrows stay as they were.
        ShowSortArrow(arrowColumn_, arrowAscending_);
    }
    emit columnClicked(column);
}

std::optional<std::string> CListCtrl_SortItems::OnGetDispInfo(int row, int column) const {
    if (row < 0 || row > RowCount() - 1 || column < 0 || column > columnCount() - 1) {
        return std::nullopt;
    }
    return source_.GetCellText(ItemData(row), column);
}

bool CListCtrl_SortItems::GetCheck(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void CListCtrl_SortItems::SetCheck(int row, bool checked) {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr || GetCheck(row) == checked) {
        return;
    }
    item->setData(0, Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
    TellCheckChanged(row);
    emit checkChanged(row);
}

void CListCtrl_SortItems::ToggleCheck(int row) {
    if (!checkBoxes_ || topLevelItem(row) == nullptr) {
        return;
    }
    emit listClicked();
    SetCheck(row, !GetCheck(row));
}

void CListCtrl_SortItems::TellCheckChanged(int row) {
    if (!accessible_events::Listening()) {
        return;
    }
    // Qt's list tells a screen reader of a changed cell only as a change of its model, which
    // the desktop's bridge passes over: the row's box is told as the row's checked state.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* table = list != nullptr ? list->tableInterface() : nullptr;
    QAccessibleInterface* cell = table != nullptr ? table->cellAt(row, 0) : nullptr;
    if (cell == nullptr) {
        return;
    }
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(cell, changed);
    accessible_events::Send(event);
    // The focused row's new name is not spoken either: the notice says the row and its tick,
    // alone (in the wizard's own notice it came after the wizard's title and its count).
    const QTreeWidgetItem* item = topLevelItem(row);
    if (item != nullptr) {
        AnnounceFromSettings(this, item->text(0) + QLatin1Char(' ') + item->text(1),
                             TickWord(GetCheck(row)));
    }
}

int CListCtrl_SortItems::ItemData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->data(0, kSourceIndexRole).toInt() : -1;
}

QString CListCtrl_SortItems::ItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr ? item->data(column, Qt::DisplayRole).toString() : QString();
}

void CListCtrl_SortItems::SetItemText(int row, int column, const QString& text) {
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setData(0, kOwnTextRole + column, text);
        viewport()->update();
    }
}

void CListCtrl_SortItems::DeleteRow(int row) {
    delete takeTopLevelItem(row);
}

void CListCtrl_SortItems::SwapRows(int a, int b) {
    QTreeWidgetItem* first = topLevelItem(a);
    QTreeWidgetItem* second = topLevelItem(b);
    if (first == nullptr || second == nullptr) {
        return;
    }
    for (int role = kSourceIndexRole; role < kOwnTextRole + columnCount(); ++role) {
        const QVariant value = first->data(0, role);
        first->setData(0, role, second->data(0, role));
        second->setData(0, role, value);
    }
    viewport()->update();
}

std::vector<int> CListCtrl_SortItems::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < RowCount(); ++i) {
        if (topLevelItem(i)->isSelected()) {
            rows.push_back(i);
        }
    }
    return rows;
}

int CListCtrl_SortItems::SelectionMark() const {
    QTreeWidgetItem* item = currentItem();
    return item != nullptr ? indexOfTopLevelItem(item) : -1;
}

void CListCtrl_SortItems::SetSelectionMark(int row) {
    setCurrentItem(topLevelItem(row), 0, QItemSelectionModel::NoUpdate);
}

void CListCtrl_SortItems::SelectRows(const std::vector<int>& rows) {
    clearSelection();
    for (int row : rows) {
        if (QTreeWidgetItem* item = topLevelItem(row)) {
            setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            item->setSelected(true);
        }
    }
}

QRect CListCtrl_SortItems::CheckBoxRect(int row) const {
    QTreeWidgetItem* item = topLevelItem(row);
    if (item == nullptr || !checkBoxes_) {
        return {};
    }
    const QModelIndex index = indexFromItem(item, 0);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = GetCheck(row) ? Qt::Checked : Qt::Unchecked;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

bool CListCtrl_SortItems::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (event != nullptr) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
                return false;
            default:
                break;
        }
    }
    return CListCtrl_Sortable::edit(index, trigger, event);
}

void CListCtrl_SortItems::mousePressEvent(QMouseEvent* event) {
    emit listClicked();
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (checkBoxes_ && item != nullptr && event->button() == Qt::LeftButton) {
        const int row = indexOfTopLevelItem(item);
        if (CheckBoxRect(row).contains(event->position().toPoint())) {
            swallowRelease_ = true;
            SetCheck(row, !GetCheck(row));
            return;
        }
    }
    CListCtrl_Sortable::mousePressEvent(event);
}

void CListCtrl_SortItems::mouseReleaseEvent(QMouseEvent* event) {
    if (swallowRelease_) {
        swallowRelease_ = false;
        return;
    }
    CListCtrl_Sortable::mouseReleaseEvent(event);
}

void CListCtrl_SortItems::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click on a box toggles it again, as a single click does.
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (checkBoxes_ && item != nullptr &&
        CheckBoxRect(indexOfTopLevelItem(item)).contains(event->position().toPoint())) {
        mousePressEvent(event);
        return;
    }
    CListCtrl_Sortable::mouseDoubleClickEvent(event);
}

void CListCtrl_SortItems::keyPressEvent(QKeyEvent* event) {
    if (checkBoxes_ && event->key() == Qt::Key_Space && SelectionMark() >= 0) {
        ToggleCheck(SelectionMark());
        return;
    }
    CListCtrl_Sortable::keyPressEvent(event);
}
