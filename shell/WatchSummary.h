#pragma once

#include <QTableWidget>
#include <map>
#include <string>

#include "calls/CardViewServices.h"

// The watched extensions as rows of a table (number, name, presence, calls) until the watch
// view's cards take them over: the call manager adds, updates and removes them as it does cards.
class WatchSummary final : public QTableWidget, public CardViewServices {
    Q_OBJECT

public:
    explicit WatchSummary(QWidget* parent = nullptr);

    int AddCard(WatchedPhone& phone) override;
    void RemoveCard(WatchedPhone& phone) override;
    void RemoveAllCards() override;
    bool HasCard(const WatchedPhone& phone) const override;
    void SyncCards() override;
    void ModifyCard(WatchedPhone& phone) override { Show(phone); }
    void UpdateCallState(WatchedPhone& phone) override { Show(phone); }
    void RenderCard(WatchedPhone& phone) override { Show(phone); }
    void SetPresence(WatchedPhone& phone) override { Show(phone); }
    void RefreshCard(WatchedPhone& phone) override { Show(phone); }

private:
    void Show(const WatchedPhone& phone);
    int RowOf(const std::string& number) const;

    // Rows by extension number.
    std::map<std::string, const WatchedPhone*> phones_;
};
