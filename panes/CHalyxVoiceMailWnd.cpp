#include "panes/CHalyxVoiceMailWnd.h"

#include <QThreadPool>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/WriteLog.h"
#include "calls/VoiceMailFile.h"
#include "controls/CLabel.h"
#include "desktop/SpokenNotice.h"
#include "lists/VoiceMailRows.h"
#include "paneids/PaneKind.h"
#include "platform/FreeMemory.h"
#include "platform/StringTable.h"

namespace {}  // namespace

CHalyxVoiceMailWnd::CHalyxVoiceMailWnd(std::string voiceMailFolder, QWidget* parent,
                                       const PointerSource& pointer)
    : CHistoryListPane(4, parent), folder_(std::move(voiceMailFolder)), pointer_(pointer) {
    SetTitle(QString::fromStdString(PaneTitle(kPaneVoicemail)));
    SetMinSize(300, 200);
    SetSizeFollowsSite(true);
}

CHalyxVoiceMailWnd::~CHalyxVoiceMailWnd() = default;

bool CHalyxVoiceMailWnd::Create(const TargetHandle& mainWindow) {
    list_ = new CVoiceMailList(this, pointer_);
    if (!CreateScrollBar(*list_, kIdScrollBar) ||
        !list_->CreateList(this, CVoiceMailList::kControlId)) {
        return false;
    }
    list_->SetVoiceMailFolder(folder_);
    list_->SetMainWindow(mainWindow);
    // Why a message did not play, in the band under the list.
    notice_ = new CLabel(this);
    notice_->setObjectName("voiceMailNotice");
    notice_->Create(QString(), Qt::AlignLeft | Qt::AlignVCenter, QRect(0, 0, 1, 1), 0);
    notice_->SetFontName(QStringLiteral("Liberation Sans"));
    notice_->SetFontSize(8);
    notice_->SetTextColor(QColor(255, 0, 0));
    notice_->SetBkColor(Qt::white);
    notice_->SetWordWrap(true);
    // The outcome is news once, told as it comes; after that it is the list's, not a loose line
    // a reader would say again with the pane's name each time the keyboard comes back.
    notice_->SetLabelFor(list_);
    notice_->hide();
    created_ = true;
    Layout();
    return true;
}

void CHalyxVoiceMailWnd::OnVMListArrived(std::vector<VoiceMailInfo> messages,
                                         std::vector<std::unique_ptr<VoiceMailRow>> prepared) {
    WriteLog("VM list arrived. total = %d\n", static_cast<int>(messages.size()));
    if (!list_) {
        return;
    }
    // The message being downloaded, as it was when its download began.
    VoiceMessage downloading;
    const std::optional<int64_t> downloadingId = list_->MailRows().Downloading();
    const bool downloads = downloadingId && list_->MailRows().FindRow(*downloadingId, downloading);
    VoiceMailRows::Rows dropped;
    if (received_.Apply(std::move(messages), std::move(prepared), list_->MutableMailRows(),
                        &dropped)) {
        ReloadList();
    }
    if (dropped.empty()) {
        return;
    }
    // The files of messages the exchange no longer lists under their ids have nothing to play
    // for any more; one still coming is removed when it has come.
    for (const std::string& path : VoiceMailFilesIn(folder_, dropped)) {
        RemoveFile(path);
    }
    for (const auto& row : dropped) {
        const VoiceMessage& message = row->message;
        if (downloads && SameVoiceMessage(message, downloading)) {
            orphanDownload_ = message;
        }
        // A notice about a message that is gone (deleted, here or elsewhere, or another message
        // under its id now) says nothing any more.
        if (message.id == noticeMessage_) {
            HideNotice();
        }
    }
    LetGo(std::move(dropped));
}

void CHalyxVoiceMailWnd::LetGo(VoiceMailRows::Rows rows) {
    // Freeing a hundred thousand rows, and giving their memory back, would hold the window.
    constexpr size_t kFreedAside = 1000;
    if (rows.size() < kFreedAside) {
        return;
    }
    auto held = std::make_shared<VoiceMailRows::Rows>(std::move(rows));
    QThreadPool::globalInstance()->start([held]() mutable {
        held.reset();
        GiveBackFreeMemory();
    });
}

void CHalyxVoiceMailWnd::RemoveLocalFile(const VoiceMessage& message) {
    std::string path;
    if (VoiceMailLocalPath(folder_, message, path) && FileExists(path)) {
        RemoveFile(path);
    }
}

