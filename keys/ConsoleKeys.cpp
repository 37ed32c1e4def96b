#include "keys/ConsoleKeys.h"

#include <QKeyEvent>
#include <QStringList>
#include <algorithm>

#include "controls/KeyNames.h"

const std::vector<ConsoleKeyRow>& ConsoleKeys() {
    static const std::vector<ConsoleKeyRow> kRows = {
        {ConsoleKey::kKeyList, {QKeySequence(Qt::Key_F1)}, 4701},
        {ConsoleKey::kNextPane,
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_Tab)},
         4702},
        {ConsoleKey::kPreviousPane,
         {QKeySequence(Qt::SHIFT | Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
         4703},
        {ConsoleKey::kConsoleMenu, {QKeySequence(Qt::Key_F10)}, 4704},
        {ConsoleKey::kCall, {QKeySequence(Qt::Key_F2)}, 2101},
        {ConsoleKey::kHangUp, {QKeySequence(Qt::Key_F3)}, 2102},
        {ConsoleKey::kTransfer, {QKeySequence(Qt::Key_F4)}, 2104},
        {ConsoleKey::kPark, {QKeySequence(Qt::Key_F5)}, 2103},
        {ConsoleKey::kHold, {QKeySequence(Qt::Key_F12)}, 5904},
        {ConsoleKey::kVoiceMailTransfer, {QKeySequence(Qt::Key_F7)}, 2105},
        {ConsoleKey::kDoNotDisturb, {QKeySequence(Qt::Key_F8)}, 2106},
        {ConsoleKey::kDialPad, {QKeySequence(Qt::Key_F9)}, 2107},
        {ConsoleKey::kCallSlot,
         {QKeySequence(Qt::CTRL | Qt::Key_1), QKeySequence(Qt::CTRL | Qt::Key_2),
          QKeySequence(Qt::CTRL | Qt::Key_3), QKeySequence(Qt::CTRL | Qt::Key_4),
          QKeySequence(Qt::CTRL | Qt::Key_5), QKeySequence(Qt::CTRL | Qt::Key_6)},
         4710},
        {ConsoleKey::kVoiceMailSlot, {QKeySequence(Qt::CTRL | Qt::Key_7)}, 4711},
        {ConsoleKey::kSendMessage,
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
         4705},
        {ConsoleKey::kLastMessage, {QKeySequence(Qt::CTRL | Qt::Key_M)}, 5800},
        {ConsoleKey::kCardAction,
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Space)},
         4712},
        {ConsoleKey::kCardMenu,
         {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)},
         4706},
        {ConsoleKey::kDelete, {QKeySequence(Qt::Key_Delete)}, 4707},
    };
    return kRows;
}

QList<QKeySequence> KeysOf(ConsoleKey key) {
    for (const ConsoleKeyRow& row : ConsoleKeys()) {
        if (row.key == key) {
            return row.sequences;
        }
    }
    return {};
}

QKeySequence KeyOf(ConsoleKey key) {
    const QList<QKeySequence> keys = KeysOf(key);
    return keys.isEmpty() ? QKeySequence() : keys.first();
}

QString KeysText(ConsoleKey key) {
    QStringList texts;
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
