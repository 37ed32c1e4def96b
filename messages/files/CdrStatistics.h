#pragma once

#include <cstdint>
#include <string>

// The video part of a call's media statistics.
struct CdrVideoStatistics {
    int32_t Video_Tx_Pack = 0;
    std::string Video_Tx_Codec;
    int32_t Video_Rx_Pack = 0;
    std::string Video_Rx_Codec;
    uint16_t Video_Rx_Lost = 0;

    bool operator==(const CdrVideoStatistics&) const = default;
};

// The media statistics of a call detail record; each field is filled by the member of the same
// name (16-bit fields take the low 16 bits of the member's int).
struct CdrStatistics {
    int32_t RTP_Tx_Pack = 0;
    std::string RTP_Tx_Codec;
    uint16_t RTP_Tx_Pack_sz = 0;
    int32_t RTP_Rx_Pack = 0;
    std::string RTP_Rx_Codec;
    uint16_t RTP_Rx_Pack_sz = 0;
    uint16_t RTP_Rx_Lost = 0;
    int32_t RTP_Rx_Jitter = 0;
    int32_t RTP_Rx_max_delay = 0;
    uint16_t RTP_Delay_Inc_Count = 0;
    uint16_t RTP_Delay_Dec_Count = 0;
    CdrVideoStatistics video;
    int32_t Fax_Tx_Pack = 0;
    int32_t Fax_Tx_Duble_Pack = 0;
    int32_t Fax_Rx_Pack = 0;
    uint16_t Fax_Rx_Lost = 0;
    uint16_t Fax_Rx_Bad = 0;
    int32_t Fax_Rx_Duble_Pack = 0;

    bool operator==(const CdrStatistics&) const = default;
};
