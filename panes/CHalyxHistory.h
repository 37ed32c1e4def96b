#pragma once

#include <QPointer>
#include <array>
#include <cstdint>
#include <vector>

#include "controls/CHalyxButton.h"
#include "lists/CCallHistoryList.h"
#include "panes/CHistoryListPane.h"
#include "platform/qt/PointerSource.h"

class CHistoryManager;
class HudConfig;

// The docked "History" pane: the call-history list with its scroll bar and four buttons that
// choose the calls shown (incoming, outgoing, missed, all). Every call detail record the
// exchange reports that concerns the operator's own phone becomes a call of the history store;
// records that arrive together are stored and listed together. A clear of many calls goes on a
// piece at a time between the other work of the GUI thread. The pane tells the operator when the
// history store cannot save. GUI thread.
class CHalyxHistory : public CHistoryListPane {
    Q_OBJECT

public:
    enum ControlId : int {
        kIdAll = 1057,
        kIdMissed = 1058,
        kIdIncoming = 1059,
        kIdOutgoing = 1060,
        kIdScrollBar = 1091,
    };
    // history: the signed-in profile's store; own: its connection settings (the own phone);
    // either may be null, and then the pane lists nothing and keeps nothing.
    // pointer: where the list reads the pointer (outlives the pane).
    CHalyxHistory(CHistoryManager* history, const HudConfig* own, QWidget* parent = nullptr,
                  const PointerSource& pointer = PointerSource::Screen());
    ~CHalyxHistory() override;

    // The buttons, the scroll bar and the list; false when one cannot be made.
    bool Create(const TargetHandle& mainWindow);
    // Clears the calls of a view (0 incoming, 1 outgoing, 2 missed, 6 all) from list and table.
    void ClearHistory(int view);
    // What the operator is asked before the calls of the view are cleared, naming them.
    static QString ClearQuestion(int view);
    // What is told once the calls of the view are deleted.
    static QString ClearedText(int view);
    // A filter button: 0, 1, 2 or 6.
    void OnFilter(int view);

    void OnCdrArrived(const CdrEvent& cdr) override;
    void OnCdrsArrived(const std::vector<CdrEvent>& cdrs) override;

    CCallHistoryList* List() const { return list_; }
    CHalyxButton* Button(int controlId) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();

    CHistoryManager* history_;
    // The store tells when history it read late (history.db was locked) joined the lists.
    int loadListener_ = 0;
    const HudConfig* own_;
    const PointerSource& pointer_;
    // Incoming, Outgoing, Missed, All: the order in which they are made.
    std::array<QPointer<CHalyxButton>, 4> buttons_;
    QPointer<CCallHistoryList> list_;
    bool created_ = false;
};
