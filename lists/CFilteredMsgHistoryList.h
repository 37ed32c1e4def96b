#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <functional>

#include "controls/OpenLink.h"
#include "lists/CMessageHistoryList.h"

// The messenger's one-party list: every message exchanged with the selected partner, each row as
// high as its word-wrapped text, with the web and mail links of the text underlined in blue, the
// time of day and a delete icon. A press and a release on the same link open it (only what
// OpenLink allows); a press on the delete icon removes the message from the history at once.
// A drag from this list never starts. GUI thread.
class CFilteredMsgHistoryList : public CMessageHistoryList {
    Q_OBJECT

public:
    static constexpr int kControlId = 1139;
    // A row shows this many lines of its message at most, the last one ending in an ellipsis
    // when there is more: one message never costs more than a screenful to lay out.
    static constexpr int kMaxMessageLines = 60;
    enum Column : int {
        kColumnDirection = 0,
        kColumnMessage = 1,
        kColumnTime = 2,
        kColumnDelete = 3
    };
    enum Picture : int { kDeletePicture = 639 };

    explicit CFilteredMsgHistoryList(QWidget* parent = nullptr);
    ~CFilteredMsgHistoryList() override;

    bool CreateList(QWidget* parent, int controlId) override;
    // Called after a delete changed the history (the messenger refreshes both lists).
    void SetRefreshHandler(std::function<void()> refresh) { refresh_ = std::move(refresh); }

    void FillList() override;
    void Draw(QPainter& painter) override;
    void OnLButtonDown(const QPoint& point) override;
    // A release at a point: opens the pressed link when the point lies on that same link; true
    // when one was opened.
    bool OnLButtonUp(const QPoint& point);

    const QFont& LinkFont() const { return linkFont_; }
    const QString& PressedLink() const { return pressedLink_; }
    const QImage& DeleteIcon() const { return delete_; }
    // The delete cell and the message cell of a row on the screen (scroll included).
    QRect DeleteCell(const MessageRow& row) const;
    QRect MessageCell(const MessageRow& row) const;
    // The link target under a point inside a row's message cell; empty when none.
    QString LinkAt(const QPoint& point) const;
    // Whether the hand cursor shows at the point (a delete cell or a link).
    bool HandAt(const QPoint& point) const;
    // What a link is opened with; the desktop's opener unless changed.
    void SetLinkOpener(LinkOpenFunction opener) { linkOpener_ = std::move(opener); }

protected:
    bool InHoverArea(const ListRow& row, const QPoint& point) const override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    // Delete takes the message away, as its delete cell does.
    void OnDeleteKey(int64_t id) override;

private:
    void DeleteRow(uint64_t id);
    const MessageRow* MessageRowAt(const QPoint& point) const;

    QImage delete_;
    QFont linkFont_;
    QString pressedLink_;
    std::function<void()> refresh_;
    LinkOpenFunction linkOpener_ = DesktopLinkOpener();
};
