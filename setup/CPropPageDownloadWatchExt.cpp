#include "setup/CPropPageDownloadWatchExt.h"

#include <algorithm>

#include <strings.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <chrono>
#include <vector>

#include "base/WriteLog.h"
#include "callcontrol/CCallControl.h"
#include "callcontrol/CallControlCodes.h"
#include "callcontrol/CallEventHeader.h"
#include "callcontrol/DecodeHtmlEntities.h"
#include "callcontrol/ExtListEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "calls/ConnectionStatus.h"
#include "link/DisconnectCause.h"
#include "platform/MessageLoop.h"
#include "platform/MessageTarget.h"
#include "profile/WinConfig.h"
#include "resources/Resources.h"
#include "setup/CListCtrl_SortItems.h"
#include "setup/CPropertySheet.h"
#include "setup/PageControls.h"
#include "setup/SetupAccessibility.h"
#include "setup/SetupHost.h"
#include "setup/SetupRules.h"
#include "setup/SignInWorkers.h"
#include "watch/ExtensionType.h"

CPropPageDownloadWatchExt::CPropPageDownloadWatchExt(WinConfig* config, SignInWorkers& signIns,
                                                     QWidget* parent)
    : CPropertyPage(kTemplateId, Resources::String(StringId::kWatchedExtensionsPage), parent),
      config_(config),
      signIns_(signIns) {
    setObjectName("downloadPage");
    auto* layout = new QVBoxLayout(this);
    list_ = PageControls::Named(new CListCtrl_SortItems(rows_, this), 693, "extensionList");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->SetCheckBoxes(true);
    layout->addWidget(list_, 1);
    downloadButton_ = PageControls::MakeButton(this, Resources::String(StringId::kDownloadButton),
                                               1127, "download");
    layout->addWidget(downloadButton_, 0, Qt::AlignLeft);
    status_ = PageControls::Named(PageControls::MakeLabel(this, QString()), 1128, "status");
    PageControls::MakeSunken(status_);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(status_);
    connect(downloadButton_, &QPushButton::clicked, this, &CPropPageDownloadWatchExt::OnDownload);
    connect(list_, &CListCtrl_SortItems::listClicked, this, [this] { clicked_ = true; });
    connect(list_, &CListCtrl_SortItems::checkChanged, this,
            &CPropPageDownloadWatchExt::OnItemChanged);
}

CPropPageDownloadWatchExt::~CPropPageDownloadWatchExt() {
    // A sign-in still running is cancelled and finishes alone on its worker, with its own share
    // of the call control; the page's targets go first, so nothing of its link reaches the page
    // any more.
    StopSignIn();
    window_.reset();
    inbox_.reset();
    control_.reset();
}

void CPropPageDownloadWatchExt::StopSignIn() {
    if (signInStop_ == nullptr) {
        return;
    }
    signInStop_->store(true);
    signInStop_.reset();
    // Its waits end now, whatever the exchange does; the call control is spent, so a later
    // download gets a new one.
    if (control_ != nullptr && control_->GetClient() != nullptr) {
        control_->GetClient()->Cancel();
    }
    control_.reset();
}

void CPropPageDownloadWatchExt::MakeCallControl() {
    MessageLoop* loop = Host() != nullptr ? Host()->GuiLoop() : nullptr;
    if (control_ != nullptr || loop == nullptr) {
        return;
    }
    if (window_ == nullptr) {
        window_ = std::make_unique<MessageTarget>(
            *loop, [this](Message& message) { return HandleMessage(message); });
    }
    // Whatever an earlier sign-in's link still posts goes with that sign-in's target: a late end
    // of a cancelled sign-in must not end or change the next one.
    inbox_ = std::make_unique<MessageTarget>(
        *loop, [this](Message& message) { return HandleMessage(message); });
    control_ = std::make_shared<CCallControl>(inbox_->Handle(), 0, loop->GetClock());
}

void CPropPageDownloadWatchExt::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    MakeCallControl();
    if (control_ == nullptr) {
        WriteLog("[CM] Can't allocate memory for call control\n");
    }
    clicked_ = false;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    list_->InsertColumns(
        {{Resources::String(StringId::kExtension), 60},
         {Resources::String(StringId::kName), list_->viewport()->width() - scrollBar - 140},
         {Resources::String(StringId::kTypeColumn), 80}});
    ShowStatus(QString());
    subscription_ = 0;
    MarkWatched();
    ShowEnteringStatus();
}