void CHalyxVoiceMailWnd::RemoveFile(const std::string& path) {
    const bool removed = std::remove(path.c_str()) == 0;
    WriteLog(removed ? "[VM] %s removed: the exchange no longer lists its message\n"
                     : "[VM] %s could not be removed\n",
             path.c_str());
}

void CHalyxVoiceMailWnd::SetActiveRow(int flag, int32_t messageId) {
    if (list_) {
        list_->SetActiveRow(flag, messageId);
    }
    if (flag != 0) {
        HideNotice();
    }
}

void CHalyxVoiceMailWnd::OnVoiceMailNotPlayed(int32_t messageId, const std::string& reason) {
    if (list_) {
        list_->EndDownload();
        list_->update();
    }
    if (notice_ != nullptr) {
        noticeMessage_ = messageId;
        const QString text =
            QString::fromStdString(strings::Load(StringId::kVoiceMailNotPlayed) + reason);
        notice_->SetText(text);
        notice_->show();
        Layout();
        // The line shows where the operator may not look: a reader says it wherever the focus is.
        SpokenNotice::Announce(this, text);
    }
}

int CHalyxVoiceMailWnd::OnVoiceMailDownloaded(int64_t messageId, bool succeeded,
                                              const std::string& failure) {
    if (orphanDownload_ && orphanDownload_->id == messageId) {
        // The message went while it was coming: what came is not kept, nor played.
        const VoiceMessage gone = *orphanDownload_;
        orphanDownload_.reset();
        RemoveLocalFile(gone);
        if (list_) {
            list_->EndDownload();
            list_->update();
        }
        return 1;
    }
    VoiceMessage message;
    if (!list_ || !list_->FindRow(messageId, message)) {
        return 0;
    }
    list_->EndDownload();
    if (!succeeded) {
        OnVoiceMailNotPlayed(static_cast<int32_t>(messageId),
                             failure.empty() ? strings::Load(StringId::kDownloadFailed) : failure);
        return 1;
    }
    if (succeeded && list_->MainWindow()) {
        list_->MainWindow().Send(
            Message(WM_MF_PLAY_VOICEMAIL, 0, 0, Payload(), Payload::Borrow(message)));
    }
    return 1;
}

void CHalyxVoiceMailWnd::Empty() {
    HideNotice();
    if (!list_) {
        return;
    }
    if (received_.Clear(list_->MutableMailRows())) {
        ReloadList();
    }
}

void CHalyxVoiceMailWnd::HideNotice() {
    noticeMessage_ = -1;
    if (notice_ != nullptr && notice_->isVisible()) {
        notice_->hide();
        Layout();
    }
}

void CHalyxVoiceMailWnd::OnMwiListArrived(const MwiInfoList& counts) {
    if (ReceivedVoiceMail::WaitingMessages(counts) == 0) {
        Empty();
    }
}

void CHalyxVoiceMailWnd::OnDisconnected(int32_t /*cause*/) {
    if (list_) {
        // A download whose end will never be reported must not keep the list blocked.
        list_->EndDownload();
    }
    // What the notice said belongs to the list of this sign-in, even when that list was empty.
    HideNotice();
    if (!received_.Messages().empty()) {
        Empty();
    }
}

void CHalyxVoiceMailWnd::resizeEvent(QResizeEvent* event) {
    CHistoryListPane::resizeEvent(event);
    Layout();
}

void CHalyxVoiceMailWnd::Layout() {
    if (!created_) {
        return;
    }
    const QRect content = ContentRect();
    const int right = content.left() + content.width();
    const int bottom = content.top() + content.height();
    // The band under the list: one line, or as many as the notice needs while it shows (the
    // list gives up the room).
    const int width = right - (content.left() + 5) - 12;
    constexpr int kBandHeight = 17;
    const int band = notice_ != nullptr && notice_->isVisible()
                         ? std::clamp(notice_->HeightForText(width), kBandHeight,
                                      std::max(kBandHeight, (bottom - 80) / 2))
                         : kBandHeight;
    const int grown = band - kBandHeight;
    if (ScrollBar() != nullptr) {
        ScrollBar()->setGeometry(right - 12, 60, 10, bottom - 80 - grown);
    }
    if (list_) {
        list_->setGeometry(content.left() + 5, 60, width, bottom - 80 - grown);
        list_->show();
    }
    if (notice_ != nullptr) {
        notice_->setGeometry(content.left() + 5, bottom - 2 - band, width, band);
    }
}
