#pragma once

#include <QFont>
#include <vector>

#include "callcontrol/VoiceMessage.h"
#include "controls/CPopupInfoWnd.h"
#include "controls/OpenLink.h"
#include "controls/TextLayout.h"
#include "history/CallHistoryRecord.h"
#include "history/MessageRecord.h"
#include "popups/HistoryInfoLines.h"
#include "popups/RecordPopup.h"

// The pop-ups of the history, message and voice-mail rows: label/value lines in two columns
// (labels right-aligned, values wrapped to 150 pixels), on a rounded light-green shape whose
// corners are see-through. Each list owns one and shows it for the row the pointer rests on.
// GUI thread.
class CHistoryInfoWnd : public CPopupInfoWnd {
    Q_OBJECT

public:
    static constexpr int kValueColumnWidth = 150;

    explicit CHistoryInfoWnd(int32_t kind, QWidget* parent = nullptr);
    ~CHistoryInfoWnd() override;

    int Place(const QPoint& anchor, int hasCaption, const QSize& closeBox) override;
    void Close() override;
    void GetContentSize(QSize& size) override;
    void DrawBackground(QPainter& painter, const QRect& rect) override;
    void DrawContent(QPainter& painter) override;

    const QFont& LabelFont() const { return labelFont_; }
    const QFont& ValueFont() const { return valueFont_; }

protected:
    // Sets owner and lines and shows the pop-up layered at the point.
    bool ShowLines(QWidget* owner, const TargetHandle& notify,
                   const std::vector<HistoryInfoLine>& values, const QPoint& screenPoint);
    // The window while it is shown, else null.
    QWidget* ShownWindow();
    // The labels centred vertically (the call and voice-mail pop-ups).
    bool centreLabels_ = true;

private:
    QFont labelFont_;
    QFont valueFont_;
};

class CCallHistoryInfoWnd : public CHistoryInfoWnd, public RecordPopup<CallHistoryRecord> {
    Q_OBJECT

public:
    explicit CCallHistoryInfoWnd(QWidget* parent = nullptr);
    bool ShowRecord(QWidget* owner, const TargetHandle& notify, const CallHistoryRecord& record,
                    const QPoint& screenPoint) override;
    void ClosePopup() override { Close(); }
    QWidget* PopupWindow() override { return ShownWindow(); }
    const CallHistoryRecord& Record() const { return record_; }

private:
    CallHistoryRecord record_;
};

class CVoiceMailInfoWnd : public CHistoryInfoWnd, public RecordPopup<VoiceMessage> {
    Q_OBJECT

public:
    explicit CVoiceMailInfoWnd(QWidget* parent = nullptr);
    bool ShowRecord(QWidget* owner, const TargetHandle& notify, const VoiceMessage& record,
                    const QPoint& screenPoint) override;
    void ClosePopup() override { Close(); }
    QWidget* PopupWindow() override { return ShownWindow(); }
    const VoiceMessage& Record() const { return record_; }

private:
    VoiceMessage record_;
};

// The message pop-up also underlines the web and mail links of the message text in blue and
// opens one on a click (only what OpenLink allows); the pop-up closes 20 ms later.
class CMsgHistoryInfoWnd : public CHistoryInfoWnd, public RecordPopup<MessageRecord> {
    Q_OBJECT

public:
    static constexpr uint32_t kTimerCloseAfterLink = 1;
    static constexpr int kCloseAfterLinkMs = 20;

    explicit CMsgHistoryInfoWnd(QWidget* parent = nullptr);
    bool ShowRecord(QWidget* owner, const TargetHandle& notify, const MessageRecord& record,
                    const QPoint& screenPoint) override;
    void ClosePopup() override { Close(); }
    QWidget* PopupWindow() override { return ShownWindow(); }
    const MessageRecord& Record() const { return record_; }

    void GetContentSize(QSize& size) override;
    void DrawContent(QPainter& painter) override;
    void OnTimer(uint32_t id) override;
    // The links of the message text, their segments relative to the value column.
    const std::vector<LinkInfo>& Links() const { return links_; }
    // The link under a client point; null when none.
    const LinkInfo* LinkAt(const QPoint& point) const;
    // A press at a client point: opens the link there; true when one was there.
    bool PressAt(const QPoint& point);
    // What a link is opened with; the desktop's opener unless changed.
    void SetLinkOpener(LinkOpenFunction opener) { linkOpener_ = std::move(opener); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int ValueColumnLeft() const;

    MessageRecord record_;
    std::vector<LinkInfo> links_;
    LinkOpenFunction linkOpener_ = DesktopLinkOpener();
};
