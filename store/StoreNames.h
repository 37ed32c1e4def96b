#pragma once

// The fixed names of the profile's databases. Every SQL text of the stores takes its table names
// from GetTableName and its setting keys and history column names from GetKeyName.

inline constexpr int kTableNameCount = 20;
inline constexpr int kKeyNameCount = 69;

// Index 0 to 19; any other index gives an empty text.
const char* GetTableName(int index);
// Index 0 to 68; any other index gives an empty text.
const char* GetKeyName(int index);

// Table indices.
enum TableIndex : int {
    kTableConsole = 0,
    kTableDialer = 1,
    kTableCalls = 2,
    kTableMessages = 3,
    kTableHistoryCfg = 4,
    kTableWatchCfg = 5,
    kTableGeneralCfg = 6,
    kTableHudCfg = 7,
    kTableBlockCfg = 8,
    kTableRoutingCfg = 9,
    kTableProgKeysCfg = 10,
    kTableSettings = 11,
    kTableAccounts = 12,
    kTableLdapCfg = 13,
    kTableSpeedDial = 14,
    kTableMsOffice = 15,
    kTableHudContacts = 16,
    kTableTellamDir = 17,
    kTableLdap = 18,
    kTableMsOutlook = 19,
};

// Key indices of the settings the stores read and write.
enum KeyIndex : int {
    kKeyQueueSipPhone = 0,
    kKeyQueueSipUser = 1,
    kKeyServerAddress = 2,
    kKeyServerPort = 3,
    kKeyRequestTimeout = 4,
    kKeyUsername = 5,
    kKeyPassword = 6,
    kKeySecureConnection = 7,
    kKeyUserBorder = 8,
    kKeyAttBorder = 9,
    kKeyParkBorder = 10,
    kKeyConfBorder = 11,
    kKeyAcdBorder = 12,
    kKeyPagingBorder = 13,
    kKeyOwnBorder = 14,
    kKeyCardType = 15,
    kKeyInitialSetup = 16,
    kKeyRouteEnable = 20,
    kKeyMainWnd = 27,
    kKeyWatchWnd = 28,
    kKeySpeedDialWnd = 29,
    kKeyDialerWnd = 36,
    kKeyCallSortOrder = 37,
    kKeyStartTime = 38,
    kKeyDuration = 39,
    kKeyCallee = 40,
    kKeyCaller = 41,
    kKeyCallType = 42,
    kKeyMsgSortOrder = 43,
    kKeyMsgTime = 44,
    kKeyMsgBody = 45,
    kKeyMsgType = 46,
    kKeyMsgSubtype = 47,
    kKeyMsgRecipient = 48,
    kKeyMsgSender = 49,
    kKeyMsgStatus = 50,
    kKeyDirection = 51,
    kKeyErrCode = 52,
    kKeyDialedNumber = 53,
    kKeyLdapServerAddress = 54,
    kKeyLdapServerPort = 55,
    kKeyLdapUsername = 56,
    kKeyLdapPassword = 57,
    kKeyLdapBase = 58,
    kKeyLdapVersion = 59,
    kKeyLdapNameFilter = 60,
    kKeyLdapNumberFilter = 61,
    kKeyLdapNameAttribute = 62,
    kKeyLdapNumberAttribute = 63,
    kKeyLdapMaxHits = 64,
    kKeyLdapSecureConnection = 65,
    kKeyUpdateServer = 66,
    // What recognises a call record or an arriving message the exchange sends again.
    kKeyCallGuid = 67,
    kKeyMsgExchangeId = 68,
};