bool CPropPageDownloadWatchExt::OnSetActive() {
    if (!PrepareWizardPage(CPropertySheet::kBack | CPropertySheet::kNext)) {
        return true;
    }
    MarkWatched();
    ShowEnteringStatus();
    return CPropertyPage::OnSetActive();
}

void CPropPageDownloadWatchExt::MarkWatched() {
    if (config_ != nullptr) {
        clicked_ = false;
        const HudConfig& hud = config_->GetHudConfig();
        for (int row = 0; row < list_->RowCount(); ++row) {
            const std::string extension = list_->ItemText(row, 0).toStdString();
            for (const WatchExtension& watched : hud.watchExtensions) {
                if (strcasecmp(extension.c_str(), watched.extension.c_str()) == 0) {
                    list_->SetCheck(row, true);
                }
            }
        }
        clicked_ = false;
    }
    list_->setFocus();
    update();
}

void CPropPageDownloadWatchExt::ShowEnteringStatus() {
    // The keyboard enters the page on its list, and a reader reads the page's lines with it:
    // the line is no news of its own there.
    if (list_->RowCount() > 0) {
        ShowAvailableCount(false);
    } else {
        ShowStatus(Resources::String(StringId::kDownloadExtensionsPrompt), false);
    }
}

void CPropPageDownloadWatchExt::ShowAvailableCount(bool told) {
    ShowStatus(QString::fromStdString(SetupRules::AvailableCountText(list_->RowCount())), told);
}

void CPropPageDownloadWatchExt::ShowStatus(const QString& text, bool told) {
    status_->setText(text);
    // The line tells how a download goes while the focus is on the list or the button: a
    // screen reader speaks each new state of it, but not every dot of the waiting animation.
    const QString spoken =
        !animationText_.isEmpty() && text.startsWith(animationText_) ? animationText_ : text;
    if (told && isVisible() && spoken != spokenStatus_) {
        AnnounceFromSettings(this, spoken);
    }
    spokenStatus_ = spoken;
}

QString CPropPageDownloadWatchExt::StatusText() const {
    return status_->text();
}

void CPropPageDownloadWatchExt::StartTimer(uint32_t id, int ms) {
    if (window_ != nullptr) {
        window_->SetTimer(id, std::chrono::milliseconds(ms));
    }
}

void CPropPageDownloadWatchExt::StopTimer(uint32_t id) {
    if (window_ != nullptr) {
        window_->KillTimer(id);
    }
}

void CPropPageDownloadWatchExt::OnDownload() {
    animationCounter_ = 1;
    linkState_ = ConnectionState::Connecting;
    animationText_ = Resources::String(StringId::kConnectingStep);
    ShowStatus(animationText_);
    StartTimer(kTimerAnimation, kAnimationMs);
    downloadButton_->setEnabled(false);
    StopSignIn();
    // Every sign-in has a call control of its own, also after one that ended as it should. The
    // earlier sign-in's target goes first, as when the page goes: a link still sending to it is
    // let go before its call control waits for the link's thread.
    inbox_.reset();
    control_.reset();
    MakeCallControl();
    if (control_ == nullptr || config_ == nullptr) {
        return;
    }
    // The worker takes the settings as they are now; nothing it reads can change under it.
    const HudConfig& hud = config_->GetHudConfig();
    ConnectionSettings settings;
    settings.host = hud.serverAddress;
    settings.port = static_cast<uint16_t>(hud.serverPort);
    settings.requestTimeout = hud.requestTimeout;
    settings.user = hud.username;
    settings.password = hud.password;
    settings.secure = hud.secureConnection != 0;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    signInStop_ = stop;
    const TargetHandle page = inbox_->Handle();
    signIns_.Start(control_, [control = control_, stop, page, settings]() {
        control->SetSecureConnection(settings.secure);
        const bool signedIn = control->Login(settings.host, settings.port, settings.requestTimeout,
                                             settings.user, settings.password);
        // A page that stopped the sign-in or has gone takes no link: it is ended here.
        if (signedIn && (stop->load() || !page.Post(WM_CC_CONNECTED))) {
            control->Disconnect();
        }
    });
}

