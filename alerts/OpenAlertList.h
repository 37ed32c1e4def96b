#pragma once

#include <vector>

class CIncomingAlertWnd;

// The incoming-message alerts open now, in the order they were placed: a new alert takes a slot
// that none of them covers. The messenger pane keeps the list of the alerts it opens and hands it
// to each; an alert leaves it when it closes. Not owning. GUI thread.
class OpenAlertList {
public:
    void Add(CIncomingAlertWnd& alert);
    void Remove(const CIncomingAlertWnd& alert);
    const std::vector<CIncomingAlertWnd*>& Alerts() const { return alerts_; }
    bool IsEmpty() const { return alerts_.empty(); }

private:
    std::vector<CIncomingAlertWnd*> alerts_;
};
