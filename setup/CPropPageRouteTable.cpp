/*
 * Edits the dial routing rules in a tree list whose five columns are pattern, discarded symbols,
 * prefix, suffix and description. LoadRules fills the rows from the configuration copy, the
 * buttons and CChangeRouteDlg change only the rows, and StoreRules turns the rows back into rules
 * in the order shown. SetChanged raises modified_, which keeps OnSetActive from reloading over the
 * edits until OnApply, or OnKillActive inside the wizard, stores them and clears it. UpdateButtons
 * sets the buttons from the selection and does nothing while the list is disabled, so with routing
 * off the Enable box's handler alone sets them.
 */
#include "setup/CPropPageRouteTable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/StringTable.h"
#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CChangeRouteDlg.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupRules.h"

using PageControls::MakeButton;

namespace {

// A rule's row. A reader reads a row cell by cell, and bare cells ("0. 9.") do not say which
// is the prefix: each cell names its column as the list's title does.
class RuleItem final : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Only the accessible text is rewritten; display and every other role come from the base item.
    // With the title "Prefix" and the cell "0" a reader hears "Prefix 0"; an empty cell, or a
    // column with no title, is read as the bare text.
    QVariant data(int column, int role) const override {
        if (role == Qt::AccessibleTextRole) {
            const QString text = QTreeWidgetItem::data(column, Qt::DisplayRole).toString();
            const QTreeWidgetItem* titles =
                treeWidget() != nullptr ? treeWidget()->headerItem() : nullptr;
            if (text.isEmpty() || titles == nullptr || titles->text(column).isEmpty()) {
                return text;
            }
            return titles->text(column) + QLatin1Char(' ') + text;
        }
        return QTreeWidgetItem::data(column, role);
    }
};

}  // namespace