void CPropPageDownloadWatchExt::OnConnected() {
    if (linkState_ != ConnectionState::Connecting) {
        // Cancelled while the worker was reporting the sign-in: the link is no longer wanted.
        if (control_ != nullptr) {
            control_->Disconnect();
        }
        return;
    }
    signInStop_.reset();
    linkState_ = ConnectionState::Connected;
    retrieval_ = kRetrievalWaiting;
    StartTimer(kTimerListTimeout, kListTimeoutMs);
    StartTimer(kTimerAnimation, kAnimationMs);
    animationText_ = Resources::String(StringId::kRetrievingListStep);
    animationCounter_ = 1;
    ShowStatus(animationText_);
    subscription_ = control_ != nullptr ? control_->SubscribeExtList() : 0;
}

void CPropPageDownloadWatchExt::OnTimer(uint32_t id) {
    if (id == kTimerListTimeout) {
        StopTimer(kTimerListTimeout);
        if (retrieval_ != kRetrievalReceived) {
            retrieval_ = kRetrievalNone;
            // The dots would go on for a list that is no longer awaited.
            StopTimer(kTimerAnimation);
            ShowStatus(Resources::String(StringId::kNoExtensionsListError));
            if (control_ != nullptr) {
                control_->Disconnect();
            }
        }
    } else if (id == kTimerAnimation) {
        ShowAnimation();
    }
}

void CPropPageDownloadWatchExt::ShowAnimation() {
    if (animationCounter_ >= 1 && animationCounter_ <= 3) {
        ShowStatus(animationText_ + QString(animationCounter_, QLatin1Char('.')));
        ++animationCounter_;
    } else {
        ShowStatus(animationText_);
        animationCounter_ = 1;
    }
}

void CPropPageDownloadWatchExt::OnSubscribed(Message& message) {
    const auto* header = message.header.Get<CallEventHeader>();
    const auto* result = message.payload.Get<IntPairEvent>();
    if (header == nullptr || result == nullptr) {
        return;
    }
    const bool accepted = result->first != 0;
    const uint64_t id = header->id;
    message.header.Reset();
    message.payload.Reset();
    if (accepted || id != subscription_) {
        return;
    }
    subscription_ = 0;
    StopTimer(kTimerListTimeout);
    StopTimer(kTimerAnimation);
    ShowStatus(Resources::String(StringId::kSubscriptionFailedError));
    linkState_ = ConnectionState::Disconnecting;
    if (control_ != nullptr) {
        control_->Disconnect();
    }
    linkState_ = ConnectionState::Disconnected;
}

void CPropPageDownloadWatchExt::OnExtList(Message& message) {
    const auto* header = message.header.Get<CallEventHeader>();
    std::unique_ptr<ExtListEvent> event = message.payload.Take<ExtListEvent>();
    if (header == nullptr || header->id != subscription_ || subscription_ == 0) {
        return;
    }
    if (retrieval_ != kRetrievalReceived) {
        retrieval_ = kRetrievalReceived;
        StopTimer(kTimerListTimeout);
        StopTimer(kTimerAnimation);
    }
    if (config_ == nullptr || event == nullptr) {
        return;
    }
    const std::string own = config_->GetHudConfig().username;
    rows_.Clear();
    list_->ResetSortState();
    for (const ExtListEntry& entry : event->entries) {
        if (linkState_ == ConnectionState::Disconnecting) {
            break;
        }
        if (!SetupRules::IsOfferedForWatching(entry, own)) {
            continue;
        }
        std::string name;
        if (!DecodeHtmlEntities(entry.display, name)) {
            name = entry.display;
        }
        rows_.Add({entry.ext, name, SetupRules::ExtensionTypeText(entry.type)});
    }
    message.header.Reset();
    event.reset();
    downloaded_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->Rebuild();
    // The checks first: with no rows they would put the download prompt over the outcome.
    MarkWatched();
    if (list_->RowCount() == 0) {
        ShowStatus(Resources::String(StringId::kExtensionsListEmptyError));
    } else {
        ShowAvailableCount();
    }
    if (control_ != nullptr) {
        control_->Unsubscribe(subscription_);
    }
    subscription_ = 0;
    linkState_ = ConnectionState::Disconnecting;
    if (control_ != nullptr) {
        control_->Disconnect();
    }
    QApplication::restoreOverrideCursor();
}

