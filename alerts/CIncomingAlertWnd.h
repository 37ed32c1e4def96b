#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <memory>
#include <vector>

#include "alerts/OpenAlertList.h"
#include "controls/CPopupInfoWnd.h"
#include "history/MessageRecord.h"
#include "platform/TargetHandle.h"

// The alert of an instant message that arrived: a small pale-yellow window with the caption
// "New message " and a close box, the sender's name and address and the text. Alerts stack from
// the bottom-right corner of the work area without covering each other, beep when they open and
// close by themselves after five seconds; a click on the text asks the main window to show the
// messenger with that sender's conversation. An alert that was shown owns itself: it deletes
// itself once its window has closed. GUI thread.
class CIncomingAlertWnd : public CPopupInfoWnd {
    Q_OBJECT

public:
    static constexpr uint32_t kTimerClose = 1;
    static constexpr int kShowMs = 5000;
    static constexpr int kCloseSoonMs = 20;
    static constexpr int kContentWidth = 200;
    static constexpr int kMinContentHeight = 80;
    enum LineKind : int32_t { kLineName = 0, kLineAddress = 1, kLineBody = 2 };

    explicit CIncomingAlertWnd(QWidget* parent = nullptr);
    ~CIncomingAlertWnd() override;

    // Shows the message among the other open alerts; owner is the messenger pane, mainWindow
    // gets WM_SHOW_MESSENGER on a click into the text. 1 when shown: the alert then lives on its
    // own, listed in open until it closes (or the list's owner drops it). 0 when not: the caller
    // deletes it. more counts the other messages that came with this one and got no alert of
    // their own; the title says how many. An alert that is showing already is brought up to date
    // in place, without its entrance again.
    int ShowMessage(QWidget* owner, const TargetHandle& mainWindow, const MessageRecord& record,
                    const std::shared_ptr<OpenAlertList>& open, int more = 0);

    int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) override;
    void GetContentSize(QSize& size) override;
    void DrawBackground(QPainter& painter, const QRect& rect) override;
    void Close() override;
    void OnTimer(uint32_t id) override;
    // A press at a client point: the close box closes the alert, the text shows the messenger.
    void OnLButtonDown(const QPoint& point);

    const MessageRecord& Record() const { return record_; }
    int More() const { return more_; }
    const QRect& MessageArea() const { return messageArea_; }
    QSize ContentSize() const { return contentSize_; }
    // The three fonts of the lines: the name, the address (semi-bold without a name) and the text.
    QFont LineFont(int32_t lineKind) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Unlist();
    bool HasName() const { return !record_.sender.name.empty(); }

    MessageRecord record_;
    int more_ = 0;
    TargetHandle mainWindow_;
    std::weak_ptr<OpenAlertList> openAlerts_;
    QSize contentSize_{kContentWidth, 0};
    QRect messageArea_;
};
