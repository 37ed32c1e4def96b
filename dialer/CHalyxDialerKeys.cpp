// The phone pane's keys: the buttons' keys, Tab round the pane, the slots' and the hold key that
// work anywhere in the main window, Enter, Esc and the keys that open a number, and where the
// keyboard goes when it comes into the pane.
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <string>
#include <vector>

#include "controls/CHalyxButton.h"
#include "controls/CHalyxCustomEdit.h"
#include "desktop/SpokenNotice.h"
#include "dialer/CAddressTextBox.h"
#include "dialer/CHalyxDialer.h"
#include "keys/ConsoleKeys.h"
#include "paneids/FrameIds.h"

namespace {

// The order in which Tab goes round the buttons: the call and hang-up buttons beside the number,
// then the bottom row from left to right, the dial pad, and the connection button last.
constexpr int kTabOrder[] = {
    DialerId::kCall, DialerId::kHangUp, DialerId::kTransfer, DialerId::kVoiceMailTransfer,
    DialerId::kPark, DialerId::kDnd,    DialerId::kDialPad,  DialerId::kConnection};

}  // namespace

QKeySequence CHalyxDialer::ButtonKey(int id) {
    // Function keys: they never type into a text box, and F6 stays the desktop's key for moving
    // between panes.
    struct ButtonKeyRow {
        int id;
        ConsoleKey key;
    };
    static constexpr ButtonKeyRow kKeys[] = {
        {DialerId::kCall, ConsoleKey::kCall},
        {DialerId::kHangUp, ConsoleKey::kHangUp},
        {DialerId::kTransfer, ConsoleKey::kTransfer},
        {DialerId::kPark, ConsoleKey::kPark},
        {DialerId::kVoiceMailTransfer, ConsoleKey::kVoiceMailTransfer},
        {DialerId::kDnd, ConsoleKey::kDoNotDisturb},
        {DialerId::kDialPad, ConsoleKey::kDialPad},
    };
    for (const ButtonKeyRow& row : kKeys) {
        if (row.id == id) {
            return KeyOf(row.key);
        }
    }
    return {};
}

void CHalyxDialer::MakeKeys() {
    QWidget* previous = address_->Inner();
    for (int id : kTabOrder) {
        setTabOrder(previous, buttons_[id]);
        previous = buttons_[id];
    }
    // The slots' keys do what a click on the slot does: Ctrl+1 to Ctrl+6 show the call of that
    // slot in the pane (switching between the calls), Ctrl+7 the voice mail. They work wherever
    // the keyboard is in the main window while the pane shows.
    const QList<QKeySequence> slotKeys = KeysOf(ConsoleKey::kCallSlot);
    for (int slot = 0; slot < slotKeys.size() && slot < DialerCore::kVoiceMailSlot; ++slot) {
        auto* key = new QShortcut(slotKeys[slot], this);
        key->setContext(Qt::WindowShortcut);
        connect(key, &QShortcut::activated, this, [this, slot] { OnSlotKey(slot); });
    }
    auto* voiceMailKey = new QShortcut(this);
    voiceMailKey->setKeys(KeysOf(ConsoleKey::kVoiceMailSlot));
    voiceMailKey->setContext(Qt::WindowShortcut);
    connect(voiceMailKey, &QShortcut::activated, this,
            [this] { OnSlotKey(DialerCore::kVoiceMailSlot); });
    // The hold key acts on the call the pane shows: holds it, or takes it back when held.
    auto* holdKey = new QShortcut(this);
    holdKey->setKeys(KeysOf(ConsoleKey::kHold));
    holdKey->setContext(Qt::WindowShortcut);
    connect(holdKey, &QShortcut::activated, this, [this] {
        if (isVisible()) {
            // A key that cannot act says why: the operator does not see the greyed state.
            const std::string why = core_.OnHoldKey();
            if (!why.empty()) {
                SpokenNotice::Announce(this, QString::fromStdString(why));
            }
        }
    });
}

