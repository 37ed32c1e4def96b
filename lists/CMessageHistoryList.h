#pragma once

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/TextLayout.h"
#include "history/MessageRecord.h"
#include "lists/CHalyxHistoryList.h"
#include "paneids/FrameIds.h"
#include "popups/RecordPopup.h"

class CHistoryManager;

// The messenger's conversation list: one row per partner (the history store's first message
// with each other party), with the message's direction, the partner, the start of the text and
// the time of day, coloured by delivery: red not delivered, green pending, dark delivered. A
// resting pointer shows the message's pop-up; a double-click hands the partner's number to the
// dialer and the messenger; a selected row drags as that number. GUI thread.
//
// The rows hold copies of the store's records, so a change of the store can never leave the
// list pointing at a message that is gone; the messenger refills after every change.
class CMessageHistoryList : public CHalyxHistoryList {
    Q_OBJECT

public:
    static constexpr int kControlId = kIdMessageList;
    enum Column : int {
        kColumnDirection = 0,
        kColumnParty = 1,
        kColumnMessage = 2,
        kColumnTime = 3
    };
    enum Picture : int { kReceivedPicture = 571, kSentPicture = 572 };

    // What a row shows: the record, its place, and for the one-party list its wrapped lines and
    // the link runs over them (x from the Message column's left edge).
    struct MessageRow {
        MessageRecord record;
        Rect rect;
        std::vector<WrappedLine> lines;
        std::vector<LinkInfo> links;
    };

    explicit CMessageHistoryList(QWidget* parent = nullptr);
    ~CMessageHistoryList() override;

    bool CreateList(QWidget* parent, int controlId) override;
    // The store whose messages the list shows; none leaves the list empty.
    void SetHistory(CHistoryManager* history) { history_ = history; }
    CHistoryManager* History() const { return history_; }
    void SetPopup(std::unique_ptr<RecordPopup<MessageRecord>> popup);

    void FillList() override;
    void Draw(QPainter& painter) override;
    bool GetDragText(std::string& text) override;
    bool AllowTextDrag() const override { return Selected().has_value(); }

    const std::vector<MessageRow>& MessageRows() const { return messageRows_; }
    // The direction icon for a direction (0 received, 1 sent); null when it could not be loaded.
    QImage DirectionIcon(int direction) const;

    // The text colour of a message by its delivery status.
    static QColor StatusColour(int status);
    // The partner's user part: the recipient's for a sent message, else the sender's.
    static std::string RowNumber(const MessageRecord& record);
    // The partner the Party column shows: the recipient of a sent message, else the sender.
    static const HistoryParty& Partner(const MessageRecord& record);
    // The Party column is never narrower than this, however short the partners' names.
    static constexpr int kPartyLeastWidth = 60;

protected:
    CMessageHistoryList(HistoryListColumns columns, QWidget* parent);

    // Makes the window and loads the direction icons: what both message lists create alike.
    bool CreateMessageList(QWidget* parent, int controlId);

    // The rows of a fill; the base's rows follow.
    void SetMessageRows(std::vector<MessageRow> rows, int contentHeight);
    // Whether a fill is to run now (refill asked for, and not during a slide of a filled list).
    bool FillWanted() const;
    const MessageRow* FindMessageRow(int64_t id) const;

    bool ShowPopup(int64_t id, const QPoint& globalPoint) override;
    void ClosePopup() override;
    QWidget* PopupWindow() const override;
    std::string RowNumber(int64_t id) const override;
    // Return opens the conversation with the row's party in the messenger.
    void OnReturnKey(int64_t id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CHistoryManager* history_ = nullptr;
    std::map<int, QImage> icons_;
    std::vector<MessageRow> messageRows_;
    std::unique_ptr<RecordPopup<MessageRecord>> popup_;
};
