/*
 * Keeps the console's tray icon in step with a notification area it owns. Create stores the owner,
 * picture and tool tip, then AddIcon shows the icon. Two flags track the state: removed_ means the
 * icon is out of the area, and hidden_ means it is not shown. Both start true and are cleared
 * together only when a show succeeds. The area's notify callback feeds OnTrayNotification, which
 * lets the owner handle a code first and otherwise opens the menu or runs the default command. The
 * area's return callback re-adds the icon.
 */
#include "desktop/CHalyxTrayIcon.h"

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include "resources/Resources.h"

namespace {

// Drawn at every size a tray may ask for, so the icon stays sharp in a larger panel.
QIcon LoadIcon(int resourceId) {
    return Resources::Icon(resourceId);
}

}  // namespace

CHalyxTrayIcon::CHalyxTrayIcon(std::unique_ptr<NotificationArea> area)
    : area_(std::move(area)), timers_([](uint32_t) {}) {
    // The destructor clears both callbacks first, so the area never calls into this object while
    // it is being torn down.
    area_->SetNotify([this](uint32_t code) { OnTrayNotification(iconId_, code); });
    area_->SetReturned([this] { ReAddIcon(); });
}

CHalyxTrayIcon::~CHalyxTrayIcon() {
    area_->SetNotify({});
    area_->SetReturned({});
    // Only an icon still in the area is hidden here; a removed one needs nothing.
    if (!removed_) {
        area_->SetVisible(false);
    }
}

bool CHalyxTrayIcon::Create(const QString& tooltip, TrayIconOwner* owner, int iconResourceId,
                            uint32_t iconId, int defaultItem, bool byPosition) {
    iconResourceId_ = iconResourceId;
    owner_ = owner;
    area_->SetIcon(LoadIcon(iconResourceId));
    SetTooltipText(tooltip);
    iconId_ = iconId;
    defaultItem_ = defaultItem;
    defaultByPosition_ = byPosition;
    return AddIcon();
}

bool CHalyxTrayIcon::AddIcon() {
    // An icon still in the area is taken out first. A failed hide leaves both flags as they were.
    if (!removed_ && area_->SetVisible(false)) {
        hidden_ = true;
        removed_ = true;
    }
    area_->SetToolTip(tooltip_);
    // On failure addFailed_ is set and the flags are left as they stand.
    if (!area_->IsAvailable() || !area_->SetVisible(true)) {
        addFailed_ = true;
        return false;
    }
    hidden_ = false;
    removed_ = false;
    return true;
}

bool CHalyxTrayIcon::RemoveIcon() {
    // Every call clears the failed-add mark, even when the icon was already removed.
    addFailed_ = false;
    if (removed_) {
        return true;
    }
    if (!area_->SetVisible(false)) {
        return false;
    }
    hidden_ = true;
    removed_ = true;
    return true;
}

bool CHalyxTrayIcon::HideIcon() {
    if (removed_ || hidden_) {
        return true;
    }
    // Where the area cannot show messages, hiding falls back to removing the icon.
    if (!area_->SupportsMessages()) {
        return RemoveIcon();
    }
    // hidden_ takes the result, so a failed hide leaves the icon counted as shown and returns
    // false.
    hidden_ = area_->SetVisible(false);
    return hidden_;
}

bool CHalyxTrayIcon::ReAddIcon() {
    // A removed or hidden icon stays out: the call answers true and does nothing.
    if (removed_ || hidden_) {
        return true;
    }
    const bool added = AddIcon();
    if (!added) {
        // Still wanted in the tray: the next chance tries again.
        hidden_ = false;
        removed_ = false;
    }
    addFailed_ = !added;
    return added;
}

bool CHalyxTrayIcon::SetIcon(int iconResourceId) {
    // The same picture is not loaded again.
    if (iconResourceId == iconResourceId_) {
        return true;
    }
    iconResourceId_ = iconResourceId;
    area_->SetIcon(LoadIcon(iconResourceId));
    return true;
}

bool CHalyxTrayIcon::SetTooltipText(const QString& text) {
    // Keeps at most 126 characters. A hidden icon only stores the text, which AddIcon or
    // RestoreIcon later hand to the area.
    tooltip_ = text.left(kTooltipLimit - 1);
    if (!hidden_) {
        area_->SetToolTip(tooltip_);
    }
    return true;
}

