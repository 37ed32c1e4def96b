#include "panes/CHalyxHistory.h"

#include <array>
#include <cstdint>

#include "controls/ShownText.h"
#include "history/CHistoryManager.h"
#include "paneids/PaneKind.h"
#include "panes/CdrCallRecord.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"
#include "start/HistoryNotices.h"

namespace {

struct ButtonSpec {
    int id;
    int view;
    int picture;
    int toggledPicture;
    const char* name;
    // The tool tip and accessible name: the calls the button lists.
    StringId tip;
};

// In the order they are made.
constexpr ButtonSpec kButtons[] = {
    {CHalyxHistory::kIdIncoming, CHistoryManager::kCallTypes4And5, 535, 602, "incomingButton",
     StringId::kIncomingCallsTip},
    {CHalyxHistory::kIdOutgoing, CHistoryManager::kCallTypes1And2, 537, 604, "outgoingButton",
     StringId::kOutgoingCallsTip},
    {CHalyxHistory::kIdMissed, CHistoryManager::kCallType3, 536, 603, "missedButton",
     StringId::kMissedCallsTip},
    {CHalyxHistory::kIdAll, CHistoryManager::kAllCallTypes, 534, 601, "allButton",
     StringId::kAllCallsTip},
};

}  // namespace

CHalyxHistory::CHalyxHistory(CHistoryManager* history, const HudConfig* own, QWidget* parent,
                             const PointerSource& pointer)
    : CHistoryListPane(3, parent), history_(history), own_(own), pointer_(pointer) {
    SetTitle(QString::fromStdString(PaneTitle(kPaneHistory)));
    SetMinSize(300, 200);
    SetSizeFollowsSite(false);
    if (history_ != nullptr) {
        history_->SetSaveFailureSink([this](const std::string& reason) {
            ShowHistorySaveFailure(this, HistorySaveFailureText(*history_, reason));
        });
        history_->SetSavedAgainSink([this] { TellHistorySavedAgain(this, *history_); });
        loadListener_ = history_->AddLoadListener([this] {
            if (created_) {
                ReloadList();
            }
        });
    }
}

CHalyxHistory::~CHalyxHistory() {
    if (history_ != nullptr) {
        history_->SetSaveFailureSink(nullptr);
        history_->SetSavedAgainSink(nullptr);
        history_->RemoveLoadListener(loadListener_);
    }
}

bool CHalyxHistory::Create(const TargetHandle& mainWindow) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        auto* button = new CHalyxButton(this);
        button->setObjectName(kButtons[i].name);
        button->setProperty("controlId", kButtons[i].id);
        if (!button->LoadImage(kButtons[i].picture)) {
            return false;
        }
        button->LoadAltImage(kButtons[i].toggledPicture);
        button->SetText(Resources::String(kButtons[i].tip));
        // Reached by Tab from the list, pressed by Space or Enter; a reader hears the filter
        // that is on as a checked button.
        button->SetTabStop(true);
        button->setCheckable(true);
        const int view = kButtons[i].view;
        connect(button, &QPushButton::clicked, this, [this, view] { OnFilter(view); });
        button->show();
        buttons_[i] = button;
    }
    buttons_[3]->SetToggled(true);
    buttons_[3]->setChecked(true);
    list_ = new CCallHistoryList(this, pointer_);
    if (!CreateScrollBar(*list_, kIdScrollBar) ||
        !list_->CreateList(this, CCallHistoryList::kControlId)) {
        return false;
    }
    // The list first, where the pane keys put the keyboard, then the filters as they show.
    QWidget* previous = list_;
    for (CHalyxButton* button : buttons_) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    list_->SetHistory(history_);
    list_->SetMainWindow(mainWindow);
    created_ = true;
    Layout();
    return true;
}

CHalyxButton* CHalyxHistory::Button(int controlId) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (kButtons[i].id == controlId) {
            return buttons_[i];
        }
    }
    return nullptr;
}

