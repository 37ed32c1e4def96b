#pragma once

#include <QImage>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "history/CallHistoryRecord.h"
#include "lists/CHalyxHistoryList.h"
#include "paneids/FrameIds.h"
#include "platform/qt/PointerSource.h"
#include "popups/RecordPopup.h"

class CHistoryManager;
struct CallHistoryEntry;

// The list of past calls in the history pane: the calls of the history store's current view,
// one row per call with the call's type icon, the other party, the time of day and the
// duration; unanswered calls in red. A resting pointer shows the call's pop-up, a double-click
// hands the other party's number to the dialer and the messenger, a selected row drags as that
// number. GUI thread.
class CCallHistoryList : public CHalyxHistoryList {
    Q_OBJECT

public:
    static constexpr int kControlId = kIdCallHistoryList;
    enum Column : int { kColumnType = 0, kColumnParty = 1, kColumnTime = 2, kColumnDuration = 3 };

    explicit CCallHistoryList(QWidget* parent = nullptr,
                              const PointerSource& pointer = PointerSource::Screen());
    ~CCallHistoryList() override;

    bool CreateList(QWidget* parent, int controlId) override;
    // The store whose calls the list shows; none leaves the list empty.
    void SetHistory(CHistoryManager* history) { history_ = history; }
    void SetPopup(std::unique_ptr<RecordPopup<CallHistoryRecord>> popup);

    void FillList() override;
    void Draw(QPainter& painter) override;
    bool GetDragText(std::string& text) override;
    bool AllowTextDrag() const override { return Selected().has_value(); }

    // The icon drawn for a key (null when it could not be loaded).
    QImage TypeIcon(int key) const;
    // The calls the list shows: a filter of the store (all calls without a store).
    int CallFilter() const;
    // The calls of the last fill, in the order of the rows.
    const std::vector<CallHistoryEntry*>& Entries() const { return entries_; }

protected:
    bool ShowPopup(int64_t id, const QPoint& globalPoint) override;
    void ClosePopup() override;
    QWidget* PopupWindow() const override;
    std::string RowNumber(int64_t id) const override;
    // Return calls the row's party back.
    void OnReturnKey(int64_t id) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const CallHistoryRecord* FindRecord(int64_t id) const;

    CHistoryManager* history_ = nullptr;
    std::map<int, QImage> icons_;
    // The entries of the last fill, parallel to the rows; the pane refills after every change of
    // the store, so they never outlive their entries.
    std::vector<CallHistoryEntry*> entries_;
    std::unique_ptr<RecordPopup<CallHistoryRecord>> popup_;
};
