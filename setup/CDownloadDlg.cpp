/*
 * Lets the operator tick extensions offered by the exchange and add them to the watched list in
 * the configuration. FillList lists offered extensions that are neither watched already nor the
 * queue phone, and shows a status count. The Select all, Inverse and Add buttons follow the ticks
 * through UpdateAddButton. OnAdd calls AddChecked and closes with result 0, while Cancel closes
 * with kIdCancel. The rows live in rows_, which the list control rebuilds from.
 */
#include "setup/CDownloadDlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "base/WriteLog.h"
#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/PageControls.h"
#include "setup/SetupRules.h"

namespace {}  // namespace

CDownloadDlg::CDownloadDlg(WinConfig* config, const HudConfig* exchange, SetupHost* host,
                           QWidget* parent)
    : OpenWindowDialog(host, parent), config_(config), exchange_(exchange) {
    setObjectName("addWatchedDialog");
    setWindowTitle(Resources::String(StringId::kAddWatchedTitle));
    setWindowFlag(Qt::Tool);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        PageControls::MakeLabel(this, Resources::String(StringId::kAddWatchedPrompt)));
    status_ = PageControls::Named(
        PageControls::MakeLabel(this, Resources::String(StringId::kAddWatchedPrompt)), 1001,
        "status");
    status_->setAlignment(Qt::AlignCenter);
    PageControls::MakeSunken(status_);
    layout->addWidget(status_);
    list_ = PageControls::Named(new CListCtrl_SortItems(rows_, this), 1030, "extensionList");
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->SetCheckBoxes(true);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    selectAllButton_ =
        PageControls::MakeButton(this, Resources::String(StringId::kSelectAll), 1003, "selectAll");
    inverseButton_ = PageControls::MakeButton(this, Resources::String(StringId::kInverse), 1002,
                                              "inverseSelection");
    addButton_ =
        PageControls::MakeButton(this, Resources::String(StringId::kAddButton), 1026, "add");
    QPushButton* cancel =
        PageControls::MakeButton(this, Resources::String(StringId::kCancelButton), 2, "cancel");
    cancel->setDefault(true);
    for (QPushButton* button : {selectAllButton_, inverseButton_, addButton_, cancel}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(selectAllButton_, &QPushButton::clicked, this, &CDownloadDlg::OnSelectAll);
    connect(inverseButton_, &QPushButton::clicked, this, &CDownloadDlg::OnInverseSelection);
    connect(addButton_, &QPushButton::clicked, this, &CDownloadDlg::OnAdd);
    connect(cancel, &QPushButton::clicked, this, &CDownloadDlg::reject);
    // clicked_ ties a check change to a click in the list; check changes without a click are
    // ignored here, and Select all and Inverse update the button themselves.
    connect(list_, &CListCtrl_SortItems::listClicked, this, [this] { clicked_ = true; });
    connect(list_, &CListCtrl_SortItems::checkChanged, this, [this] {
        if (clicked_) {
            UpdateAddButton();
            clicked_ = false;
        }
    });
}

CDownloadDlg::~CDownloadDlg() = default;

void CDownloadDlg::OnInitDialog() {
    RecordOpenWindow();
    // The three action buttons start disabled; FillList enables Select all and Inverse only when
    // rows exist, and Add waits for a tick.
    addButton_->setEnabled(false);
    inverseButton_->setEnabled(false);
    selectAllButton_->setEnabled(false);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The name column takes what the 60- and 80-pixel columns and the scroll bar leave; a
    // 400-pixel viewport with a 16-pixel scroll bar gives it 244.
    list_->InsertColumns(
        {{Resources::String(StringId::kExtension), 60},
         {Resources::String(StringId::kName), list_->viewport()->width() - scrollBar - 140},
         {Resources::String(StringId::kTypeColumn), 80}});
    FillList();
}