void CHalyxDialer::OnSlotKey(int32_t slot) {
    if (!isVisible()) {
        return;
    }
    Show(core_.OnSlotClick(slot));
    if (slot == DialerCore::kVoiceMailSlot || core_.GetActiveGuiID() != slot) {
        return;
    }
    // The operator hears which line she is on, with its call, even when the key changed nothing;
    // and the other calls that stay connected. The labels' change is said within it.
    std::vector<QString> words{QString::fromStdString(core_.LineText(slot))};
    const std::vector<QString> shown = SpokenLines(core_.Controls());
    if (core_.Slot(slot).free == 0) {
        words.insert(words.end(), shown.begin(), shown.end());
    }
    for (const std::string& other : core_.OtherConnectedLines(slot)) {
        words.push_back(QString::fromStdString(other));
    }
    spoken_ = Sentences(shown);
    spokenOnce_ = true;
    pending_.reset();
    SpokenNotice::Announce(this, Sentences(words));
}

QList<QWidget*> CHalyxDialer::TabStops() const {
    QList<QWidget*> stops;
    if (address_ != nullptr && address_->isVisible() && address_->Inner() != nullptr) {
        stops.append(address_->Inner());
    }
    for (int id : kTabOrder) {
        auto found = buttons_.find(id);
        if (found != buttons_.end() && found->second->isVisible() &&
            found->second->focusPolicy() != Qt::NoFocus) {
            stops.append(found->second);
        }
    }
    return stops;
}

bool CHalyxDialer::focusNextPrevChild(bool next) {
    // Tab comes round inside the pane: the digits typed after it belong to the phone, not to a
    // message in the next pane. F6 and Ctrl+Tab move between panes.
    const QList<QWidget*> stops = TabStops();
    if (stops.isEmpty()) {
        return CConsoleWndBase::focusNextPrevChild(next);
    }
    const auto at = stops.indexOf(QApplication::focusWidget());
    const qsizetype count = stops.size();
    qsizetype to = 0;
    if (at < 0) {
        to = next ? 0 : count - 1;
    } else {
        to = (at + (next ? 1 : count - 1)) % count;
    }
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CHalyxDialer::TakeFocus() {
    // The keyboard comes in from another pane: the pane's lines are heard once with its name,
    // from here, in every language (a reader reads a group's loose lines only from three words).
    const bool entering = FocusElsewhere() || QApplication::focusWidget() == nullptr;
    if (address_ != nullptr && address_->isVisible()) {
        FocusAddress();
    } else {
        setFocus(Qt::OtherFocusReason);
    }
    if (entering && created_) {
        const QString lines = Sentences(SpokenLines(core_.Controls()));
        if (!lines.isEmpty()) {
            SpokenNotice::Announce(this, lines);
        }
    }
}

bool CHalyxDialer::HandleKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Show(core_.OnEnterKey());
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (IsDragging()) {
            return false;
        }
        core_.ProcessCallCancel();
        return true;
    }
    // "*" and "#" start service codes; on the main keyboard they are shifted digits, which open
    // input as the digits do.
    const bool serviceKey = (key == Qt::Key_Asterisk || key == Qt::Key_NumberSign) &&
                            !event->modifiers().testFlag(Qt::KeypadModifier);
    const bool typed = (key >= Qt::Key_0 && key <= Qt::Key_9) ||
                       (key >= Qt::Key_A && key <= Qt::Key_Z) || serviceKey;
    if (!typed || AddressHasFocus()) {
        return false;
    }
    const QString text = event->text();
    const char character = text.isEmpty() ? static_cast<char>(key) : text.at(0).toLatin1();
    if (!core_.OnInputKey(character)) {
        return false;
    }
    // The box is shown and focused now: the key reaches it as typed.
    QApplication::sendEvent(address_->Inner(), event);
    return true;
}

bool CHalyxDialer::eventFilter(QObject* watched, QEvent* event) {
    if (address_ != nullptr && watched == address_->Inner() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            return HandleKey(static_cast<QKeyEvent*>(event));
        }
    }
    return CConsoleWndBase::eventFilter(watched, event);
}

void CHalyxDialer::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event)) {
        CConsoleWndBase::keyPressEvent(event);
    }
}
