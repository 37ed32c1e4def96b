/*
 * Builds, converts and prints one IPv4 endpoint, kept as a sockaddr_in with port and address in
 * network order, and checks addresses against the RFC 1918 private ranges. Each constructor either
 * builds the endpoint with MakeInet or copies a whole sockaddr or sockaddr_in. The dotted-text
 * buffer is filled only when DottedDecimal is called.
 */
#include "socket/SockAddr.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

namespace {

sockaddr_in MakeInet(uint32_t netAddress, unsigned short hostPort) {
    sockaddr_in address;
    // Zeroing first leaves the padding zero before the three fields are set.
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(hostPort);
    address.sin_addr.s_addr = netAddress;
    return address;
}

// inet_addr semantics, including the all-ones answer for text that is no address; a missing
// text is treated as such text rather than read through.
uint32_t ParseDotted(const char* dotted) {
    return dotted != nullptr ? inet_addr(dotted) : INADDR_NONE;
}

}  // namespace

SockAddr::SockAddr() : mAddr(MakeInet(0, 0)), mDotted{} {}

SockAddr::SockAddr(const sockaddr& address) : mDotted{} {
    // The static_assert ensures that copying sizeof mAddr bytes out of a sockaddr stays inside it.
    static_assert(sizeof(sockaddr) == sizeof(sockaddr_in));
    std::memcpy(&mAddr, &address, sizeof mAddr);
}

SockAddr::SockAddr(const sockaddr_in& address) : mAddr(address), mDotted{} {}

SockAddr::SockAddr(unsigned int address, unsigned short port, bool networkOrder)
    : mAddr(MakeInet(networkOrder ? address : htonl(address), port)), mDotted{} {}

SockAddr::SockAddr(unsigned long address, unsigned short port, bool networkOrder)
    : SockAddr(static_cast<unsigned int>(address), port, networkOrder) {}

SockAddr::SockAddr(const char* dotted, unsigned short port)
    : mAddr(MakeInet(ParseDotted(dotted), port)), mDotted{} {}

// atoi gives 0 for text that is no number, and the result is cut to 16 bits, so "70000" becomes
// port 4464.
SockAddr::SockAddr(const char* dotted, const char* port)
    : SockAddr(dotted, static_cast<unsigned short>(port != nullptr ? std::atoi(port) : 0)) {}

SockAddr& SockAddr::operator=(const sockaddr& address) {
    std::memcpy(&mAddr, &address, sizeof mAddr);
    return *this;
}

SockAddr& SockAddr::operator=(const sockaddr_in& address) {
    mAddr = address;
    return *this;
}

SockAddr& SockAddr::operator=(unsigned short port) {
    mAddr.sin_port = htons(port);
    return *this;
}

SockAddr& SockAddr::operator=(unsigned int address) {
    mAddr.sin_addr.s_addr = address;
    return *this;
}

SockAddr& SockAddr::operator=(unsigned long address) {
    // The address is cut to its low 32 bits and taken as network order.
    return *this = static_cast<unsigned int>(address);
}

bool SockAddr::operator==(const sockaddr_in& address) const {
    return mAddr.sin_family == address.sin_family && mAddr.sin_port == address.sin_port &&
           mAddr.sin_addr.s_addr == address.sin_addr.s_addr;
}

bool SockAddr::operator!=(const sockaddr_in& address) const {
    return !(*this == address);
}

SockAddr::operator sockaddr() const {
    sockaddr copy;
    std::memcpy(&copy, &mAddr, sizeof copy);
    return copy;
}

SockAddr::operator sockaddr*() {
    return reinterpret_cast<sockaddr*>(&mAddr);
}

SockAddr::operator sockaddr_in*() {
    return &mAddr;
}

const char* SockAddr::DottedDecimal() const {
    // inet_ntop writes into this object's own buffer, unlike inet_ntoa's one buffer per process.
    if (inet_ntop(AF_INET, &mAddr.sin_addr, mDotted, sizeof mDotted) == nullptr) {
        // An address that inet_ntop cannot print leaves an empty string, not the previous text.
        mDotted[0] = '\0';
    }
    return mDotted;
}

unsigned long SockAddr::IPAddrNetOrder() const {
    return mAddr.sin_addr.s_addr;
}

unsigned long SockAddr::IPAddrHostOrder() const {
    return ntohl(mAddr.sin_addr.s_addr);
}

unsigned short SockAddr::PortHostOrder() const {
    return ntohs(mAddr.sin_port);
}

bool SockAddr::IsEmpty() const {
    return mAddr.sin_port == 0 && mAddr.sin_addr.s_addr == 0;
}

bool IsIpPrivate_Rfc1918(unsigned long address) {
    const uint32_t host = ntohl(static_cast<uint32_t>(address));
    const unsigned first = host >> 24;
    const unsigned second = (host >> 16) & 0xFF;
    return first == 10 || (first == 172 && second >= 16 && second <= 31) ||
           (first == 192 && second == 168);
}
