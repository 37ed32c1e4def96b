#pragma once

#include <cstdint>
#include <string>

// A call detail record of a watched extension as the call manager receives it: the record's
// fields and, when the exchange sent them, its media statistics (otherwise 0 and empty). The
// record's close reason and party types are not carried.
struct CdrEvent {
    int16_t kind = 0;  // the notification's number, cut to 16 bits
    std::string To;
    std::string From;
    std::string CallGUID;
    std::string Details;
    std::string AuthenticatedBy;
    int16_t AuthType = 0;
    uint64_t StartTime = 0;
    int32_t Duration = 0;
    int32_t CIRCaller = 0;  // 0 or 1
    std::string Forwarder;
    std::string Transferer;
    int16_t RedirectCount = 0;

    uint32_t RTP_Tx_Pack = 0;
    std::string RTP_Tx_Codec;
    uint16_t RTP_Tx_Pack_sz = 0;
    uint32_t RTP_Rx_Pack = 0;
    std::string RTP_Rx_Codec;
    uint16_t RTP_Rx_Pack_sz = 0;
    uint16_t RTP_Rx_Lost = 0;
    uint32_t RTP_Rx_Jitter = 0;
    uint32_t RTP_Rx_max_delay = 0;
    uint16_t RTP_Delay_Inc_Count = 0;
    uint16_t RTP_Delay_Dec_Count = 0;
    uint32_t Video_Tx_Pack = 0;
    std::string Video_Tx_Codec;
    uint16_t Video_Tx_Pack_sz = 0;  // no member of the record fills it
    uint32_t Video_Rx_Pack = 0;
    std::string Video_Rx_Codec;
    uint16_t Video_Rx_Lost = 0;
    uint32_t Fax_Tx_Pack = 0;
    uint32_t Fax_Tx_Duble_Pack = 0;
    uint32_t Fax_Rx_Pack = 0;
    uint16_t Fax_Rx_Lost = 0;
    uint16_t Fax_Rx_Bad = 0;
    uint32_t Fax_Rx_Duble_Pack = 0;
};
