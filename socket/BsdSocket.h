#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "socket/InterfaceInfo.h"
#include "socket/InterfaceStatInfo.h"
#include "socket/QvsockExport.h"
#include "socket/RouteInfo.h"
#include "socket/SockAddr.h"

// One IPv4 socket: TCP, UDP or any family/type/protocol, in blocking (mode 1) or non-blocking
// (mode 0) mode.
//
// Send, Receive, SendDatagram and ReceiveDatagram return the byte count, 0 when a non-blocking
// operation would block or there is no socket, -1 when the peer closed (in mode 0 also a broken
// connection), -2 on time-out (mode 1 only), -3 on any other error.
//
// Time-outs: 0 to 3600 are seconds (0 only checks readiness), 3601 to 4294967294 microseconds,
// 4294967295 (kNoTimeLimit) no limit. They apply in mode 1 only.
//
// Failures also set the process-wide error text and code (GetLastError, GetLastErrorCode): the
// operation's context, " error" and, when there is a code, " #" and the code. The state is shared
// by all threads and guarded, so reading it is safe at any time; after failures on several threads
// it holds the last one. A socket object itself belongs to one thread at a time.
//
// Every send passes MSG_NOSIGNAL: writing to a closed peer reports an error and never raises
// SIGPIPE. Callers that write to the native handle themselves must do the same.
class QVSOCK_EXPORT BsdSocket {
public:
    using Handle = uint64_t;
    static constexpr Handle kNoSocket = ~Handle{0};
    static constexpr uint32_t kNoTimeLimit = 0xFFFFFFFFu;
    static constexpr int kModeNonBlocking = 0;
    static constexpr int kModeBlocking = 1;

    // showErrors decides, for the whole process, whether new error texts are also written to the
    // standard error stream (only when it is a terminal); the last construction decides.
    explicit BsdSocket(bool showErrors = true);
    virtual ~BsdSocket();

    // A socket owns its handle: copies would close it twice.
    BsdSocket(const BsdSocket&) = delete;
    BsdSocket& operator=(const BsdSocket&) = delete;

    // Server: bind to address and listen (backlog 5). Client: when localPort (network order) is
    // not 0 bind first, to localAddress (network order) or else to the address of the interface
    // that reaches address; then connect to address.
    virtual bool CreateTCPSocket(bool server, const sockaddr_in& address, unsigned short localPort,
                                 unsigned long localAddress);
    // 1 with client holding the new connection; -1 in mode 0 when nothing is waiting; -3 on
    // failure.
    virtual int Accept(BsdSocket& client);
    virtual int Send(const char* data, int length, uint32_t timeout, int flags);
    virtual int Receive(char* buffer, int length, uint32_t timeout, int flags);
    // Sends all of data in as many Sends as it takes; stops at the first Send that sends nothing
    // or fails. Returns the bytes sent.
    virtual int Write(const char* data, int length, uint32_t timeout);
    // bindAddress may be null (unbound); port 0 is replaced by the port the system chose.
    virtual bool CreateUDPSocket(sockaddr_in* bindAddress);
    virtual void SetDatagramRoute(const sockaddr_in& address);
    // to null: the address set by SetDatagramRoute.
    virtual int SendDatagram(const char* data, int length, const sockaddr* to, uint32_t timeout,
                             int flags);
    // from may be null. A datagram longer than the buffer gives length (the buffer holds its
    // start), or -3 when peeking.
    virtual int ReceiveDatagram(char* buffer, int length, sockaddr* from, uint32_t timeout,
                                int flags);
    virtual bool CreateSocketEx(int family, int type, int protocol);
    virtual bool BindEx(sockaddr_in* address);
    virtual bool ListenEx(int backlog);
    // In mode 0 a connect still in progress (or failed) counts as success: the caller waits for
    // writability itself.
    virtual bool ConnectEx(const sockaddr_in& address);
    virtual bool Close();
    // 1 blocking, any other value non-blocking.
    virtual bool ChangeMode(int mode);
    // The remote address, asked from the system when not yet known; hostName (optional) gets the
    // peer's name, or its dotted address when it has none.
    virtual const SockAddr& GetPeerAddr(std::string* hostName = nullptr);
    virtual bool GetPeerAddr(sockaddr_in* address, std::string* hostName = nullptr);
    // The stored local address; hostName (optional) gets the local host name.
    virtual const SockAddr& GetLocalAddr(std::string* hostName = nullptr) const;
    virtual bool GetLocalAddr(sockaddr_in* address, std::string* hostName = nullptr);
    // level SOL_SOCKET may also be given as 0xFFFF with that numbering's option names for the
    // int-valued options (SO_KEEPALIVE 8, SO_REUSEADDR 4, SO_RCVBUF 0x1002 ...).
    virtual bool SetSocketOption(int level, int name, const char* value, int length);
    virtual bool GetSocketOption(int level, int name, char* buffer, int length);
    virtual int GetSocketType() const;
    virtual int GetProtocolType() const;
    // In host order.
    virtual unsigned short GetSelfPort() const;

