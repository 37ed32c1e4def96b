/*
 * Gives the four history lists their screen-reader interfaces. The base class maps accessible rows
 * onto the list's rows through their ids, rectangles and selection. Each subclass names a row by
 * joining the texts of the record the list keeps at the same index, and describes it from the
 * pop-up's info lines. MakeHistoryListAccessible picks the subclass by the widget's class name,
 * and the text override describes an empty list by the subclass's EmptyText.
 */
#include "lists/HistoryListAccessible.h"

#include <QStringList>

#include "controls/FormatDuration.h"
#include "history/CHistoryManager.h"
#include "history/CallHistoryEntry.h"
#include "lists/CCallHistoryList.h"
#include "lists/CFilteredMsgHistoryList.h"
#include "lists/CHalyxHistoryList.h"
#include "lists/CMessageHistoryList.h"
#include "lists/CVoiceMailList.h"
#include "lists/CallHistoryRows.h"
#include "popups/HistoryTexts.h"
#include "resources/Resources.h"

namespace {

// The cells of a row as one name, empty cells left out.
QString HistoryRowName(std::initializer_list<QString> cells) {
    // Empty cells are skipped so no doubled separator is read: {"Missed", "", "10:02"} gives
    // "Missed, 10:02".
    QStringList shown;
    for (const QString& cell : cells) {
        if (!cell.isEmpty()) {
            shown.append(cell);
        }
    }
    return shown.join(QStringLiteral(", "));
}

QString SpokenLine(const std::string& received) {
    // Line breaks become blanks so a multi-line text is read as one line; each character is
    // replaced on its own, so "a\r\nb" becomes "a  b" with two blanks.
    QString spoken = SpokenText(received).Text();
    return spoken.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// What the type picture of a call says, in the operator's language.
QString CallTypeWord(int callType) {
    // Any icon key other than outgoing or incoming is read as missed.
    switch (CallTypeIconKey(callType)) {
        case kIconOutgoing:
            return Resources::String(StringId::kOutgoing);
        case kIconIncoming:
            return Resources::String(StringId::kIncoming);
        default:
            return Resources::String(StringId::kMissed);
    }
}

// What the direction picture of a message says.
QString DirectionWord(int direction) {
    // Any nonzero direction is read as sent, zero as received.
    return Resources::String(direction != 0 ? StringId::kSentMessage : StringId::kReceivedMessage);
}

class CallHistoryAccessible final : public HistoryListAccessible {
public:
    explicit CallHistoryAccessible(CCallHistoryList* list)
        : HistoryListAccessible(list), calls_(*list) {}

    QString RowName(int row) const override {
        const CallHistoryRecord* record = Record(row);
        // A row beyond the entries gives an empty name instead of reading past the end.
        if (record == nullptr) {
            return {};
        }
        // The cells in the order the row draws them: type word, party, start time, duration.
        return HistoryRowName({CallTypeWord(record->callType),
                               SpokenText(PartyText(CallRowParty(*record))).Text(),
                               QString::fromStdString(calls_.RowTime(record->startTime)),
                               QString::fromStdString(FormatDuration(record->duration))});
    }
    QString RowDescription(int row) const override {
        const CallHistoryRecord* record = Record(row);
        return record != nullptr ? SpokenInfoLines(CallHistoryInfoLines(*record)) : QString();
    }

protected:
    QString EmptyText() const override {
        // The text follows the list's current call filter; a filter not listed here is read as no
        // calls at all.
        switch (calls_.CallFilter()) {
            case CHistoryManager::kCallTypes4And5:
                return Resources::String(StringId::kNoIncomingCalls);
            case CHistoryManager::kCallTypes1And2:
                return Resources::String(StringId::kNoOutgoingCalls);
            case CHistoryManager::kCallType3:
                return Resources::String(StringId::kNoMissedCalls);
            default:
                return Resources::String(StringId::kNoCalls);
        }
    }

private:
    // The list keeps its entries beside its rows, in the same order.
    const CallHistoryRecord* Record(int row) const {
        const auto& entries = calls_.Entries();
        // Checked against the entries themselves, so any index outside them gives null.
        return row >= 0 && static_cast<size_t>(row) < entries.size() ? &entries[row]->record
                                                                     : nullptr;
    }

    const CCallHistoryList& calls_;
};

class MessageListAccessible : public HistoryListAccessible {
public:
    explicit MessageListAccessible(CMessageHistoryList* list)
        : HistoryListAccessible(list), messages_(*list) {}

    QString RowName(int row) const override {
        const MessageRecord* record = Record(row);
        if (record == nullptr) {
            return {};
        }
        const std::string& body = record->body;
        // Only the body's first line is named; find_first_of gives npos for a one-line body, and
        // substr then takes the body whole.
        return HistoryRowName({DirectionWord(record->direction),
                               SpokenText(PartyText(CMessageHistoryList::Partner(*record))).Text(),
                               SpokenLine(body.substr(0, body.find_first_of("\r\n"))),
                               QString::fromStdString(messages_.RowTime(record->time))});
    }
    QString RowDescription(int row) const override {
        const MessageRecord* record = Record(row);
        return record != nullptr ? SpokenInfoLines(MessageHistoryInfoLines(*record)) : QString();
    }

protected:
    QString EmptyText() const override { return Resources::String(StringId::kNoMessages); }
    // The list keeps its message rows beside its rows, in the same order.
    const MessageRecord* Record(int row) const {
        const auto& rows = messages_.MessageRows();
        return row >= 0 && static_cast<size_t>(row) < rows.size() ? &rows[row].record : nullptr;
    }

    const CMessageHistoryList& messages_;
};

// The one-party list shows the whole message (as far as its lines go) and no partner.
class PartyMessagesAccessible final : public MessageListAccessible {
public:
    using MessageListAccessible::MessageListAccessible;

    QString RowName(int row) const override {
        const MessageRecord* record = Record(row);
        if (record == nullptr) {
            return {};
        }
        // No partner cell: the whole body, its breaks read as blanks, sits between the direction
        // and the time.
        return HistoryRowName({DirectionWord(record->direction), SpokenLine(record->body),
                               QString::fromStdString(messages_.RowTime(record->time))});
    }
};

class VoiceMailListAccessible final : public HistoryListAccessible {
public:
    explicit VoiceMailListAccessible(CVoiceMailList* list)
        : HistoryListAccessible(list), mail_(*list) {}

    QString RowName(int row) const override {
        const VoiceMessage* message = Message(row);
        if (message == nullptr) {
            return {};
        }
        // A fax row shows the fax's size where a voice row shows its duration.
        const bool fax = (message->type & VoiceMessage::kFax) != 0;
        return HistoryRowName({SpokenText(PartyText(message->caller)).Text(),
                               QString::fromStdString(mail_.RowTime(message->startTime)),
                               QString::fromStdString(fax ? FaxSizeText(message->size)
                                                          : FormatDuration(message->duration))});
    }
    QString RowDescription(int row) const override {
        const VoiceMessage* message = Message(row);
        return message != nullptr ? SpokenInfoLines(VoiceMailInfoLines(*message)) : QString();
    }

protected:
    QString EmptyText() const override { return Resources::String(StringId::kNoVoiceMail); }

private:
    // The mailbox's rows are in the list's order once it is filled; until then a row is found
    // by its message's id.
    const VoiceMessage* Message(int row) const {
        // RowKey does not check its index, so the row is checked against RowCount first.
        if (row < 0 || row >= RowCount()) {
            return nullptr;
        }
        const int64_t id = RowKey(row);
        const auto& rows = mail_.MailRows().Get();
        // The row at the same index is used when it holds the expected id; otherwise the mailbox
        // is searched by id.
        if (static_cast<size_t>(row) < rows.size() && rows[row]->message.id == id) {
            return &rows[row]->message;
        }
        const VoiceMailRow* found = mail_.MailRows().Find(id);
        return found != nullptr ? &found->message : nullptr;
    }

    const CVoiceMailList& mail_;
};

}  // namespace

QString SpokenInfoLines(const std::vector<HistoryInfoLine>& lines) {
    QString spoken;
    for (const HistoryInfoLine& line : lines) {
        const QString value = SpokenLine(line.value);
        // A line whose label is blank after trimming continues the previous sentence after a
        // comma, and an empty value adds nothing. Example: From/Ann, blank/Office, Time/10:00
        // gives "From Ann, Office. Time 10:00".
        if (TrimBlanks(line.label).empty()) {
            // The second line of a party: its address.
            if (!value.isEmpty()) {
                spoken += QStringLiteral(", ") + value;
            }
            continue;
        }
        // Every labelled line after the first starts a new sentence after a full stop.
        if (!spoken.isEmpty()) {
            spoken += QStringLiteral(". ");
        }
        spoken += QString::fromStdString(line.label) + QLatin1Char(' ') + value;
    }
    return spoken;
}

HistoryListAccessible::HistoryListAccessible(CHalyxHistoryList* list)
    : AccessibleRowList(list, QAccessible::List, QAccessible::ListItem, true) {}

QString HistoryListAccessible::text(QAccessible::Text type) const {
    const QString own = AccessibleRowList::text(type);
    // Only the Description falls back, and only when the base gives none, the interface is valid
    // and the list has no row; every other text is the base's.
    if (type == QAccessible::Description && own.isEmpty() && isValid() && RowCount() == 0) {
        return EmptyText();
    }
    return own;
}

CHalyxHistoryList& HistoryListAccessible::List() const {
    // Every interface here is built from a history list, so the downcast of the widget holds.
    return *static_cast<CHalyxHistoryList*>(ListWidget());
}

int HistoryListAccessible::RowCount() const {
    return static_cast<int>(List().Rows().size());
}

int64_t HistoryListAccessible::RowKey(int row) const {
    // Precondition: row lies within 0 to RowCount() - 1; the index is not checked here.
    return List().Rows()[static_cast<size_t>(row)].id;
}

QRect HistoryListAccessible::RowRect(int row) const {
    // The row's rectangle is in list coordinates; the list maps it to the screen.
    return List().ScreenRect(List().Rows()[static_cast<size_t>(row)].rect);
}

int HistoryListAccessible::RowAtPoint(const QPoint& point) const {
    const CHalyxHistoryList::ListRow* row = List().RowAt(point);
    // The list finds the row under the point, and its id is turned back into an index; -1 when the
    // point is on no row.
    return row != nullptr ? IndexOfKey(row->id) : -1;
}

std::optional<int64_t> HistoryListAccessible::SelectedKey() const {
    return List().Selected();
}

bool HistoryListAccessible::SelectKey(std::optional<int64_t> key) {
    // Returns whatever the list answers; an empty key is passed on unchanged.
    return List().SelectRow(key);
}

QAccessibleInterface* MakeHistoryListAccessible(const QString& className, QObject* object) {
    // Class names are matched exactly, one class per branch; any other class gets null, and Qt
    // then asks its other installed factories.
    if (className == QLatin1String("CCallHistoryList")) {
        return new CallHistoryAccessible(static_cast<CCallHistoryList*>(object));
    }
    if (className == QLatin1String("CFilteredMsgHistoryList")) {
        // The filtered list gets the one-party interface, which takes it through the message
        // list's constructor.
        return new PartyMessagesAccessible(static_cast<CFilteredMsgHistoryList*>(object));
    }
    if (className == QLatin1String("CMessageHistoryList")) {
        return new MessageListAccessible(static_cast<CMessageHistoryList*>(object));
    }
    if (className == QLatin1String("CVoiceMailList")) {
        return new VoiceMailListAccessible(static_cast<CVoiceMailList*>(object));
    }
    return nullptr;
}
