#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/MenuModel.h"
#include "controls/NumberedTimers.h"
#include "desktop/NotificationArea.h"

class QWidget;

// What the tray icon asks of the window it belongs to (the main frame).
class TrayIconOwner {
public:
    virtual ~TrayIconOwner() = default;

    // Sees every notice of the icon first; non-zero: handled there.
    virtual int64_t OnTrayNotify(uint32_t iconId, uint32_t code) = 0;
    // The settings sheet, the wizard or the update window while one is open; the icon brings it
    // forward instead of opening its menu. Null when none is.
    virtual QWidget* OpenDialogWindow() const = 0;
    // The menu the icon opens.
    virtual std::vector<MenuItemModel> TrayMenu() = 0;
    // A command chosen in the menu, or the default command of a double click.
    virtual void OnTrayCommand(int command) = 0;
    virtual QWidget& TrayOwnerWindow() = 0;
};

// The console's icon in the desktop's notification area: its tool tip, short notices beside it,
// the menu a right click opens (its commands go to the owner), the default command of a double
// click, and the main window hidden "into" the tray and brought back. A desktop without a
// notification area is not fatal: the icon stays removed, and a window hidden into the tray is
// minimised instead, so it can always be found again. GUI thread.
class CHalyxTrayIcon final {
public:
    // The notices the icon handles (the codes of the notification area).
    static constexpr uint32_t kContextMenu = 0x007B;
    static constexpr uint32_t kLButtonUp = 0x0202;
    static constexpr uint32_t kLButtonDblClk = 0x0203;
    static constexpr uint32_t kRButtonUp = 0x0205;
    static constexpr uint32_t kMButtonUp = 0x0208;
    static constexpr uint32_t kSelect = 0x0400;
    static constexpr uint32_t kKeySelect = 0x0401;
    static constexpr uint32_t kBalloonUserClick = 0x0405;
    // Text limits: the tool tip keeps limit - 1 characters, a notice 255 and its title 63.
    static constexpr int kTooltipLimit = 127;
    static constexpr int kBalloonTextMax = 255;
    static constexpr int kBalloonTitleMax = 63;
    static constexpr uint32_t kTimerId = 1001;

    // Opens the menu at a screen point and answers the chosen command (0 for none).
    using MenuTracker = std::function<int(const std::vector<MenuItemModel>&, const QPoint&)>;

    explicit CHalyxTrayIcon(std::unique_ptr<NotificationArea> area);
    ~CHalyxTrayIcon();
    CHalyxTrayIcon(const CHalyxTrayIcon&) = delete;
    CHalyxTrayIcon& operator=(const CHalyxTrayIcon&) = delete;

    // Keeps the owner, the picture and the tool tip, and puts the icon in the notification
    // area; false when that failed (the icon then stays hidden and removed). The default item
    // is a command id, or with byPosition the position of an item in the menu.
    bool Create(const QString& tooltip, TrayIconOwner* owner, int iconResourceId, uint32_t iconId,
                int defaultItem, bool byPosition);
    bool AddIcon();
    bool RemoveIcon();
    bool HideIcon();
    // Puts the icon back after the notification area came back, unless it was taken out.
    bool ReAddIcon();
    bool SetIcon(int iconResourceId);
    // The picture the icon shows now.
    int IconResourceId() const { return iconResourceId_; }
    bool SetTooltipText(const QString& text);
    const QString& TooltipText() const { return tooltip_; }
    bool ShowBalloonTip(const QString& text, const QString& title, int iconFlags,
                        int timeoutSeconds);
    QString GetLastBalloonText() const { return lastBalloon_; }
    // Hides the window into the tray; without an icon in the tray the window is minimised
    // instead and the answer is false.
    bool MinimiseToTray(QWidget& window);
    void RestoreFromTray(QWidget& window);
    void RestoreIcon();
    void StartTimer(int intervalMs);

    // A notice of the icon: the owner's first, then the menu or the default command. 1 when
    // handled here.
    int64_t OnTrayNotification(uint32_t iconId, uint32_t code);

    bool IsHidden() const { return hidden_; }
    bool IsRemoved() const { return removed_; }
    bool IsAddFailed() const { return addFailed_; }
    // The icon is in the notification area and shown.
    bool IsInTray() const { return !hidden_ && !removed_; }
    void SetMenuTracker(MenuTracker tracker) { tracker_ = std::move(tracker); }

private:
    int ShowMenu();
    int DefaultCommand(const std::vector<MenuItemModel>& menu) const;

    std::unique_ptr<NotificationArea> area_;
    TrayIconOwner* owner_ = nullptr;
    MenuTracker tracker_;
    NumberedTimers timers_;
    QString tooltip_;
    QString lastBalloon_;
    int iconResourceId_ = 0;
    uint32_t iconId_ = 0;
    int defaultItem_ = 0;
    bool defaultByPosition_ = true;
    bool hidden_ = true;
    bool removed_ = true;
    bool addFailed_ = false;
};
