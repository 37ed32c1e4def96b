#pragma once

#include <QFont>
#include <cstdint>
#include <string>
#include <vector>

#include "calls/watch/QueueCallerMap.h"
#include "platform/Clock.h"
#include "shell/CPopupInfoWnd.h"

// The callers waiting in a watched queue with their waiting times, repainted every second while
// open. One exists for all cards; a card shows it for itself. GUI thread.
class CQueueInfoWnd : public CPopupInfoWnd {
    Q_OBJECT

public:
    static constexpr uint32_t kRefreshTimer = 4;
    static constexpr int kWidth = 200;

    explicit CQueueInfoWnd(QWidget* parent = nullptr);
    ~CQueueInfoWnd() override;

    // The clock the waiting times count on (the process's clock until set); it outlives the
    // pop-up.
    void SetClock(const Clock& clock) { clock_ = &clock; }

    // Shows a copy of the callers at the screen point for the owner; 1 when shown.
    int ShowCallers(QWidget* owner, const TargetHandle& notify,
                    const std::vector<QueueCaller>& callers, const QPoint& screenPoint);
    // Takes the new callers: a pop-up with as many callers only repaints, else it keeps its
    // top-left corner and takes the new height.
    void Refresh(const std::vector<QueueCaller>& callers);
    const std::vector<QueueCaller>& Callers() const { return callers_; }
    bool IsShown() const { return IsWindowCreated() && isVisible(); }
    int HeaderRowHeight() const;
    int CallerRowHeight() const;

    int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) override;
    void Close() override;
    void GetContentSize(QSize& size) override;
    void DrawBackground(QPainter& painter, const QRect& rect) override;
    void DrawContent(QPainter& painter) override;
    void OnTimer(uint32_t id) override;

private:
    const Clock* clock_;
    std::vector<QueueCaller> callers_;
    QFont headerFont_;
    QFont callerFont_;
};

// A caller's line: "name [number]", or the number alone without a name.
std::string QueueCallerText(const QueueCaller& caller);