void CHalyxHistory::OnFilter(int view) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] == nullptr) {
            continue;
        }
        // A press of a checkable button flips its check before it tells: the view decides.
        buttons_[i]->setChecked(kButtons[i].view == view);
        if (buttons_[i]->IsToggled() != (kButtons[i].view == view)) {
            buttons_[i]->SetToggled(kButtons[i].view == view);
            buttons_[i]->update();
        }
    }
    if (history_ == nullptr) {
        return;
    }
    history_->SetCallFilter(view);
    ReloadList();
}

namespace {

// The text of a history view (0 incoming, 1 outgoing, 2 missed, any other all calls) among its
// four string ids, in that order.
QString ForView(int view, const std::array<StringId, 4>& ids) {
    return Resources::String(ids[view >= 0 && view < 3 ? static_cast<size_t>(view) : 3]);
}

}  // namespace

QString CHalyxHistory::ClearQuestion(int view) {
    return ForView(view, {StringId::kDeleteIncomingQuestion, StringId::kDeleteOutgoingQuestion,
                          StringId::kDeleteMissedQuestion, StringId::kDeleteAllQuestion});
}

QString CHalyxHistory::ClearedText(int view) {
    return ForView(view, {StringId::kIncomingCleared, StringId::kOutgoingCleared,
                          StringId::kMissedCleared, StringId::kAllCleared});
}

void CHalyxHistory::ClearHistory(int view) {
    if (history_ == nullptr) {
        return;
    }
    ClearCallHistory(*history_, view);
    if (list_) {
        list_->MarkForRefill();
        // Filled also while hidden: the list must not keep rows of the removed calls.
        list_->Reload();
    }
}

void CHalyxHistory::OnCdrArrived(const CdrEvent& cdr) {
    OnCdrsArrived({cdr});
}

void CHalyxHistory::OnCdrsArrived(const std::vector<CdrEvent>& cdrs) {
    if (history_ == nullptr || own_ == nullptr) {
        return;
    }
    // Stored in one write and listed once, however many came together.
    MissedCalls missed;
    if (AddCdrsToHistory(cdrs, *own_, *history_, &missed) > 0) {
        ReloadList();
    }
    if (missed.count > 0) {
        // One call is named in the title; of several, the text names the newest caller.
        // The caller as the list shows it: a notice or a reader says the number as it dials.
        const ShownString caller =
            ShownParty(ShownName(missed.newestCaller), missed.newestCaller.userPart);
        const bool one = missed.count == 1;
        NotifyDesktop(
            DesktopNotifier::Kind::MissedCall,
            one ? OwnText(StringId::kMissedCallNotice, {caller})
                : OwnText(StringId::kMissedCallsNotice, {OwnText(QString::number(missed.count))}),
            one ? ShownString() : caller);
    }
}

void CHalyxHistory::resizeEvent(QResizeEvent* event) {
    CHistoryListPane::resizeEvent(event);
    Layout();
}

void CHalyxHistory::Layout() {
    if (!created_) {
        return;
    }
    const QRect content = ContentRect();
    const int right = content.left() + content.width();
    const int bottom = content.top() + content.height();
    int x = right - 5;
    const int top = content.top() + 30;
    int listTop = 20;
    // All first, then Missed, Outgoing, Incoming to its left, 3 pixels apart.
    for (int i : {3, 2, 1, 0}) {
        CHalyxButton* button = buttons_[static_cast<size_t>(i)];
        if (button == nullptr) {
            continue;
        }
        x -= button->width() + (i == 3 ? 0 : 3);
        button->move(x, top);
        button->show();
        if (i == 3) {
            listTop = button->y() + button->height() + 10;
        }
    }
    const int height = bottom - listTop - 10;
    if (ScrollBar() != nullptr) {
        ScrollBar()->setGeometry(right - 12, listTop, 10, height);
    }
    if (list_) {
        list_->setGeometry(content.left() + 5, listTop, right - (content.left() + 5) - 12, height);
        list_->show();
    }
}
