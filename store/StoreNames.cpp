/*
 * Holds two fixed lists of names, one of tables and one of keys, and hands out a name by its
 * position in the list. Each lookup checks the index against the list's count before reading, so a
 * caller may pass any int. What comes back points to a string literal, which stays valid for the
 * whole run and needs no freeing.
 */
#include "store/StoreNames.h"

namespace {

// Callers pass positions, so GetTableName(0) gives "console" and GetTableName(19) gives
// "msoutlook". Inserting or reordering a name changes what every later index returns.
constexpr const char* kTableNames[kTableNameCount] = {
    "console",   "dialer",   "calls",       "messages",    "historycfg", "watchcfg",  "generalcfg",
    "hudcfg",    "blockcfg", "routingcfg",  "progkeyscfg", "settings",   "accounts",  "ldapcfg",
    "speeddial", "msoffice", "hudcontacts", "tellamdir",   "ldap",       "msoutlook",
};

// A name can stand at two positions, such as ServerAddress at 2 and 54 or Secure_Connection at 7
// and 65. A name alone therefore does not tell which index it came from.
constexpr const char* kKeyNames[kKeyNameCount] = {
    "QueueSipPhone",          // 0
    "QueueSipUser",           // 1
    "ServerAddress",          // 2
    "ServerPort",             // 3
    "Request_Timeout",        // 4
    "Username",               // 5
    "Password",               // 6
    "Secure_Connection",      // 7
    "UserBorder",             // 8
    "AttBorder",              // 9
    "ParkBorder",             // 10
    "ConfBorder",             // 11
    "AcdBorder",              // 12
    "PagingBorder",           // 13
    "OwnBorder",              // 14
    "CardType",               // 15
    "InitialSetup",           // 16
    "DiscardSymbols",         // 17
    "ReplacePlus",            // 18
    "EnableOutlookSettings",  // 19
    "Route_Enable",           // 20
    "Route_Count",            // 21
    "Route_Pattern",          // 22
    "Route_DiscardSymbol",    // 23
    "Route_Prefix",           // 24
    "Route_Suffix",           // 25
    "Route_Descr",            // 26
    "MainWnd",                // 27
    "WatchWnd",               // 28
    "SpeedDialWnd",           // 29
    "LDAPWnd",                // 30
    "HistoryWnd",             // 31
    "ContactsWnd",            // 32
    "VoicemailWnd",           // 33
    "MessengerWnd",           // 34
    "SmsWnd",                 // 35
    "DialerWnd",              // 36
    "call_sort_order",        // 37
    "starttime",              // 38
    "duration",               // 39
    "callee",                 // 40
    "caller",                 // 41
    "calltype",               // 42
    "msg_sort_order",         // 43
    "msg_time",               // 44
    "msg_body",               // 45
    "msg_type",               // 46
    "msg_subtype",            // 47
    "msg_recipient",          // 48
    "msg_sender",             // 49
    "msg_status",             // 50
    "direction",              // 51
    "err_code",               // 52
    "dialed_number",          // 53
    "ServerAddress",          // 54
    "ServerPort",             // 55
    "Username",               // 56
    "Password",               // 57
    "Base",                   // 58
    "Version",                // 59
    "NameFilter",             // 60
    "NumberFilter",           // 61
    "NameAttribute",          // 62
    "NumberAttribute",        // 63
    "MaxHits",                // 64
    "Secure_Connection",      // 65
    "Update_Server",          // 66
    "call_guid",              // 67
    "msg_exchange_id",        // 68
};

}  // namespace

// For example, GetTableName(-1) fails the first test and returns "" rather than reading before the
// array.
const char* GetTableName(int index) {
    return index >= 0 && index < kTableNameCount ? kTableNames[index] : "";
}

// Keeps the same bounds rule as GetTableName, checked against kKeyNameCount.
const char* GetKeyName(int index) {
    return index >= 0 && index < kKeyNameCount ? kKeyNames[index] : "";
}