    // Remote address equal in family, port and address.
    bool operator==(const sockaddr_in& address) const;
    bool operator!=(const sockaddr_in& address) const;
    // The local address.
    explicit operator sockaddr() const;
    // The native handle, kNoSocket when there is none (as an int: -1).
    explicit operator Handle() const;

    int GetMode() const { return mMode; }

    // A copy of the current error text ("No errors." until the first failure).
    static std::string GetLastError();
    static int GetLastErrorCode();

    // Name resolution. The address receives family AF_INET, port 0 and the host's first IPv4
    // address; on failure it is all zero.
    static bool GetHostByName(const char* name, sockaddr_in* address);
    // The host's name, or an empty text when the address has none.
    static std::string GetHostByAddr(const sockaddr_in* address);
    // Appends the local host's IPv4 addresses (up interfaces, loopback only when there is no
    // other) and returns the list's size, or 0 on failure.
    static uint64_t GetLocalHost(std::vector<SockAddr>* list, std::string* hostName);
    // The first port from max(first, 1024) to last at which a socket of type binds on address
    // (network order); 0 when none.
    static unsigned short GetFreePort(int type, unsigned short first, unsigned short last,
                                      unsigned long address);

    // Local interfaces: one entry per IPv4 address, appended to list (not emptied first); an
    // address already listed with the same mask under another name is renamed instead (its old
    // name moves to mDescription). Returns the list's size, 0 on failure.
    static uint64_t GetLocalHostEx(std::vector<InterfaceInfo>* list, std::string* hostName);
    // Empties list and fills one record per local IPv4 address with its interface's counters.
    static uint64_t GetIfStatisticsEx(std::vector<InterfaceStatInfo>* list);

    // The library's routing table, most specific destinations first and the default route last
    // (so the first match is the one to use); interfaces (optional) receives the interface list
    // it was built from. Returns the number of routes.
    static uint64_t GetRoutingTable(std::vector<RouteInfo>* routes,
                                    std::vector<InterfaceInfo>* interfaces);
    // The interface through which target is reached: out's address (not its family or port),
    // mask, name, gateway and physical address.
    static bool GetLocalRoute(const SockAddr& target, InterfaceInfo* out);
    // The first route of routes that matches target; false, 0 and "" when none does.
    static bool GetLocalRouteEx(const SockAddr& target, const std::vector<RouteInfo>& routes,
                                unsigned long* ifAddress, std::string* ifName);

    // Process-wide state: the code of the last failure (or of the last recorded would-block),
    // the number of live objects plus static operations in progress, and whether new error texts
    // are written out.
    static std::atomic<int> mLastErrCode;
    static std::atomic<int> mObjCounter;
    static std::atomic<bool> mShowErrors;

protected:
    // Sets the error text from context and either the calling thread's last socket error
    // (fetchCode) or mLastErrCode; writes it out when it changed and showing is on. Returns
    // whether it changed.
    static bool Error(const char* context, bool fetchCode);
    static bool FormatErrorMessage(const char* context, bool fetchCode);
    static void ShowError();

    Handle mSocket = kNoSocket;
    SockAddr mLocalAddr;
    SockAddr mRemoteAddr;
    int mType = -1;
    int mProtocol = -1;
    int mMode = kModeBlocking;

private:
    static bool ErrorWithCode(const char* context, int code);
    static bool FormatLocked(const char* context, int code);
    static void ShowLocked();
    int Fd() const { return static_cast<int>(mSocket); }
    bool HasSocket() const { return mSocket != kNoSocket; }
    bool CreateNative(int family, int type, int protocol);
    bool BindNative(const SockAddr& address);
    // Fills in the port (and address) the system chose, under the context "Get self port".
    void RefreshLocalAddress();
    void FillLocalAddressAfterConnect();
    int CheckTransfer(const void* data, int length, bool sending, uint32_t timeout,
                      const char* context);
    int SendTo(const char* data, int length, const sockaddr* to, uint32_t timeout, int flags,
               const char* context);
    int ReceiveFrom(char* buffer, int length, sockaddr* from, uint32_t timeout, int flags,
                    const char* context);

    static std::string mSockErrorMessage;
};