CPropPageRouteTable::CPropPageRouteTable(WinConfig* config, QWidget* parent)
    : CPropertyPage(kTemplateId, Resources::String(StringId::kRoutingTablePage), parent),
      config_(config) {
    setObjectName("routingPage");
    auto* layout = new QVBoxLayout(this);
    enableBox_ = PageControls::Named(
        new QCheckBox(Resources::String(StringId::kEnableColumn), this), 1014, "routeEnable");
    layout->addWidget(enableBox_);
    list_ = PageControls::Named(new QTreeWidget(this), 1015, "ruleList");
    // A list has no label: without a name a reader calls it only a table.
    list_->setAccessibleName(Resources::String(StringId::kRuleListName));
    // Several rows can be selected at once so Remove can take them together, while Move acts only
    // when exactly one row is selected.
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setAllColumnsShowFocus(true);
    // The header takes no clicks: the order of the rows is the order StoreRules writes the rules
    // in, so it changes only through Up and Down.
    list_->header()->setSectionsClickable(false);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    editButton_ = MakeButton(this, Resources::String(StringId::kEditButton), 1017, "editRule");
    newButton_ = MakeButton(this, Resources::String(StringId::kNewButton), 1016, "newRule");
    removeButton_ =
        MakeButton(this, Resources::String(StringId::kRemoveButton), 1018, "removeRule");
    upButton_ = MakeButton(this, Resources::String(StringId::kUpButton), 1019, "ruleUp");
    downButton_ = MakeButton(this, Resources::String(StringId::kDownButton), 1020, "ruleDown");
    for (QPushButton* button : {editButton_, newButton_, removeButton_, upButton_, downButton_}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(enableBox_, &QCheckBox::clicked, this, &CPropPageRouteTable::OnEnable);
    connect(newButton_, &QPushButton::clicked, this, &CPropPageRouteTable::OnNew);
    connect(editButton_, &QPushButton::clicked, this, &CPropPageRouteTable::OnEdit);
    connect(removeButton_, &QPushButton::clicked, this, &CPropPageRouteTable::OnRemove);
    connect(upButton_, &QPushButton::clicked, this, &CPropPageRouteTable::OnMoveUp);
    connect(downButton_, &QPushButton::clicked, this, &CPropPageRouteTable::OnMoveDown);
    // The buttons follow the selection however it changes: a click on a row or in empty space,
    // the keyboard, or rows taken away.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CPropPageRouteTable::UpdateButtons);
    connect(list_, &QTreeWidget::currentItemChanged, this, &CPropPageRouteTable::UpdateButtons);
}

CPropPageRouteTable::~CPropPageRouteTable() = default;

// Only the Enable box goes through the exchange; the rows are read straight from the list. Saving
// copies the box into enable_, loading sets the box from enable_.
bool CPropPageRouteTable::DoDataExchange(bool save) {
    if (save) {
        enable_ = enableBox_->isChecked();
    } else {
        enableBox_->setChecked(enable_);
    }
    return true;
}

void CPropPageRouteTable::OnInitDialog() {
    // The titles must be in place before FitColumns, which sizes the columns from the header's
    // size hints; the rows come last.
    list_->setHeaderLabels({Resources::String(StringId::kPatternColumn),
                            Resources::String(StringId::kDiscardedSymbolsColumn),
                            Resources::String(StringId::kPrefixColumn),
                            Resources::String(StringId::kSuffixColumn),
                            Resources::String(StringId::kDescriptionColumn)});
    FitColumns();
    LoadRules();
}

void CPropPageRouteTable::showEvent(QShowEvent* event) {
    CPropertyPage::showEvent(event);
    // The list has its real width only once the page is laid out and shown.
    if (!columnsFitted_) {
        columnsFitted_ = true;
        FitColumns();
    }
}

// The width handed to ShareColumnWidths is never below 200 pixels, five times 40, so a list not
// yet laid out, say 100 pixels wide, is shared as if it were 200.
void CPropPageRouteTable::FitColumns() {
    std::vector<int> titles;
    for (int column = 0; column < 5; ++column) {
        titles.push_back(list_->header()->sectionSizeHint(column));
    }
    // The pattern is what the operator reads a rule by: it keeps room for a typical one beside
    // the wide title of the discarded symbols.
    const int textMargin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
    titles[0] = std::max(
        titles[0],
        list_->fontMetrics().horizontalAdvance(QString::fromLatin1(kTypicalPattern)) + textMargin);
    const std::vector<int> widths =
        SetupRules::ShareColumnWidths(std::max(list_->viewport()->width(), 5 * 40), titles);
    for (int column = 0; column < 5; ++column) {
        list_->setColumnWidth(column, widths[static_cast<size_t>(column)]);
    }
}

// When PrepareWizardPage fails, a wizard sheet without a tab control, the page still reports
// itself active but neither reloads nor runs the base step.
bool CPropPageRouteTable::OnSetActive() {
    if (!PrepareWizardPage(CPropertySheet::kBack | CPropertySheet::kNext)) {
        return true;
    }
    // Rows the operator edited stay until OK, Apply or Cancel: coming back to the page must not
    // bring the stored rules back over them.
    if (!modified_) {
        LoadRules();
    }
    return CPropertyPage::OnSetActive();
}

void CPropPageRouteTable::LoadRules() {
    // Clearing first keeps repeated loads from doubling the rows; with no configuration the list
    // stays empty. After a load no row is selected, so only New can be on, and only with routing
    // on; the box is set from enable_ last.
    list_->clear();
    if (config_ == nullptr) {
        return;
    }
    const RoutingConfig& routing = config_->GetRoutingConfig();
    for (const RoutingRule& rule : routing.rules) {
        auto* item = new RuleItem(list_);
        item->setText(0, QString::fromStdString(rule.pattern));
        item->setText(1, QString::number(rule.discard));
        item->setText(2, QString::fromStdString(rule.prefix));
        item->setText(3, QString::fromStdString(rule.suffix));
        item->setText(4, QString::fromStdString(rule.description));
    }
    enable_ = routing.routeEnable != 0;
    newButton_->setEnabled(enable_);
    for (QPushButton* button : {editButton_, removeButton_, upButton_, downButton_}) {
        button->setEnabled(false);
    }
    list_->setEnabled(enable_);
    UpdateData(false);
}

void CPropPageRouteTable::OnEnable() {
    // The box's state reaches the copy at once, apart from the rules. Edit and Remove stay off
    // until the selection changes again, while Up and Down follow only whether routing is on and
    // any row exists.
    UpdateData(true);
    if (config_ != nullptr) {
        config_->GetRoutingConfig().routeEnable = enable_ ? 1 : 0;
    }
    newButton_->setEnabled(enable_);
    editButton_->setEnabled(false);
    removeButton_->setEnabled(false);
    const bool moves = enable_ && list_->topLevelItemCount() > 0;
    upButton_->setEnabled(moves);
    downButton_->setEnabled(moves);
    list_->setEnabled(enable_);
    SetChanged();
}

void CPropPageRouteTable::SetChanged() {
    modified_ = true;
    SetModified(true);
}

// An index with no row gives five empty texts, and SetRow with such an index changes nothing.
CPropPageRouteTable::Row CPropPageRouteTable::GetRow(int index) const {
    Row row;
    const QTreeWidgetItem* item = list_->topLevelItem(index);
    for (int column = 0; column < 5 && item != nullptr; ++column) {
        row[static_cast<size_t>(column)] = item->text(column);
    }
    return row;
}

void CPropPageRouteTable::SetRow(int index, const Row& row) {
    QTreeWidgetItem* item = list_->topLevelItem(index);
    for (int column = 0; column < 5 && item != nullptr; ++column) {
        item->setText(column, row[static_cast<size_t>(column)]);
    }
}

std::vector<CPropPageRouteTable::Row> CPropPageRouteTable::Rows() const {
    std::vector<Row> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        rows.push_back(GetRow(i));
    }
    return rows;
}

