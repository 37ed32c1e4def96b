#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "platform/StringId.h"

struct CodeTextEvent;
struct IntPairEvent;
struct MessageRecord;
class CHistoryManager;
class WatchDirectory;

// What becomes of the messages the messenger pane sent: the requests the exchange has not taken
// yet, its delivery reports, a message it never took or refused (kept as not delivered, the
// operator told why and its text offered again), and what a reader hears once a message went.
// GUI thread.
class MessengerDelivery {
public:
    // What the deliveries change in the pane around them.
    class Pane {
    public:
        virtual ~Pane() = default;
        // The lists show the stored records again (a status changed).
        virtual void RefillShownLists() = 0;
        // Why a message did not go, beside the boxes; a new notice is spoken.
        virtual void SetNotice(const QString& text) = 0;
        virtual QString AddressText() const = 0;
        virtual QString MessageText() const = 0;
        // Puts a refused text back into the message box.
        virtual void OfferText(const QString& text) = 0;
        // A reader hears the text where the focus is not.
        virtual void Announce(const QString& text) = 0;
    };

    // The watch list and the exchange's list as they are now (none without settings).
    using Directory = std::function<const WatchDirectory*()>;

    // history may be null: nothing is then marked or told. directory names the exchange's own
    // extensions that a message went to by number.
    MessengerDelivery(Pane& pane, CHistoryManager* history, Directory directory);

    // Reports are followed only once the pane's controls exist.
    void SetReady() { ready_ = true; }
    // The exchange has the request of a message sent on the current link still to take.
    void Sent(uint64_t requestId) { untaken_.insert(requestId); }

    void OnImResponse(const uint64_t* messageId, const IntPairEvent& result);
    void OnImTaken(uint64_t requestId);
    void OnImNotSent(uint64_t requestId, const CodeTextEvent& failure);
    // Whatever the exchange had not taken when the link ended never went.
    void OnDisconnected();

    // The party a message went to as the console says a party: its name and its number.
    QString RecipientText(const MessageRecord& record) const;

private:
    // A reader hears that the exchange took the message of that request.
    void TellSent(uint64_t requestId);
    // Marks the sent message of the request as not delivered (the error code kept), refills the
    // lists; false when no sent message has that request.
    bool MarkNotDelivered(uint64_t requestId, int errorCode);
    // Tells the operator (the notice's text: %1 the recipient, then %2 the error code when one is
    // given) and puts the text of a refused message back into an empty message box.
    void OfferRefusedText(uint64_t requestId, StringId noticeId, std::optional<int> errorCode);
    // The sent message of the request; none when the history has no such message.
    const MessageRecord* FindSent(uint64_t requestId) const;

    Pane& pane_;
    CHistoryManager* history_;
    Directory directory_;
    bool ready_ = false;
    // The requests of the messages sent on the current link that the exchange has not taken yet:
    // the end of the link leaves them not sent.
    std::set<uint64_t> untaken_;
};