void CPropPageDownloadWatchExt::OnDisconnected(int32_t cause) {
    if (linkState_ == ConnectionState::Connecting) {
        StopTimer(kTimerAnimation);
        ShowStatus(QString::fromUtf8(DisconnectCauseText(cause)));
    }
    if (retrieval_ == kRetrievalWaiting) {
        StopTimer(kTimerListTimeout);
        StopTimer(kTimerAnimation);
        ShowStatus(Resources::String(StringId::kDisconnected));
    }
    linkState_ = ConnectionState::Disconnected;
    retrieval_ = kRetrievalNone;
    subscription_ = 0;
    downloadButton_->setEnabled(true);
}

void CPropPageDownloadWatchExt::OnItemChanged(int row) {
    if (!clicked_) {
        return;
    }
    clicked_ = false;
    // A box of the selection carries the other selected rows along; a box outside it is the
    // operator's choice of that row alone.
    const bool checked = list_->GetCheck(row);
    const std::vector<int> selected = list_->SelectedRows();
    if (std::find(selected.begin(), selected.end(), row) != selected.end()) {
        for (int other : selected) {
            if (list_->GetCheck(other) != checked) {
                list_->SetCheck(other, checked);
            }
        }
    }
    ShowAvailableCount();
    // The choice is the operator's: a wizard asks before Cancel drops it.
    SetModified(true);
}

int64_t CPropPageDownloadWatchExt::HandleMessage(Message& message) {
    switch (message.code) {
        case WM_CC_DISCONNECTED:
            OnDisconnected(static_cast<int32_t>(message.wParam));
            break;
        case WM_CC_CONNECTED:
            OnConnected();
            break;
        case WM_CC_SUBSCRIBED:
            OnSubscribed(message);
            return 1;
        case WM_CC_EXT_LIST:
            OnExtList(message);
            break;
        case WM_TIMER:
            OnTimer(static_cast<uint32_t>(message.wParam));
            break;
        default:
            // Anything else of the page's link is freed with the message.
            break;
    }
    return 0;
}

void CPropPageDownloadWatchExt::OnCancel() {
    if (retrieval_ == kRetrievalWaiting) {
        StopTimer(kTimerListTimeout);
    }
    StopTimer(kTimerAnimation);
    if (linkState_ != ConnectionState::Disconnected) {
        ShowStatus(Resources::String(StringId::kDisconnectingStep));
        const bool signingIn = linkState_ == ConnectionState::Connecting;
        linkState_ = ConnectionState::Disconnecting;
        if (signingIn) {
            // The worker is still in the sign-in, which waits on the exchange: the window does
            // not wait with it. The cancel ends the sign-in's waits and its link at once; the
            // end of the link still comes here.
            StopSignIn();
        } else if (control_ != nullptr) {
            control_->Disconnect();
        }
        linkState_ = ConnectionState::Disconnected;
    }
    CPropertyPage::OnCancel();
}

bool CPropPageDownloadWatchExt::OnKillActive() {
    if (config_ != nullptr) {
        HudConfig& hud = config_->GetHudConfig();
        if (downloaded_) {
            hud.ClearWatchExtensions();
            SetupRules::AddOwnExtension(hud, false);
            for (int row = 0; row < list_->RowCount(); ++row) {
                if (!list_->GetCheck(row)) {
                    continue;
                }
                WatchExtension watched;
                watched.extension = list_->ItemText(row, 0).toStdString();
                watched.name = list_->ItemText(row, 1).toStdString();
                watched.type =
                    SetupRules::ExtensionTypeFromText(list_->ItemText(row, 2).toStdString());
                hud.watchExtensions.push_back(watched);
            }
            hud.watchListChanged = 1;
        } else if (hud.FindWatchExtension(hud.username) == nullptr) {
            // Without a download the watched list stays; only the own phone joins it when the
            // operator's extension is new.
            SetupRules::AddOwnExtension(hud, true);
            hud.watchListChanged = 1;
        }
    }
    return CPropertyPage::OnKillActive();
}