bool CHalyxTrayIcon::ShowBalloonTip(const QString& text, const QString& title, int iconFlags,
                                    int timeoutSeconds) {
    // Empty text, or an area without messages, sends nothing and leaves the last balloon text
    // unchanged.
    if (!area_->SupportsMessages() || text.isEmpty()) {
        return false;
    }
    lastBalloon_ = text;
    // The title is cut to 63 characters and the text to 255, and seconds become milliseconds: 10
    // becomes 10000.
    return area_->ShowMessage(title.left(kBalloonTitleMax), text.left(kBalloonTextMax), iconFlags,
                              timeoutSeconds * 1000);
}

bool CHalyxTrayIcon::MinimiseToTray(QWidget& window) {
    if (!IsInTray()) {
        window.showMinimized();
        return false;
    }
    window.hide();
    return true;
}

void CHalyxTrayIcon::RestoreFromTray(QWidget& window) {
    // A minimised window returns to normal size, and a hidden one is shown as it was. Either way
    // it is then raised and activated.
    if (window.isMinimized()) {
        window.showNormal();
    } else {
        window.show();
    }
    window.raise();
    window.activateWindow();
}

void CHalyxTrayIcon::RestoreIcon() {
    // Stops the timer StartTimer set, then puts back the stored tool tip and picture.
    timers_.Kill(kTimerId);
    if (!hidden_) {
        area_->SetToolTip(tooltip_);
    }
    area_->SetIcon(LoadIcon(iconResourceId_));
}

void CHalyxTrayIcon::StartTimer(int intervalMs) {
    timers_.Set(kTimerId, intervalMs);
}

int64_t CHalyxTrayIcon::OnTrayNotification(uint32_t iconId, uint32_t code) {
    // Notices for another icon id, or before Create has given an owner, are left unhandled with 0.
    if (iconId != iconId_ || owner_ == nullptr) {
        return 0;
    }
    if (owner_->OnTrayNotify(iconId, code) != 0) {
        return 1;
    }
    // Right clicks, the context-menu key and the select codes open the menu. Every other code,
    // left clicks included, counts as handled with no action.
    switch (code) {
        case kContextMenu:
        case kRButtonUp:
        case kSelect:
        case kKeySelect:
            return ShowMenu();
        case kLButtonDblClk: {
            QWidget& window = owner_->TrayOwnerWindow();
            window.raise();
            window.activateWindow();
            // The default command is taken from the current menu; 0 means none, and nothing is
            // run.
            const int command = DefaultCommand(owner_->TrayMenu());
            if (command != 0) {
                owner_->OnTrayCommand(command);
            }
            return 1;
        }
        default:
            return 1;
    }
}

int CHalyxTrayIcon::DefaultCommand(const std::vector<MenuItemModel>& menu) const {
    // Without byPosition, defaultItem_ is itself the command id. With it, an index outside the
    // menu gives 0, for example index 3 in a three-item menu.
    if (!defaultByPosition_) {
        return defaultItem_;
    }
    if (defaultItem_ < 0 || defaultItem_ >= static_cast<int>(menu.size())) {
        return 0;
    }
    return menu[static_cast<size_t>(defaultItem_)].id;
}

int CHalyxTrayIcon::ShowMenu() {
    // While a dialog is open it is brought forward, only if not already active, instead of a menu,
    // and the notice counts as unhandled.
    if (QWidget* dialog = owner_->OpenDialogWindow(); dialog != nullptr) {
        if (!dialog->isActiveWindow()) {
            dialog->raise();
            dialog->activateWindow();
        }
        return 0;
    }
    // An empty menu opens nothing and returns 0.
    const std::vector<MenuItemModel> menu = owner_->TrayMenu();
    if (menu.empty()) {
        return 0;
    }
    QWidget& window = owner_->TrayOwnerWindow();
    window.raise();
    window.activateWindow();
    const QPoint at = QCursor::pos();
    // A tracker set through SetMenuTracker takes the place of the real menu. Either one gives 0
    // when nothing was chosen, and then no command is sent.
    const int command =
        tracker_ ? tracker_(menu, at) : TrackMenuModel(menu, at, &owner_->TrayOwnerWindow());
    if (command != 0) {
        owner_->OnTrayCommand(command);
    }
    return 1;
}