void CDownloadDlg::FillList() {
    if (config_ == nullptr) {
        return;
    }
    // Clearing the flag keeps a click made before the refill from enabling Add on the next check
    // change.
    clicked_ = false;
    rows_.Clear();
    list_->ResetSortState();
    const HudConfig& copy = config_->GetHudConfig();
    const std::vector<HUDExtension> none;
    const std::vector<HUDExtension>& offered =
        exchange_ != nullptr ? exchange_->hudExtensions : none;
    for (const HUDExtension& extension : offered) {
        if (copy.FindWatchExtension(extension.extension) == nullptr &&
            extension.extension != copy.queueSipPhone) {
            rows_.Add({extension.extension, extension.name,
                       SetupRules::ExtensionTypeText(extension.type)});
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->Rebuild();
    const int count = list_->RowCount();
    if (count == 0) {
        // An empty status marks the case where the exchange offered extensions but every one is
        // watched or is the queue phone.
        status_->setText(offered.empty() ? Resources::String(StringId::kEmptyList) : QString());
    } else {
        status_->setText(QString::fromStdString(SetupRules::AvailableCountText(count)));
    }
    selectAllButton_->setEnabled(count > 0);
    inverseButton_->setEnabled(count > 0);
    QApplication::restoreOverrideCursor();
}

void CDownloadDlg::OnAdd() {
    AddChecked();
    done(0);
}

void CDownloadDlg::AddChecked() {
    if (config_ == nullptr) {
        return;
    }
    HudConfig& copy = config_->GetHudConfig();
    // Each ticked row is looked up again in the exchange's list; a row the exchange no longer
    // offers is skipped.
    for (int row = 0; row < list_->RowCount(); ++row) {
        if (!list_->GetCheck(row)) {
            continue;
        }
        WatchExtension added;
        added.extension = list_->ItemText(row, 0).toStdString();
        added.name = list_->ItemText(row, 1).toStdString();
        const HUDExtension* known =
            exchange_ != nullptr ? exchange_->FindHudExtension(added.extension) : nullptr;
        WatchExtension* watched = copy.FindWatchExtension(added.extension);
        // An extension already watched only has its name and extension refreshed from the
        // exchange, so it is never added twice.
        if (known != nullptr && watched != nullptr) {
            WriteLog("Update Watch ext: %s. %s\n", known->extension.c_str(), known->name.c_str());
            watched->name = known->name;
            watched->extension = known->extension;
        } else if (known != nullptr) {
            added.type = known->type;
            added.line = known->line;
            WriteLog("Add Watch ext: %s\n", added.extension.c_str());
            // A new watch takes its type and line from the exchange's entry; only its extension
            // and name come from the row.
            copy.watchExtensions.push_back(added);
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->Rebuild();
    QApplication::restoreOverrideCursor();
}

void CDownloadDlg::reject() {
    done(kIdCancel);
}

void CDownloadDlg::keyPressEvent(QKeyEvent* event) {
    // A button with the focus takes its own Return; what reaches the dialog comes from the list,
    // where the operator ticked the rows she wants.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only a plain Return or Enter counts, with the keypad flag allowed; any other modifier goes
    // to the base handler.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        addButton_->isEnabled()) {
        addButton_->click();
        return;
    }
    OpenWindowDialog::keyPressEvent(event);
}

void CDownloadDlg::OnSelectAll() {
    for (int row = 0; row < list_->RowCount(); ++row) {
        list_->SetCheck(row, true);
    }
    UpdateAddButton();
}

void CDownloadDlg::OnInverseSelection() {
    for (int row = 0; row < list_->RowCount(); ++row) {
        list_->SetCheck(row, !list_->GetCheck(row));
    }
    UpdateAddButton();
}

void CDownloadDlg::UpdateAddButton() {
    bool any = false;
    // The scan stops at the first ticked row.
    for (int row = 0; row < list_->RowCount() && !any; ++row) {
        any = list_->GetCheck(row);
    }
    addButton_->setEnabled(any);
}

QString CDownloadDlg::StatusText() const {
    return status_->text();
}
