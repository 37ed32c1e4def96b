#pragma once

#include <cstdint>

// The MAPI property tags the Outlook import reads (type 0x001E is 8-bit text, 0x0102 binary,
// 0x0003 a 32-bit integer).
inline constexpr uint32_t PR_MESSAGE_CLASS = 0x001A001E;
inline constexpr uint32_t PR_SUBJECT = 0x0037001E;
inline constexpr uint32_t PR_MESSAGE_FLAGS = 0x0E070003;
inline constexpr uint32_t PR_ENTRYID = 0x0FFF0102;
inline constexpr uint32_t PR_DISPLAY_NAME = 0x3001001E;
inline constexpr uint32_t PR_IPM_SUBTREE_ENTRYID = 0x35E00102;
inline constexpr uint32_t PR_ATTACH_DATA_BIN = 0x37010102;
inline constexpr uint32_t PR_GIVEN_NAME = 0x3A06001E;
inline constexpr uint32_t PR_BUSINESS_TELEPHONE_NUMBER = 0x3A08001E;
inline constexpr uint32_t PR_HOME_TELEPHONE_NUMBER = 0x3A09001E;
inline constexpr uint32_t PR_SURNAME = 0x3A11001E;
inline constexpr uint32_t PR_BUSINESS2_TELEPHONE_NUMBER = 0x3A1B001E;
inline constexpr uint32_t PR_MOBILE_TELEPHONE_NUMBER = 0x3A1C001E;
inline constexpr uint32_t PR_CAR_TELEPHONE_NUMBER = 0x3A1E001E;
inline constexpr uint32_t PR_OTHER_TELEPHONE_NUMBER = 0x3A1F001E;
inline constexpr uint32_t PR_HOME2_TELEPHONE_NUMBER = 0x3A2F001E;
inline constexpr uint32_t PR_MIDDLE_NAME = 0x3A44001E;

// The open flags the import passes for the default message store; the kit hands them on as
// they are.
inline constexpr uint32_t kMapiDefaultStoreFlags = 513;

// Reported when no MAPI log-on object exists on this platform at all.
inline constexpr uint32_t MAPI_E_NOT_INITIALIZED = 0x80040605;
