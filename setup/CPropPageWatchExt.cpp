/*
 * Shows the copy's watched extensions that IsWatchedByOperator accepts, through rows_, the row
 * source the sortable list is built from, and changes the copy's watched list directly on Edit,
 * Remove, Up, Down and header clicks, while Add runs CDownloadDlg over the copy. Reload rebuilds
 * rows_ and the list from the copy after Add and Remove, while Edit and Move change the shown rows
 * in place. Rows are matched to entries by the extension text in the first column, not by
 * position, since a sorted list no longer follows the stored order. OnApply only raises the copy's
 * watchListChanged flag.
 */
#include "setup/CPropPageWatchExt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "base/WriteLog.h"
#include "calls/ConnectionStatus.h"
#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CDownloadDlg.h"
#include "setup/CEditWatch.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupDialogs.h"
#include "setup/SetupHost.h"
#include "setup/SetupRules.h"

using PageControls::MakeButton;

CPropPageWatchExt::CPropPageWatchExt(WinConfig* config, QWidget* parent)
    : CPropertyPage(kTemplateId, Resources::String(StringId::kWatchedExtensionsPage), parent),
      config_(config) {
    setObjectName("watchedPage");
    auto* layout = new QVBoxLayout(this);
    list_ = PageControls::Named(new CListCtrl_SortItems(rows_, this), 1004, "watchedList");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    addButton_ = MakeButton(this, Resources::String(StringId::kAddButtonShort), 1029, "addWatched");
    editButton_ = MakeButton(this, Resources::String(StringId::kEditButton), 1028, "editWatched");
    removeButton_ =
        MakeButton(this, Resources::String(StringId::kRemoveButton), 1027, "removeWatched");
    upButton_ = MakeButton(this, Resources::String(StringId::kUpButtonShort), 1143, "watchedUp");
    downButton_ =
        MakeButton(this, Resources::String(StringId::kDownButtonShort), 1144, "watchedDown");
    for (QPushButton* button : {addButton_, editButton_, removeButton_, upButton_, downButton_}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(addButton_, &QPushButton::clicked, this, &CPropPageWatchExt::OnAdd);
    connect(editButton_, &QPushButton::clicked, this, &CPropPageWatchExt::OnEdit);
    connect(removeButton_, &QPushButton::clicked, this, &CPropPageWatchExt::OnRemove);
    connect(upButton_, &QPushButton::clicked, this, &CPropPageWatchExt::OnMoveUp);
    connect(downButton_, &QPushButton::clicked, this, &CPropPageWatchExt::OnMoveDown);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CPropPageWatchExt::UpdateButtons);
    connect(list_, &CListCtrl_SortItems::columnClicked, this, &CPropPageWatchExt::OnColumnClick);
}

CPropPageWatchExt::~CPropPageWatchExt() = default;

void CPropPageWatchExt::OnInitDialog() {
    editButton_->setEnabled(false);
    removeButton_->setEnabled(false);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The name's first width assumes 140 pixels for the other two columns; it is worked out again
    // below from the widths those columns actually have.
    list_->InsertColumns(
        {{Resources::String(StringId::kExtension), 60},
         {Resources::String(StringId::kName), list_->viewport()->width() - scrollBar - 140},
         {Resources::String(StringId::kTypeColumn), 80}});
    // The name takes what the number's and the type's columns leave of the list's width.
    const int name =
        list_->viewport()->width() - scrollBar - list_->columnWidth(0) - list_->columnWidth(2);
    // A viewport 400 wide with a 16-pixel scroll bar and the other columns at 60 and 80 leaves 244
    // for the name; a narrower list still gives the name its title's width.
    list_->setColumnWidth(1, std::max(name, list_->header()->sectionSizeHint(1)));
    Reload();
}

bool CPropPageWatchExt::OnSetActive() {
    // The sheet becomes the host's open window each time the page shows, and the rows are rebuilt
    // so they follow the copy as it stands.
    if (Host() != nullptr) {
        Host()->SetOpenWindow(GetParentSheet());
    }
    Reload();
    return CPropertyPage::OnSetActive();
}

bool CPropPageWatchExt::OnApply() {
    // The watched list was already changed in place; Apply only raises the copy's flag, once per
    // run of changes.
    if (config_ != nullptr && modified_) {
        config_->GetHudConfig().watchListChanged = 1;
        modified_ = false;
        SetModified(false);
    }
    return true;
}

bool CPropPageWatchExt::IsConnected() const {
    return Host() != nullptr && Host()->ConnectionState() == ConnectionState::Connected;
}

