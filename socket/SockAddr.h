#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include "socket/QvsockExport.h"

// One IPv4 endpoint. Port and address are held in network byte order; constructors and
// assignments that take a port take it in host order, those that take a numeric address take it
// in network order unless told otherwise.
//
// The dotted text lives in the object and is rewritten by DottedDecimal, even on a const object,
// so one object must not be read from two threads at once.
class QVSOCK_EXPORT SockAddr {
public:
    static constexpr int kDottedSize = 24;

    SockAddr();
    SockAddr(const sockaddr& address);
    SockAddr(const sockaddr_in& address);
    // address, port in host order, whether address is already in network order.
    SockAddr(unsigned int address, unsigned short port, bool networkOrder);
    SockAddr(unsigned long address, unsigned short port, bool networkOrder);
    // Dotted text (text that is no address gives all ones, as inet_addr does) and a port in host
    // order, or a port as decimal text (empty: 0).
    SockAddr(const char* dotted, unsigned short port);
    SockAddr(const char* dotted, const char* port);

    SockAddr(const SockAddr& other) = default;
    SockAddr& operator=(const SockAddr& other) = default;
    // These replace the endpoint only; the dotted text keeps what it held.
    SockAddr& operator=(const sockaddr& address);
    SockAddr& operator=(const sockaddr_in& address);
    SockAddr& operator=(unsigned short port);
    SockAddr& operator=(unsigned int address);
    SockAddr& operator=(unsigned long address);

    // Family, port and address are compared; the padding is not.
    bool operator==(const sockaddr_in& address) const;
    bool operator!=(const sockaddr_in& address) const;

    operator sockaddr() const;
    // The stored endpoint itself, so a system call can fill it in.
    operator sockaddr*();
    operator sockaddr_in*();

    const char* DottedDecimal() const;
    unsigned long IPAddrNetOrder() const;
    unsigned long IPAddrHostOrder() const;
    unsigned short PortHostOrder() const;
    // Port and address both 0; the family is not looked at.
    bool IsEmpty() const;

private:
    sockaddr_in mAddr;
    mutable char mDotted[kDottedSize];
};

// True for the private ranges of RFC 1918 (10/8, 172.16/12, 192.168/16); address in network
// order.
QVSOCK_EXPORT bool IsIpPrivate_Rfc1918(unsigned long address);
