/*
 * Lists the local IPv4 addresses found in the kernel's link, address and route tables as
 * InterfaceInfo entries, and gives traffic counters per listed address. GetLocalHostEx matches
 * each address record to its link by interface index to fill in mask, gateway, hardware address
 * text, names and up/running flags. Entries for the same address and mask under different names
 * are merged by AppendOrRename. GetIfStatisticsEx first calls GetLocalHostEx and then reads the
 * tables a second time to copy each link's counters. StringToPhysAddr turns the hardware address
 * text back into six bytes.
 */
#include "socket/InterfaceInfo.h"

#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "base/HexDigit.h"
#include "socket/BsdSocket.h"
#include "socket/Netlink.h"
#include "socket/SocketErrors.h"

using qvsock::KernelTables;
using qvsock::SetThreadSocketError;

namespace {

constexpr size_t kPhysTextLength = 17;  // six bytes as "XX-XX-XX-XX-XX-XX"

// For bytes {0x00, 0x1A, 0x2B} the loop yields "00-1A-2B"; an empty vector also counts as all
// zeros and gives an empty string.
std::string PhysicalAddressText(const std::vector<unsigned char>& bytes) {
    // Links without a hardware address (loopback, tunnels) report none or all zeros.
    if (std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; })) {
        return {};
    }
    std::string text;
    // Room for two hex digits, a dash and the NUL.
    char part[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(part, sizeof part, i + 1 < bytes.size() ? "%02X-" : "%02X", bytes[i]);
        text += part;
    }
    return text;
}

// An address already listed with the same mask under another name takes the new name and keeps
// the old one as its description; anything else is a new entry.
void AppendOrRename(std::vector<InterfaceInfo>& list, const InterfaceInfo& entry) {
    // Only a different name triggers the rename; an entry that differs in address or mask, or
    // matches an existing entry's name, is appended below.
    for (auto& known : list) {
        if (known.mAddress.IPAddrNetOrder() == entry.mAddress.IPAddrNetOrder() &&
            known.mMask == entry.mMask && known.mName != entry.mName) {
            // A description set earlier on the known entry is replaced by its old name.
            known.mDescription = known.mName;
            known.mName = entry.mName;
            return;
        }
    }
    list.push_back(entry);
}

}  // namespace

InterfaceInfo::InterfaceInfo() = default;

bool InterfaceInfo::StringToPhysAddr(char* bytes) const {
    // Only the six-byte text form is accepted: 6 pairs plus 5 dashes is 17 characters.
    if (bytes == nullptr || mPhysAddr.size() != kPhysTextLength) {
        return false;
    }
    unsigned char parsed[6];
    for (size_t i = 0; i < 6; ++i) {
        // Byte i starts at i * 3, so "00-1A-2B-3C-4D-5E" has its dashes at 2, 5, 8, 11 and 14, and
        // the last pair has no dash after it.
        const size_t at = i * 3;
        if (i < 5 && mPhysAddr[at + 2] != '-') {
            return false;
        }
        const int byte = HexByteValue(mPhysAddr[at], mPhysAddr[at + 1]);
        if (byte < 0) {
            return false;
        }
        parsed[i] = static_cast<unsigned char>(byte);
    }
    // bytes is written only once all six pairs have parsed, so a failure leaves it untouched.
    std::copy(parsed, parsed + 6, bytes);
    return true;
}

uint64_t BsdSocket::GetLocalHostEx(std::vector<InterfaceInfo>* list, std::string* hostName) {
    SetThreadSocketError(0);
    KernelTables tables;
    if (!tables.Read()) {
        Error("GetLocalHostEx", true);
        return 0;
    }
    std::vector<InterfaceInfo> scratch;
    // Without a caller list, the entries still go to a local vector, so the count and the merging
    // work the same. A caller's list is not cleared, so new entries are merged against what it
    // already holds and the count includes those entries.
    std::vector<InterfaceInfo>& out = list != nullptr ? *list : scratch;
    for (const auto& address : tables.addresses) {
        // Addresses whose interface index has no link record are skipped.
        const qvsock::LinkRecord* link = tables.Link(address.index);
        if (link == nullptr) {
            continue;
        }
        InterfaceInfo entry;
        entry.mAddress = static_cast<unsigned int>(address.address);
        entry.mMask = qvsock::PrefixToMask(address.prefixLength);
        entry.mGateway = tables.GatewayOf(link->index);
        entry.mPhysAddr = PhysicalAddressText(link->hardware);
        // The address's label is its configured name; when it differs from the link's name
        // ("eth0:1" on "eth0") the link's name is the second one.
        entry.mName = address.label.empty() ? link->name : address.label;
        if (entry.mName != link->name) {
            entry.mDescription = link->name;
        }
        entry.mEnabled = (link->flags & IFF_UP) != 0;
        entry.mConnected = entry.mEnabled && (link->flags & IFF_RUNNING) != 0;
        AppendOrRename(out, entry);
    }
    if (hostName != nullptr) {
        qvsock::StartupScope scope;
        char name[128] = {};
        // The array is zeroed and one byte is kept back, so the name ends in a NUL even if
        // gethostname fills the rest.
        if (gethostname(name, sizeof name - 1) != 0) {
            qvsock::RecordErrno();
            Error("GetLocalHostEx", true);
            return 0;
        }
        *hostName = name;
    }
    // Zero also comes back when no address matched a link, with no error raised.
    return out.size();
}

uint64_t BsdSocket::GetIfStatisticsEx(std::vector<InterfaceStatInfo>* list) {
    SetThreadSocketError(0);
    std::vector<InterfaceInfo> interfaces;
    // A result of zero, even when no address matched a link, is treated as failure here.
    if (GetLocalHostEx(&interfaces, nullptr) == 0) {
        Error("GetIfStatisticsEx", true);
        return 0;
    }
    if (list == nullptr) {
        return 0;
    }
    list->clear();
    KernelTables tables;
    if (!tables.Read()) {
        return 0;
    }
    for (const auto& address : tables.addresses) {
        const qvsock::LinkRecord* link = tables.Link(address.index);
        // The first listed entry with this address supplies the name, which may be the merged name
        // from AppendOrRename.
        const auto entry =
            std::find_if(interfaces.begin(), interfaces.end(), [&](const InterfaceInfo& info) {
                return info.mAddress.IPAddrNetOrder() == address.address;
            });
        if (link == nullptr || entry == interfaces.end()) {
            continue;
        }
        InterfaceStatInfo stats;
        stats.mName = entry->mName;
        stats.mPacketsSent = link->packetsSent;
        stats.mPacketsReceived = link->packetsReceived;
        stats.mBytesSent = link->bytesSent;
        stats.mBytesReceived = link->bytesReceived;
        list->push_back(std::move(stats));
    }
    return list->size();
}
