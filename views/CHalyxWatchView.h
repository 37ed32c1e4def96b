#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "calls/CardViewServices.h"
#include "views/CardEnvironment.h"

class CCardContainerWnd;
class CCardListCtrl;
class CardRequests;
class HudLine;
class QImage;

// The main window's area of cards: a white rounded panel with the card container inside, and
// the card services the call manager calls. GUI thread.
class CHalyxWatchView final : public QWidget, public CardViewServices {
    Q_OBJECT

public:
    // line gives the own line's phones for a sync (may give none).
    explicit CHalyxWatchView(std::function<HudLine*()> line, QWidget* parent = nullptr);
    ~CHalyxWatchView() override;

    // requests (may be none) is kept by the view and serves its cards.
    void SetEnvironment(const CardEnvironment& environment,
                        std::unique_ptr<CardRequests> requests = nullptr);
    CCardContainerWnd& Container() { return *container_; }
    CCardListCtrl& List();

    int AddCard(WatchedPhone& phone) override;
    void RemoveCard(WatchedPhone& phone) override;
    void RemoveAllCards() override;
    bool HasCard(const WatchedPhone& phone) const override;
    void SyncCards() override;
    void ModifyCard(WatchedPhone& phone) override;
    void UpdateCallState(WatchedPhone& phone) override;
    void RenderCard(WatchedPhone& phone) override;
    void SetPresence(WatchedPhone& phone) override;
    void RefreshCard(WatchedPhone& phone) override;

    // 1 when a card was changed.
    int ModifyCardResult(WatchedPhone& phone);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<HudLine*()> line_;
    std::unique_ptr<CardRequests> requests_;
    CCardContainerWnd* container_ = nullptr;  // child
};
