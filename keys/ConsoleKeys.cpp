/*
 * Holds the console's key table, built once on first use, and answers questions about it: a key's
 * sequences, its first sequence, its text for the key list, and whether a key event is one of its
 * sequences. KeysOf scans the rows in table order, and the other three functions build on it, so
 * the table alone decides what each of them returns. A key without a row gets an empty list, an
 * empty sequence, empty text, and never matches an event.
 */
#include "keys/ConsoleKeys.h"

#include <QKeyEvent>
#include <QStringList>
#include <algorithm>

#include "controls/KeyNames.h"

const std::vector<ConsoleKeyRow>& ConsoleKeys() {
    // A function-local static is built once, on the first call, and lives until exit, so the
    // reference handed out stays valid. The row order here is the order the key list shows.
    static const std::vector<ConsoleKeyRow> kRows = {
        {ConsoleKey::kKeyList, {QKeySequence(Qt::Key_F1)}, StringId::kKeyList},
        {ConsoleKey::kNextPane,
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)},
         StringId::kKeyNextPane},
        {ConsoleKey::kPreviousPane,
         {QKeySequence(Qt::SHIFT | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
         StringId::kKeyPreviousPane},
        {ConsoleKey::kConsoleMenu, {QKeySequence(Qt::Key_F10)}, StringId::kKeyConsoleMenu},
        {ConsoleKey::kCall, {QKeySequence(Qt::Key_F2)}, StringId::kCall},
        {ConsoleKey::kHangUp, {QKeySequence(Qt::Key_F3)}, StringId::kHangUp},
        {ConsoleKey::kTransfer, {QKeySequence(Qt::Key_F4)}, StringId::kTransferCall},
        {ConsoleKey::kPark, {QKeySequence(Qt::Key_F5)}, StringId::kParkCall},
        {ConsoleKey::kHold, {QKeySequence(Qt::Key_F12)}, StringId::kKeyHold},
        {ConsoleKey::kVoiceMailTransfer,
         {QKeySequence(Qt::Key_F7)},
         StringId::kTransferToVoiceMail},
        {ConsoleKey::kDoNotDisturb, {QKeySequence(Qt::Key_F8)}, StringId::kDoNotDisturb},
        {ConsoleKey::kDialPad, {QKeySequence(Qt::Key_F9)}, StringId::kDialPad},
        {ConsoleKey::kCallSlot,
         {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_2),
          QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::CTRL | Qt::Key_4),
          QKeySequence(Qt::CTRL | Qt::Key_5), QKeySequence(Qt::CTRL | Qt::Key_6)},
         StringId::kKeyCallSlot},
        {ConsoleKey::kVoiceMailSlot, {QKeySequence(Qt::CTRL | Qt::Key_7)}, StringId::kKeyVoiceMail},
        {ConsoleKey::kSendMessage,
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         StringId::kKeyMessengerSend},
        {ConsoleKey::kLastMessage, {QKeySequence(Qt::CTRL | Qt::Key_M)}, StringId::kKeyLastMessage},
        {ConsoleKey::kCardAction,
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)},
         StringId::kKeyCardDefault},
        {ConsoleKey::kCardMenu,
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)},
         StringId::kKeyCardActions},
        {ConsoleKey::kDelete, {QKeySequence(Qt::Key_Delete)}, StringId::kKeyDeleteMessage},
    };
    return kRows;
}

QList<QKeySequence> KeysOf(ConsoleKey key) {
    // A linear scan over about twenty rows; the first row with the key wins, so a second row for
    // the same key would never be read.
    for (const ConsoleKeyRow& row : ConsoleKeys()) {
        if (row.key == key) {
            return row.sequences;
        }
    }
    return {};
}

QKeySequence KeyOf(ConsoleKey key) {
    const QList<QKeySequence> keys = KeysOf(key);
    // For kNextPane this gives F6, not Ctrl+Tab.
    return keys.isEmpty() ? QKeySequence() : keys.first();
}

QString KeysText(ConsoleKey key) {
    QStringList texts;
    // Only each sequence's first combination is named, which covers every row here because each
    // sequence holds a single key. kPreviousPane's three sequences give two names.
    for (const QKeySequence& sequence : KeysOf(key)) {
        // Ctrl+Shift+Backtab is how the desktop delivers Ctrl+Shift+Tab; it is not a key of its
        // own to the operator.
        if (sequence[0].key() == Qt::Key_Backtab) {
            continue;
        }
        texts.push_back(KeyName(sequence[0]));
    }
    return texts.join(QStringLiteral(", "));
}

bool IsConsoleKey(const QKeyEvent& event, ConsoleKey key) {
    // A key of the number pad is the same key to the operator.
    const QKeySequence pressed(
        QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key())));
    const QList<QKeySequence> keys = KeysOf(key);
    return std::any_of(keys.begin(), keys.end(),
                       [&pressed](const QKeySequence& k) { return k == pressed; });
}