std::vector<int> CPropPageRouteTable::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        if (list_->topLevelItem(i)->isSelected()) {
            rows.push_back(i);
        }
    }
    return rows;
}

// With rows 1 and 3 selected and the focus on row 3 the mark is 3; with the focus moved to an
// unselected row, two selected rows give -1, and a single selected row 1 gives 1.
int CPropPageRouteTable::SelectionMark() const {
    // A click in empty space clears the selection but leaves the focus on the last row: a row
    // that is not selected is not the one the operator means.
    QTreeWidgetItem* current = list_->currentItem();
    if (current != nullptr && current->isSelected()) {
        return list_->indexOfTopLevelItem(current);
    }
    const std::vector<int> selected = SelectedRows();
    return selected.size() == 1 ? selected.front() : -1;
}

// NoUpdate moves the focus without touching the selection, so each row is then selected by hand;
// indices without a row are skipped, and the buttons are set once at the end.
void CPropPageRouteTable::SelectRows(const std::vector<int>& rows) {
    list_->clearSelection();
    for (int row : rows) {
        if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
            list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
            item->setSelected(true);
        }
    }
    UpdateButtons();
}

// A new rule is appended at the bottom, so it comes last in the stored order; a cancel or an empty
// pattern adds nothing and marks nothing changed.
void CPropPageRouteTable::OnNew() {
    CChangeRouteDlg dialog(Dialogs(), this);
    dialog.title = Resources::String(StringId::kAddRuleTitle);
    dialog.OnInitDialog();
    if (Dialogs().RunModal(dialog) != QDialog::Accepted || dialog.texts[0].isEmpty()) {
        return;
    }
    auto* item = new RuleItem(list_);
    for (int column = 0; column < 5; ++column) {
        item->setText(column, dialog.texts[static_cast<size_t>(column)]);
    }
    SetChanged();
    // The keyboard comes back to the list, on the new row, not to the button; a reader lands on
    // that row, and what was added is told once.
    SelectRows({list_->indexOfTopLevelItem(item)});
    list_->scrollToItem(item);
    list_->setFocus(Qt::OtherFocusReason);
    AnnounceFromSettings(list_, QString::fromStdString(strings::Load(
                                    StringId::kRuleAdded, {dialog.texts[0].toStdString()})));
}

void CPropPageRouteTable::OnEdit() {
    // The box is saved first so enable_ matches the screen. The dialog starts from the row's five
    // texts and, on OK with a pattern, writes them back into the same row.
    UpdateData(true);
    const int row = SelectionMark();
    if (row < 0) {
        return;
    }
    CChangeRouteDlg dialog(Dialogs(), this);
    dialog.title = Resources::String(StringId::kEditRuleTitle);
    dialog.texts = GetRow(row);
    dialog.OnInitDialog();
    if (Dialogs().RunModal(dialog) != QDialog::Accepted || dialog.texts[0].isEmpty()) {
        return;
    }
    SetRow(row, dialog.texts);
    SetChanged();
}

