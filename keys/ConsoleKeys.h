#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/StringId.h"

class QKeyEvent;

// What the console's keys do. Each has its row in the one table below: the handlers take their
// keys from it and the key list (F1) shows it, so what the operator reads is what the keys do.
enum class ConsoleKey {
    kKeyList,
    kNextPane,
    kPreviousPane,
    kConsoleMenu,
    kCall,
    kHangUp,
    kTransfer,
    kPark,
    kHold,
    kVoiceMailTransfer,
    kDoNotDisturb,
    kDialPad,
    kCallSlot,
    kVoiceMailSlot,
    kSendMessage,
    kLastMessage,
    kCardAction,
    kCardMenu,
    kDelete,
};

struct ConsoleKeyRow {
    ConsoleKey key;
    // The first is the one shown beside a menu entry and spoken with a button.
    QList<QKeySequence> sequences;
    // What the key does, from the string tables.
    StringId what;
};

// Every key of the console, in the order the key list shows them.
const std::vector<ConsoleKeyRow>& ConsoleKeys();
QList<QKeySequence> KeysOf(ConsoleKey key);
QKeySequence KeyOf(ConsoleKey key);
// The keys as the desktop writes them ("F6, Ctrl+Tab").
QString KeysText(ConsoleKey key);
// The pressed key is one of the key's sequences.
bool IsConsoleKey(const QKeyEvent& event, ConsoleKey key);
