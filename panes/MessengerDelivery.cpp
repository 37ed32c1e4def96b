#include "panes/MessengerDelivery.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/WriteLog.h"
#include "callcontrol/CodeTextEvent.h"
#include "callcontrol/IntPairEvent.h"
#include "controls/ShownText.h"
#include "history/CHistoryManager.h"
#include "link/FailureType.h"
#include "panes/MessengerRules.h"
#include "platform/StringTable.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"

namespace {

// What the message box shows of a stored body: its own line feeds, without the blank that
// storage adds after a final line break.
QString ToBoxText(std::string body) {
    if (body.size() >= 2 && body.compare(body.size() - 2, 2, "\n ") == 0) {
        body.pop_back();
    }
    QString text = QString::fromStdString(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

}  // namespace

MessengerDelivery::MessengerDelivery(Pane& pane, CHistoryManager* history, Directory directory)
    : pane_(pane), history_(history), directory_(std::move(directory)) {}

QString MessengerDelivery::RecipientText(const MessageRecord& record) const {
    return ShownParty(PartyName(record.recipient, directory_ ? directory_() : nullptr),
                      record.recipient.userPart)
        .Text();
}

const MessageRecord* MessengerDelivery::FindSent(uint64_t requestId) const {
    const auto& messages = history_->GetMessages();
    const auto found = std::find_if(messages.begin(), messages.end(), [requestId](const auto& e) {
        return e->record.requestId == requestId && e->record.direction != 0;
    });
    return found != messages.end() ? &(*found)->record : nullptr;
}

void MessengerDelivery::OnImResponse(const uint64_t* messageId, const IntPairEvent& result) {
    if (history_ == nullptr || messageId == nullptr || !ready_) {
        return;
    }
    // A delivery report means the exchange took the message, whatever became of its request.
    const bool taken = untaken_.erase(*messageId) != 0;
    if (result.first != 0) {
        if (taken) {
            TellSent(*messageId);
        }
        if (history_->UpdateMessageStatus(*messageId, result.first, result.second) != 0) {
            // The rows hold copies of the records: the new status needs a refill.
            pane_.RefillShownLists();
        }
        return;
    }
    if (MarkNotDelivered(*messageId, result.second)) {
        OfferRefusedText(*messageId, StringId::kMessageNotDelivered, result.second);
    }
}

void MessengerDelivery::OnImTaken(uint64_t requestId) {
    if (untaken_.erase(requestId) != 0 && history_ != nullptr && ready_) {
        TellSent(requestId);
    }
}

void MessengerDelivery::OnImNotSent(uint64_t requestId, const CodeTextEvent& failure) {
    if (untaken_.erase(requestId) == 0 || history_ == nullptr || !ready_) {
        return;
    }
    // The exchange never took the message: shown and kept as not delivered, its text offered
    // again, never left looking sent.
    if (MarkNotDelivered(requestId, failure.code)) {
        WriteLog("[IM] Message request %llu not taken by the exchange: %s\n",
                 static_cast<unsigned long long>(requestId), failure.text.c_str());
        const bool linkLost =
            failure.text == FailureText(static_cast<int32_t>(FailureType::ClosedLocally)) ||
            failure.text == FailureText(static_cast<int32_t>(FailureType::ClosedRemotely));
        OfferRefusedText(requestId,
                         linkLost ? StringId::kMessageLinkEnded : StringId::kMessageNotTaken,
                         std::nullopt);
    }
}

void MessengerDelivery::OnDisconnected() {
    // However the link ended (the operator's own sign-out tells no request of its failure).
    std::set<uint64_t> lost;
    lost.swap(untaken_);
    if (history_ == nullptr || !ready_) {
        return;
    }
    for (uint64_t requestId : lost) {
        if (MarkNotDelivered(requestId, static_cast<int>(FailureType::ClosedLocally))) {
            WriteLog("[IM] Message request %llu not taken by the exchange: the link ended\n",
                     static_cast<unsigned long long>(requestId));
            OfferRefusedText(requestId, StringId::kMessageLinkEnded, std::nullopt);
        }
    }
}

bool MessengerDelivery::MarkNotDelivered(uint64_t requestId, int errorCode) {
    if (FindSent(requestId) == nullptr ||
        history_->UpdateMessageStatus(requestId, 0, errorCode) == 0) {
        return false;
    }
    // The rows hold copies of the records: the new status needs a refill.
    pane_.RefillShownLists();
    return true;
}

void MessengerDelivery::OfferRefusedText(uint64_t requestId, StringId noticeId,
                                         std::optional<int> errorCode) {
    const MessageRecord* found = FindSent(requestId);
    if (found == nullptr) {
        return;
    }
    const MessageRecord& record = *found;
    // One pass, so a party named with a "%2" keeps it.
    const QString party = RecipientText(record);
    const QString notice = Resources::String(noticeId);
    pane_.SetNotice(errorCode ? notice.arg(party, QString::number(*errorCode)) : notice.arg(party));
    // Only into an empty box and while the same party is addressed: never over a new text, and
    // never towards someone else.
    const std::string address = TrimBlanks(pane_.AddressText().toStdString());
    if (pane_.MessageText().isEmpty() &&
        (address == record.recipient.storedText || address == record.recipient.address)) {
        pane_.OfferText(ToBoxText(record.body));
    }
}

void MessengerDelivery::TellSent(uint64_t requestId) {
    if (const MessageRecord* record = FindSent(requestId)) {
        pane_.Announce(QString::fromStdString(
            strings::Load(StringId::kMessageSentTo, {RecipientText(*record).toStdString()})));
    }
}
