#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "callcontrol/VoiceMessage.h"
#include "lists/CHalyxHistoryList.h"
#include "lists/VoiceMailRows.h"
#include "paneids/FrameIds.h"
#include "platform/qt/PointerSource.h"
#include "popups/RecordPopup.h"

// The list of the voice-mail pane: one row per message of the operator's mailbox, newest first,
// with the caller, the time of day, the duration (a fax's size), a download/play cell and a
// delete cell. A click on the download/play cell asks the main window to play or open the
// message, which downloads it first when it is not on disk (the cell animates meanwhile); a
// click on the delete cell asks for confirmation and then asks the main window to delete it.
// The list owns its rows. GUI thread.
class CVoiceMailList : public CHalyxHistoryList {
    Q_OBJECT

public:
    static constexpr int kControlId = kIdVoiceMailList;
    enum Column : int {
        kColumnParty = 0,
        kColumnTime = 1,
        kColumnDuration = 2,
        kColumnDownload = 3,
        kColumnDelete = 4,
    };
    enum Timer : uint32_t { kTimerConfirm = 2, kTimerAnimation = 3 };
    static constexpr int kConfirmDelayMs = 10;
    static constexpr int kAnimationMs = 300;
    enum Picture : int {
        kPlayPicture = 637,
        kStopPicture = 638,
        kDeletePicture = 639,
        kFaxPicture = 685,
        kFrame0Picture = 696,
        kFrame1Picture = 697,
        kFrame2Picture = 695,
    };

    // Asks the operator a yes/no question; true for yes. Tells the operator something.
    using AskFunction = std::function<bool(const std::string& question)>;
    using TellFunction = std::function<void(const std::string& text)>;

    explicit CVoiceMailList(QWidget* parent = nullptr,
                            const PointerSource& pointer = PointerSource::Screen());
    ~CVoiceMailList() override;

    bool CreateList(QWidget* parent, int controlId) override;
    // Where the messages' local files are (the profile's voice-mail folder).
    void SetVoiceMailFolder(std::string folder) { folder_ = std::move(folder); }
    void SetPopup(std::unique_ptr<RecordPopup<VoiceMessage>> popup);
    // Message boxes by default; tests answer themselves.
    void SetDialogs(AskFunction ask, TellFunction tell);

    // ---- the rows ----
    void ClearRows() override { rows_.ClearRows(); }
    // Playback started (1) or ended (0); repaints when a mark changed.
    void SetActiveRow(int flag, int64_t id);
    // A copy of the row's message; false (logged) when no row has the id.
    bool FindRow(int64_t id, VoiceMessage& message) const;
    // The download ended, failed or the link dropped: the animation stops, clicks work again.
    void EndDownload() { rows_.EndDownload(); }
    const VoiceMailRows& MailRows() const { return rows_; }
    // The voice-mail pane adds, changes and removes rows through here; it refills afterwards.
    VoiceMailRows& MutableMailRows() { return rows_; }

    void FillList() override;
    void Draw(QPainter& painter) override;
    bool GetDragText(std::string& text) override;
    bool AllowTextDrag() const override;
    void OnLButtonDown(const QPoint& point) override;
    void OnTimer(uint32_t id) override;

    // What the party cell shows of a message's caller: the name and the number when both fit,
    // else the name cut short (with an ellipsis) before the number, which is what the operator
    // calls back; the cell keeps a gap before the time beside it.
    QString PartyCellText(const VoiceMessage& message) const;

    // The picture of a cell icon (null when it could not be loaded).
    QImage IconImage(DownloadCellIcon icon) const;

protected:
    bool ShowPopup(int64_t id, const QPoint& globalPoint) override;
    void ClosePopup() override;
    QWidget* PopupWindow() const override;
    bool InHoverArea(const ListRow& row, const QPoint& point) const override;
    std::string RowNumber(int64_t id) const override;
    // Return plays the message, Delete asks whether to delete it, as the row's cells do.
    void OnReturnKey(int64_t id) override;
    void OnDeleteKey(int64_t id) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // What the row's play and delete cells do.
    void PlayRow(const VoiceMailRow& row);
    void DeleteRow(const VoiceMailRow& row);
    void Repaint();
    void Confirm();
    bool SendToMainWindow(uint32_t code, VoiceMessage& message);
    // The time and duration columns as wide as the rows' texts need (the caller gets the rest).
    // Measured again only when the rows or the day have changed since the last fit.
    void FitTextColumns();
    // A message's duration, or a fax's size.
    static std::string DurationCellText(const VoiceMessage& message);

    VoiceMailRows rows_;
    int widestTimeColumn_ = 0;
    int widestDurationColumn_ = 0;
    // The rows' changes and the day the columns were last fitted for; none yet.
    std::pair<uint64_t, int64_t> fittedFor_{UINT64_MAX, 0};
    std::string folder_;
    QImage play_;
    QImage stop_;
    QImage delete_;
    QImage fax_;
    std::array<QImage, 3> frames_;
    std::unique_ptr<RecordPopup<VoiceMessage>> popup_;
    AskFunction ask_;
    TellFunction tell_;
    bool asking_ = false;
};
