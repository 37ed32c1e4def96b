#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "calls/CardViewServices.h"
#include "cards/CardDialogs.h"
#include "cards/CardEnvironment.h"
#include "cards/CardRequests.h"
#include "frame/DragDropMessages.h"
#include "frame/KeyboardArea.h"
#include "platform/qt/PointerSource.h"

class CCardContainerWnd;
class CCardListCtrl;
class CHalyxCard;
class HudLine;
class QImage;

// The main window's area of cards: a white rounded panel with the card container inside, and
// the card services the call manager calls. GUI thread.
class CHalyxWatchView final : public QWidget,
                              public CardViewServices,
                              public DragDropWindow,
                              public KeyboardArea {
    Q_OBJECT

public:
    // line gives the own line's phones for a sync (may give none).
    // pointer: where the cards read the pointer (outlives the view).
    explicit CHalyxWatchView(std::function<HudLine*()> line, QWidget* parent = nullptr,
                             const PointerSource& pointer = PointerSource::Screen());
    ~CHalyxWatchView() override;

    // requests and dialogs (either may be none) are kept by the view and serve its cards.
    void SetEnvironment(const CardEnvironment& environment,
                        std::unique_ptr<CardRequests> requests = nullptr,
                        std::unique_ptr<CardDialogs> dialogs = nullptr);
    CCardContainerWnd& Container() { return *container_; }
    CCardListCtrl& List();
    const CCardListCtrl& List() const;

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
    // A picture dropped on the view goes to the card under the cursor, if any.
    void DropOnCard(const QImage& image);
    // The card under a screen point, if any.
    CHalyxCard* CardAt(const QPoint& screenPoint);
    // Pictures may be dropped on the cards of users only.
    int64_t OnDragDropMessage(const DragDropMessage& message) override;
    // The pane keys come back to the card the keyboard left.
    bool TakeKeyboard() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<HudLine*()> line_;
    std::unique_ptr<CardRequests> requests_;
    std::unique_ptr<CardDialogs> dialogs_;
    CCardContainerWnd* container_ = nullptr;  // child
};
