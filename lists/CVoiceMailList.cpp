/*
 * Runs the voice-mail list widget: the constructor and CreateList set up five columns, the icons
 * and the dialogs, FillList lays the stored rows top to bottom, and Draw paints each row's caller,
 * time, duration or fax size, download/play icon and delete icon. A click on an icon cell, or
 * Return or Delete on a row, goes to PlayRow or DeleteRow. Play sends the message to the main
 * window and starts the animation timer, which redraws until the rows' Tick reports the end.
 * Delete records a pending deletion and starts a short timer that runs Confirm, which asks the
 * operator before sending the deletion. The ask and tell functions and the info popup can be
 * swapped through SetDialogs and SetPopup.
 */
#include "lists/CVoiceMailList.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "base/WriteLog.h"
#include "calls/VoiceMailFile.h"
#include "controls/FormatDuration.h"
#include "controls/MessageBoxButtons.h"
#include "controls/ShownText.h"
#include "lists/CallHistoryRows.h"
#include "lists/FromColorRef.h"
#include "platform/StringTable.h"
#include "popups/CHistoryInfoWnd.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"
#include "router/MainFrameMessages.h"

namespace {

// Starting widths only: CreateList widens the time and duration columns to their widest texts, and
// FitTextColumns refits them to the rows.
HistoryListColumns MailColumns() {
    HistoryListColumns columns(CVoiceMailList::kColumnParty, false);
    columns.Add(CVoiceMailList::kColumnParty, "Party", 60);
    columns.Add(CVoiceMailList::kColumnTime, "Time", 50);
    columns.Add(CVoiceMailList::kColumnDuration, "Duration", 60);
    columns.Add(CVoiceMailList::kColumnDownload, "DownLoad", kVoiceMailIconWidth);
    columns.Add(CVoiceMailList::kColumnDelete, "Delete", kVoiceMailIconWidth);
    return columns;
}

// A missing picture is logged and returned null; DrawCentred then skips it, so the cell stays
// blank.
QImage LoadPicture(int id, const char* failure) {
    QImage picture = Resources::Image(id);
    if (picture.isNull()) {
        WriteLog("%s", failure);
    }
    return picture;
}

bool AskWithMessageBox(const std::string& question) {
    // The caller's name comes from the exchange: the question is never read as rich text.
    return AskYesNo(nullptr, Resources::String(StringId::kProductName),
                    QString::fromStdString(question));
}

// Plain-text format, so markup in the text is shown as typed; the buttons take their texts from
// UseOwnButtonTexts.
void TellWithMessageBox(const std::string& text) {
    QMessageBox box(QMessageBox::Information, Resources::String(StringId::kProductName),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    UseOwnButtonTexts(box);
    box.exec();
}

// Centres the image in the cell: a 16-pixel image in a 40-pixel cell whose left edge is 100 is
// drawn at x = 100 + (40 - 16) / 2 = 112.
void DrawCentred(QPainter& painter, const QImage& image, const QRect& cell) {
    if (!image.isNull()) {
        painter.drawImage(cell.left() + (cell.width() - image.width()) / 2,
                          cell.top() + (cell.height() - image.height()) / 2, image);
    }
}

}  // namespace

// Message boxes answer questions until SetDialogs replaces them, and a CVoiceMailInfoWnd is the
// popup until SetPopup replaces it.
CVoiceMailList::CVoiceMailList(QWidget* parent, const PointerSource& pointer)
    : CHalyxHistoryList(MailColumns(), parent, pointer),
      ask_(AskWithMessageBox),
      tell_(TellWithMessageBox) {
    setObjectName("VoiceMailList");
    popup_ = std::make_unique<CVoiceMailInfoWnd>();
    setAccessibleName(Resources::String(StringId::kVoiceMailListName));
}

// Closes the popup while the list is still whole, before the members are destroyed.
CVoiceMailList::~CVoiceMailList() {
    ClosePopup();
}

bool CVoiceMailList::CreateList(QWidget* parent, int controlId) {
    if (!Create(parent, controlId)) {
        return false;
    }
    // The time and the duration (or a fax's size) never run into each other: without messages
    // the columns keep room for the widest texts they may show.
    FitColumnToTexts(kColumnTime, {kWidestClock});
    FitColumnToTexts(kColumnDuration, {kWidestClock, kWidestDays, kWidestFaxSize});
    widestTimeColumn_ = Columns().Width(kColumnTime);
    widestDurationColumn_ = Columns().Width(kColumnDuration);
    play_ = LoadPicture(kPlayPicture, "Can't load down image\n");
    stop_ = LoadPicture(kStopPicture, "Can't load stop image\n");
    delete_ = LoadPicture(kDeletePicture, "Can't load delete image\n");
    fax_ = LoadPicture(kFaxPicture, "Can't load fax image\n");
    const int frames[] = {kFrame0Picture, kFrame1Picture, kFrame2Picture};
    for (int i = 0; i < 3; ++i) {
        frames_[static_cast<size_t>(i)] = LoadPicture(frames[i], "Can't load download image\n");
    }
    return true;
}

// The old popup is closed before it is replaced, so no window of the old popup stays open.
void CVoiceMailList::SetPopup(std::unique_ptr<RecordPopup<VoiceMessage>> popup) {
    ClosePopup();
    popup_ = std::move(popup);
}

// An empty function falls back to the message box, so ask_ and tell_ can always be called.
void CVoiceMailList::SetDialogs(AskFunction ask, TellFunction tell) {
    ask_ = ask ? std::move(ask) : AskFunction(AskWithMessageBox);
    tell_ = tell ? std::move(tell) : TellFunction(TellWithMessageBox);
}

// kNone, and any picture that failed to load, gives a null image, and DrawCentred draws nothing
// for it.
QImage CVoiceMailList::IconImage(DownloadCellIcon icon) const {
    switch (icon) {
        case DownloadCellIcon::kFax:
            return fax_;
        case DownloadCellIcon::kPlay:
            return play_;
        case DownloadCellIcon::kStop:
            return stop_;
        case DownloadCellIcon::kFrame0:
            return frames_[0];
        case DownloadCellIcon::kFrame1:
            return frames_[1];
        case DownloadCellIcon::kFrame2:
            return frames_[2];
        case DownloadCellIcon::kNone:
            break;
    }
    return {};
}

// FillList must run first: it refits the columns and sets the rows' height total, which the scroll
// bar then reads before the paint is scheduled.
void CVoiceMailList::Repaint() {
    FillList();
    UpdateScrollBar();
    update();
}

// The rows report whether a playback mark actually changed; the list is laid out and painted again
// only then.
void CVoiceMailList::SetActiveRow(int flag, int64_t id) {
    if (rows_.SetActiveRow(flag, id)) {
        Repaint();
    }
}

bool CVoiceMailList::FindRow(int64_t id, VoiceMessage& message) const {
    if (rows_.FindRow(id, message)) {
        return true;
    }
    WriteLog("VoiceMessage not found: ID =%d\n", static_cast<int>(id));
    return false;
}

// The columns are fitted to the new width before the base class handles the resize.
void CVoiceMailList::resizeEvent(QResizeEvent* event) {
    MutableColumns().FitToWidth(event->size().width());
    CHalyxHistoryList::resizeEvent(event);
}

void CVoiceMailList::FitTextColumns() {
    // With messages, the time and the duration take what their texts need and the caller keeps
    // the rest of the row; without, they keep room for the widest texts. The texts change only
    // with the rows and with the day (today's times show no date), so only then are they
    // measured again.
    const std::pair<uint64_t, int64_t> fit{rows_.Changes(), Today()};
    if (fit == fittedFor_) {
        return;
    }
    // Stored before measuring, so later calls for the same rows and the same day return early; the
    // first call always measures, because the initial value holds no change count.
    fittedFor_ = fit;
    RowTimeKinds times(Now());
    int duration = 0;
    DigitShapeWidths widths(*this);
    for (const auto& row : rows_.Get()) {
        times.Add(row->message.startTime);
        duration = std::max(duration, widths.Width(DurationCellText(row->message)));
    }
    FitTimeColumn(kColumnTime, times);
    HistoryListColumns& columns = MutableColumns();
    // Example: with no rows the time column gets widestTimeColumn_, set in CreateList from the
    // clock text, and is not shrunk to an empty measure.
    if (rows_.Get().empty()) {
        columns.SetWidth(kColumnTime, widestTimeColumn_);
    }
    // With rows, the width is the widest duration or fax-size text plus kTextGap; for a widest
    // text of 40 pixels the column is 40 + kTextGap.
    columns.SetWidth(kColumnDuration, rows_.Get().empty()
                                          ? widestDurationColumn_
                                          : duration + HistoryListColumns::kTextGap);
    // The time and duration widths have changed, so the columns are spread over the widget's width
    // again.
    columns.FitToWidth(width());
}

// Rows whose type has the kFax bit show their size; all other rows show their duration.
std::string CVoiceMailList::DurationCellText(const VoiceMessage& message) {
    return (message.type & VoiceMessage::kFax) != 0 ? FaxSizeText(message.size)
                                                    : FormatDuration(message.duration);
}

void CVoiceMailList::FillList() {
    FitTextColumns();
    // Nothing is laid out while the party column's width is negative, or unless a refill has been
    // marked.
    if (Columns().Width(kColumnParty) < 0 || !IsRefillMarked()) {
        return;
    }
    std::vector<ListRow> rows;
    rows.reserve(rows_.Get().size());
    const int rowHeight = GetRowHeight();
    int y = 0;
    for (const auto& row : rows_.Get()) {
        // Rows stack from y = 0: with a row height of 20, three rows span 0–20, 20–40 and 40–60,
        // and 60 goes to SetRows as the total height.
        row->rect = Rect{0, y, width() - 1, y + rowHeight};
        rows.push_back({row->message.id, row->rect});
        y += rowHeight;
    }
    SetRows(std::move(rows), y);
}

QString CVoiceMailList::PartyCellText(const VoiceMessage& message) const {
    return FitPartyCell(message.caller,
                        Columns().Width(kColumnParty) - HistoryListColumns::kTextGap,
                        QFontMetrics(RowFont()));
}

void CVoiceMailList::Draw(QPainter& painter) {
    const int offset = ScrollPosition();
    const HistoryListColumns& columns = Columns();
    const QFontMetrics metrics(painter.font());
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    const auto& rows = rows_.Get();
    // Drawing starts at the first row the scroll offset leaves in view and stops at the first row
    // whose top is at or below the widget's bottom.
    for (size_t i = FirstVisibleRow(offset); i < rows.size(); ++i) {
        VoiceMailRow& row = *rows[i];
        const int top = row.rect.top - offset;
        if (top >= height()) {
            break;
        }
        const int rowHeight = row.rect.bottom - row.rect.top;
        const auto cell = [&](int column) {
            return QRect(columns.Left(column), top, columns.Width(column), rowHeight);
        };
        const auto text = [&](int column, const std::string& value) {
            const QRect rect = cell(column);
            painter.drawText(rect, flags, ShownLine(value, metrics, rect.width()).Text());
        };
        const VoiceMessage& message = row.message;
        // Messages not in the heard state are drawn in red; heard ones use the normal text colour.
        const ColorRef colour =
            message.state == VoiceMessage::kHeard ? kHistoryTextColour : kHistoryRedColour;
        painter.setPen(FromColorRef(colour));
        painter.drawText(cell(kColumnParty), flags, PartyCellText(message));
        text(kColumnTime, RowTime(message.startTime));
        text(kColumnDuration, DurationCellText(message));
        std::string path;
        const bool pathKnown = VoiceMailLocalPath(folder_, message, path);
        const bool exists = pathKnown && FileExists(path);
        // The file check also updates filePresent on the stored row; when no local path can be
        // built, the old value stays.
        if (pathKnown) {
            row.message.filePresent = exists ? 1 : 0;
        }
        // Only the row whose id the rows report as downloading gets the animation frames from
        // rows_.Frame().
        const bool downloading = rows_.Downloading() == message.id;
        DrawCentred(
            painter,
            IconImage(ChooseDownloadCellIcon(row, pathKnown, exists, downloading, rows_.Frame())),
            cell(kColumnDownload));
        DrawCentred(painter, delete_, cell(kColumnDelete));
    }
}

// The base class handles the press first (selection and the like); then the first row whose delete
// or download cell is under the point takes the click.
void CVoiceMailList::OnLButtonDown(const QPoint& point) {
    CHalyxHistoryList::OnLButtonDown(point);
    const int offset = ScrollPosition();
    for (const auto& row : rows_.Get()) {
        const VoiceMailCell where = VoiceMailCellAt(row->rect, offset, point.x(), point.y());
        if (where == VoiceMailCell::kDelete) {
            // A press on an icon cell counts as no click on text, so it starts no text drag.
            ClearClickOnText();
            DeleteRow(*row);
            return;
        }
        if (where == VoiceMailCell::kDownload) {
            ClearClickOnText();
            PlayRow(*row);
            return;
        }
    }
}

// No deletion is requested while any download runs (Downloading() is non-zero).
void CVoiceMailList::DeleteRow(const VoiceMailRow& row) {
    if (rows_.Downloading()) {
        return;
    }
    rows_.RequestDeletion(row.message.id);
    // The question opens from the timer, after this click or key handler has returned.
    Timers().Set(kTimerConfirm, kConfirmDelayMs);
}

void CVoiceMailList::PlayRow(const VoiceMailRow& row) {
    // Nothing happens when the rows refuse to begin the download; the animation starts only for a
    // download that has begun.
    if (!rows_.BeginDownload(row.message.id)) {
        return;
    }
    Timers().Set(kTimerAnimation, kAnimationMs);
    // A copy of the message, because SendToMainWindow takes a non-const reference that is lent to
    // the message payload.
    VoiceMessage message = row.message;
    SendToMainWindow(WM_MF_PLAY_VOICEMAIL, message);
}

void CVoiceMailList::OnReturnKey(int64_t id) {
    if (const VoiceMailRow* row = rows_.Find(id)) {
        PlayRow(*row);
    }
}

void CVoiceMailList::OnDeleteKey(int64_t id) {
    if (const VoiceMailRow* row = rows_.Find(id)) {
        DeleteRow(*row);
    }
}

bool CVoiceMailList::SendToMainWindow(uint32_t code, VoiceMessage& message) {
    const TargetHandle& main = MainWindow();
    if (!main) {
        return false;
    }
    const std::optional<int64_t> result =
        main.Send(Message(code, 0, 0, Payload(), Payload::Borrow(message)));
    // False when the main window is missing, when Send gives no result, or when the result is
    // zero.
    return result.value_or(0) != 0;
}

void CVoiceMailList::OnTimer(uint32_t id) {
    switch (id) {
        case kTimerConfirm:
            // The confirmation timer is stopped before Confirm runs, so each request is asked
            // about once.
            Timers().Kill(kTimerConfirm);
            Confirm();
            break;
        case kTimerAnimation:
            // The animation keeps running while Tick returns true; once it returns false the timer
            // stops and one last repaint shows the final state.
            if (!rows_.Tick()) {
                Timers().Kill(kTimerAnimation);
            }
            update();
            break;
        default:
            CHalyxHistoryList::OnTimer(id);
            break;
    }
}

void CVoiceMailList::Confirm() {
    // An id of -1 marks that no deletion is waiting.
    if (rows_.PendingDeletion().id == -1) {
        return;
    }
    if (asking_) {
        // A confirmation is open already: it decides about the waiting message.
        tell_(strings::Load(StringId::kPendingDeletion));
        return;
    }
    // Set before the first question and cleared after the last, so a Confirm that arrives while a
    // question is open only tells the operator; the deletion still waiting is handled when this
    // call finishes.
    asking_ = true;
    VoiceMessage asked = rows_.PendingDeletion();
    bool yes = ask_(DeleteQuestion(asked));
    // The exchange deletes by id, and while the question was open it may have listed another
    // message under that id, or none: a yes holds only for the message it was asked about.
    VoiceMessage now;
    while (yes && rows_.FindRow(asked.id, now) && !SameVoiceMessage(now, asked)) {
        asked = now;
        yes = ask_(DeleteQuestion(asked));
    }
    asking_ = false;
    // A yes is sent only while a row with the id still exists; when the loop has ended, that row
    // is the same message the operator was asked about.
    if (yes && rows_.FindRow(asked.id, now)) {
        SendToMainWindow(WM_MF_DELETE_VOICEMAIL, asked);
    }
    // Cleared after a yes, after a no, and when the message has gone, so a refused or outdated
    // request is not asked about again.
    rows_.ClearPendingDeletion();
}

bool CVoiceMailList::GetDragText(std::string& text) {
    // The drag is marked as running and the text cleared before any check, so a failed lookup
    // returns an empty text.
    MarkDragRunning();
    text.clear();
    VoiceMessage message;
    if (!Selected() || !rows_.FindRow(*Selected(), message)) {
        return false;
    }
    // A drag carries the caller's user part; hover ends only when there is text to drag.
    text = message.caller.userPart;
    if (!text.empty()) {
        EndHoverForDrag();
    }
    return !text.empty();
}

bool CVoiceMailList::AllowTextDrag() const {
    return Selected().has_value() && IsClickOnText();
}

std::string CVoiceMailList::RowNumber(int64_t id) const {
    const VoiceMailRow* row = rows_.Find(id);
    // An empty number when no row has the id.
    return row != nullptr ? row->message.caller.userPart : std::string();
}

bool CVoiceMailList::InHoverArea(const ListRow& row, const QPoint& point) const {
    return InVoiceMailHoverArea(row.rect, ScrollPosition(), point.x(), point.y());
}

// The pointer turns into a hand over any row's delete or download cell, and is the arrow
// everywhere else.
void CVoiceMailList::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    bool overIcon = false;
    for (const auto& row : rows_.Get()) {
        const VoiceMailCell where =
            VoiceMailCellAt(row->rect, ScrollPosition(), point.x(), point.y());
        if (where == VoiceMailCell::kDelete || where == VoiceMailCell::kDownload) {
            overIcon = true;
            break;
        }
    }
    setCursor(overIcon ? Qt::PointingHandCursor : Qt::ArrowCursor);
    CHalyxHistoryList::mouseMoveEvent(event);
}

bool CVoiceMailList::ShowPopup(int64_t id, const QPoint& globalPoint) {
    const VoiceMailRow* row = rows_.Find(id);
    // No popup opens without a popup object or without a row for the id; the popup then gets the
    // row's message.
    if (popup_ == nullptr || row == nullptr) {
        return false;
    }
    return popup_->ShowRecord(this, PopupNotifyTarget(), row->message, globalPoint);
}

void CVoiceMailList::ClosePopup() {
    if (popup_ != nullptr) {
        popup_->ClosePopup();
    }
}

QWidget* CVoiceMailList::PopupWindow() const {
    return popup_ != nullptr ? popup_->PopupWindow() : nullptr;
}