void CPropPageWatchExt::Reload() {
    // Resetting the sort state with the rows shows them in the stored order again. The rebuild
    // leaves no selection, so the buttons are set again.
    rows_.Clear();
    list_->ResetSortState();
    if (config_ != nullptr) {
        const HudConfig& hud = config_->GetHudConfig();
        for (const WatchExtension& entry : hud.watchExtensions) {
            if (!SetupRules::IsWatchedByOperator(hud, entry)) {
                continue;
            }
            rows_.Add({entry.extension, entry.GetDisplayName(),
                       SetupRules::ExtensionTypeText(entry.type)});
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->Rebuild();
    QApplication::restoreOverrideCursor();
    UpdateButtons();
}

void CPropPageWatchExt::UpdateButtons() {
    const SetupRules::SelectionButtons buttons = SetupRules::ButtonsForSelection(
        static_cast<int>(list_->SelectedRows().size()), list_->SelectionMark(), list_->RowCount());
    editButton_->setEnabled(buttons.edit);
    removeButton_->setEnabled(buttons.remove);
    upButton_->setEnabled(buttons.up);
    downButton_->setEnabled(buttons.down);
    // Add depends only on the host being connected, not on the selection.
    addButton_->setEnabled(IsConnected());
}

void CPropPageWatchExt::SetChanged() {
    modified_ = true;
    SetModified(true);
}

void CPropPageWatchExt::OnAdd() {
    CDownloadDlg dialog(config_, Host() != nullptr ? Host()->ProfileHudConfig() : nullptr, Host(),
                        this);
    dialog.OnInitDialog();
    // The listed entries are taken before the dialog runs and compared by extension afterwards:
    // with 101 and 102 before and 101, 102 and 105 after, only 105 is announced. Anything but
    // kIdCancel counts as done, and the page is marked changed even when nothing was added.
    const std::vector<SetupRules::NamedExtension> before = ListedExtensions();
    if (Dialogs().RunModal(dialog) == CDownloadDlg::kIdCancel) {
        return;
    }
    Reload();
    // The keyboard comes back to the list that shows what was added. Only here: a page that
    // takes the focus as it is shown leaves the keys that turned to it, and a Tab, in the wrong
    // place.
    list_->setFocus();
    SetChanged();
    // A reader lands on the list's first row, which says nothing of the rows that came: what
    // changed is told, once.
    std::vector<SetupRules::NamedExtension> added;
    for (SetupRules::NamedExtension& listed : ListedExtensions()) {
        if (std::none_of(before.begin(), before.end(), [&](const SetupRules::NamedExtension& was) {
                return was.extension == listed.extension;
            })) {
            added.push_back(std::move(listed));
        }
    }
    AnnounceFromSettingsWithKeyboard(list_,
                                     QString::fromStdString(SetupRules::WatchedAddedText(added)));
}

std::vector<SetupRules::NamedExtension> CPropPageWatchExt::ListedExtensions() const {
    std::vector<SetupRules::NamedExtension> listed;
    if (config_ != nullptr) {
        const HudConfig& hud = config_->GetHudConfig();
        for (const WatchExtension& entry : hud.watchExtensions) {
            if (SetupRules::IsWatchedByOperator(hud, entry)) {
                listed.push_back({entry.extension, entry.GetDisplayName()});
            }
        }
    }
    return listed;
}

void CPropPageWatchExt::OnEdit() {
    const int row = list_->SelectionMark();
    if (row < 0 || config_ == nullptr) {
        return;
    }
    // The entry is found by the extension in the row's first column, so a sorted list still edits
    // the right one; an extension the copy no longer holds does nothing. Cancel leaves the name as
    // it was; OK sets the operator's own name and userNameSet.
    WatchExtension* watched =
        config_->GetHudConfig().FindWatchExtension(list_->ItemText(row, 0).toStdString());
    if (watched == nullptr) {
        return;
    }
    CEditWatch dialog(Host(), this);
    dialog.extension = QString::fromStdString(watched->extension);
    dialog.name = QString::fromStdString(watched->GetDisplayName());
    dialog.OnInitDialog();
    if (Dialogs().RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    watched->userDisplayName = dialog.name.toStdString();
    watched->userNameSet = 1;
    list_->SetItemText(row, 1, dialog.name);
    // The list sorts by its source's texts: the source shows the new name too.
    const int index = list_->ItemData(row);
    // ItemData gives the row's place in rows_, checked against its count before the source row is
    // replaced.
    if (index >= 0 && index < rows_.GetCount()) {
        ExtensionRow renamed = rows_.GetRow(index);
        renamed.name = watched->userDisplayName;
        rows_.Replace(index, std::move(renamed));
    }
    SetChanged();
}

void CPropPageWatchExt::OnRemove() {
    const std::vector<int> selected = list_->SelectedRows();
    if (config_ == nullptr || selected.empty()) {
        return;
    }
    // The extensions are read out before anything is erased, since the copy and the rows change
    // underneath. Each extension erases its first matching entry; one the copy no longer has is
    // skipped.
    std::vector<std::string> numbers;
    for (int row : selected) {
        numbers.push_back(list_->ItemText(row, 0).toStdString());
    }
    std::vector<WatchExtension>& watched = config_->GetHudConfig().watchExtensions;
    for (const std::string& number : numbers) {
        const auto found =
            std::find_if(watched.begin(), watched.end(),
                         [&](const WatchExtension& e) { return e.extension == number; });
        if (found != watched.end()) {
            watched.erase(found);
        }
    }
    // The rows come again from the copy, which holds them in the order shown: rows deleted one
    // by one would leave the list out of step with its source, and such a list no longer sorts.
    Reload();
    // After the rebuild no row is the mark, so the buttons come up as for an empty selection.
    list_->SetSelectionMark(-1);
    UpdateButtons();
    SetChanged();
}

void CPropPageWatchExt::Move(int offset) {
    const int row = list_->SelectionMark();
    const int other = row + offset;
    if (config_ == nullptr || row < 0 || other < 0 || other >= list_->RowCount()) {
        return;
    }
    HudConfig& hud = config_->GetHudConfig();
    const std::string number = list_->ItemText(row, 0).toStdString();
    const std::string otherNumber = list_->ItemText(other, 0).toStdString();
    // Both rows' extensions must be in the copy. The rows are swapped on screen and the entries in
    // the copy by extension, so the two stay in step whatever order the list shows.
    if (hud.FindWatchExtension(number) == nullptr ||
        hud.FindWatchExtension(otherNumber) == nullptr) {
        return;
    }
    list_->SwapRows(row, other);
    list_->SelectRows({other});
    list_->scrollToItem(list_->topLevelItem(other));
    hud.SwapWatchExtensions(number, otherNumber);
    hud.watchListEdited = 1;
    SetChanged();
    UpdateButtons();
}

void CPropPageWatchExt::OnMoveUp() {
    Move(-1);
}

void CPropPageWatchExt::OnMoveDown() {
    Move(1);
}

// The column number is not used: whatever order the rows show after the click is taken as the
// stored order.
void CPropPageWatchExt::OnColumnClick(int /*column*/) {
    if (config_ == nullptr) {
        return;
    }
    if (!StoreShownOrder()) {
        // A sorted screen over an unchanged list would promise an order the cards never take:
        // the screen goes back to the stored order, and nothing is marked edited.
        WriteLog(
            "[SETTINGS] Watched extensions: the sorted order cannot be stored; the list "
            "shows the stored order again\n");
        Reload();
        return;
    }
    config_->GetHudConfig().watchListEdited = 1;
    SetChanged();
}

bool CPropPageWatchExt::StoreShownOrder() {
    // The cards follow the stored order, so it is the order the operator sees, taken from the
    // rows rather than sorted again by a rule of its own. The entries the page does not list
    // keep their places; the listed ones fill the others in the order shown.
    std::vector<WatchExtension>& watched = config_->GetHudConfig().watchExtensions;
    // Entries A, B, C, D with A not listed give places 1, 2, 3; rows shown as D, B, C give order
    // 3, 1, 2, and the list becomes A, D, B, C.
    std::vector<size_t> places;
    for (size_t i = 0; i < watched.size(); ++i) {
        if (SetupRules::IsWatchedByOperator(config_->GetHudConfig(), watched[i])) {
            places.push_back(i);
        }
    }
    // A count that differs means the rows no longer match the entries; nothing has been moved yet.
    if (static_cast<int>(places.size()) != list_->RowCount()) {
        return false;
    }
    std::vector<size_t> order;
    std::vector<bool> taken(places.size(), false);
    for (int row = 0; row < list_->RowCount(); ++row) {
        const std::string number = list_->ItemText(row, 0).toStdString();
        size_t found = 0;
        // taken lets each entry be matched once, so two entries with the same extension go to two
        // different rows.
        while (found < places.size() &&
               (taken[found] || watched[places[found]].extension != number)) {
            ++found;
        }
        if (found == places.size()) {
            return false;
        }
        taken[found] = true;
        order.push_back(places[found]);
    }
    // Every row is matched before anything moves, so a false return leaves the list as it was.
    // Moving the entries out into shown first keeps each whole while the places are filled.
    std::vector<WatchExtension> shown;
    shown.reserve(order.size());
    for (size_t from : order) {
        shown.push_back(std::move(watched[from]));
    }
    for (size_t i = 0; i < places.size(); ++i) {
        watched[places[i]] = std::move(shown[i]);
    }
    return true;
}