void CPropPageRouteTable::OnRemove() {
    const std::vector<int> rows = SelectedRows();
    // Rows go from the highest index down so lower indices still point at their rows: with rows 1
    // and 3 selected, taking 1 first would shift old row 3 to 2 and remove old row 4 instead.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        delete list_->takeTopLevelItem(*it);
    }
    // Dropping the focus keeps SelectionMark from falling on a row left behind, and the buttons
    // are set for an empty selection.
    list_->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    UpdateButtons();
    if (!rows.empty()) {
        SetChanged();
    }
}

void CPropPageRouteTable::Move(int offset) {
    const std::vector<int> selected = SelectedRows();
    const int row = SelectionMark();
    const int other = row + offset;
    // Row 0 with offset -1 gives -1, and the last row with offset 1 gives the row count; both are
    // ignored, as is any selection of more or fewer than one row. The two rows swap texts, not
    // items, and the selection and focus follow to the new place.
    if (selected.size() != 1 || row < 0 || other < 0 || other >= list_->topLevelItemCount()) {
        return;
    }
    // The row that changes places with the selected one goes through a rule, so its
    // discarded-symbols text comes back as the number the rule holds.
    const Row saved = GetRow(other);
    SetRow(other, GetRow(row));
    Row rewritten = saved;
    rewritten[1] = QString::number(SetupRules::ParseWholeNumber(saved[1].toStdString()));
    SetRow(row, rewritten);
    list_->clearSelection();
    QTreeWidgetItem* item = list_->topLevelItem(other);
    list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
    list_->scrollToItem(item);
    SetChanged();
    UpdateButtons();
}

void CPropPageRouteTable::OnMoveUp() {
    Move(-1);
}

void CPropPageRouteTable::OnMoveDown() {
    Move(1);
}

void CPropPageRouteTable::UpdateButtons() {
    // With routing off the list is disabled and the buttons are the Enable box's.
    if (!list_->isEnabled()) {
        return;
    }
    newButton_->setEnabled(true);
    const SetupRules::SelectionButtons buttons = SetupRules::ButtonsForSelection(
        static_cast<int>(SelectedRows().size()), SelectionMark(), list_->topLevelItemCount());
    editButton_->setEnabled(buttons.edit);
    removeButton_->setEnabled(buttons.remove);
    upButton_->setEnabled(buttons.up);
    downButton_->setEnabled(buttons.down);
}

// Needs config_ set; both callers check it. The copy's rules are replaced whole, in the order of
// the rows, with the discarded-symbols text read through ParseWholeNumber. modified_ is cleared so
// the next OnSetActive reloads; the sheet's mark is left to OnApply.
void CPropPageRouteTable::StoreRules() {
    RoutingConfig& routing = config_->GetRoutingConfig();
    routing.rules.clear();
    routing.routeEnable = enableBox_->isChecked() ? 1 : 0;
    for (const Row& row : Rows()) {
        RoutingRule rule;
        rule.pattern = row[0].toStdString();
        rule.discard = SetupRules::ParseWholeNumber(row[1].toStdString());
        rule.prefix = row[2].toStdString();
        rule.suffix = row[3].toStdString();
        rule.description = row[4].toStdString();
        routing.rules.push_back(rule);
    }
    routing.changed = 1;
    modified_ = false;
}

// Stores only when the rows changed since the last store, then clears the sheet's mark; otherwise
// the copy is left as it is.
bool CPropPageRouteTable::OnApply() {
    if (config_ != nullptr && modified_) {
        StoreRules();
        SetModified(false);
    }
    return true;
}

// In the wizard the rows are stored as the page is left, since no Apply follows; in the settings
// sheet they wait for Apply. The base step then saves the Enable box through the exchange.
bool CPropPageRouteTable::OnKillActive() {
    if (IsInWizard() && config_ != nullptr && modified_) {
        StoreRules();
    }
    return CPropertyPage::OnKillActive();
}
