#pragma once

class CXeScrollBarBase;
class QWidget;

// Scrolls a window's content up and down as a separate scroll bar asks: the owner sets the
// window, the bar and the content height, hands every code of the bar to OnVScroll and calls
// OnSize whenever the window or the content changes size. GUI thread.
class CWindowScroller {
public:
    static constexpr int kDefaultLineStep = 60;

    void SetTarget(QWidget* window) { target_ = window; }
    void SetScrollBar(CXeScrollBarBase* bar) { bar_ = bar; }
    void SetContentHeight(int height) { contentHeight_ = height; }

    // A code of the bar; a line step of 0 means 60 pixels.
    void OnVScroll(int code, int step);
    void OnSize();

    int Position() const { return position_; }
    int DisplayHeight() const { return displayHeight_; }
    int ContentHeight() const { return contentHeight_; }

private:
    QWidget* target_ = nullptr;        // borrowed
    CXeScrollBarBase* bar_ = nullptr;  // borrowed
    int displayHeight_ = 0;
    int contentHeight_ = 0;
    int position_ = 0;
};
