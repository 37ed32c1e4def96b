#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;
class QTimer;

// The door through which a second start of halyx hands its number to the console that already
// runs on the profile: a local socket in the runtime folder that only this user can open (the
// socket is owner-only, and a peer of another user is turned away). A client writes one line,
// "DIAL <number>\n" (a start with a number) or "SHOW\n" (a start without one: the console comes
// forward), and reads "OK\n" once the console took it, or "NO\n".
//
// What arrives is outside input: a line longer than kMaxLine ends the connection, only a
// dialable number is taken (nothing else is done with the text), a client that stays silent is
// cut off after kIdleMs, at most kMaxClients talk at once, and one process talks on one
// connection at a time, so no single process can keep the door shut. GUI thread.
class HandOverChannel : public QObject {
    Q_OBJECT

public:
    // Takes a number handed over, or (an empty number) brings the console forward; true when the
    // console did.
    using Receiver = std::function<bool(const std::string& number)>;

    static constexpr qsizetype kMaxLine = 128;
    static constexpr int kMaxClients = 4;
    static constexpr int kIdleMs = 5000;
    // A second start waits this long for the console to answer; only a hung console reaches it.
    static constexpr int kAnswerBoundMs = 10000;

    explicit HandOverChannel(Receiver receiver, QObject* parent = nullptr);
    ~HandOverChannel() override;

    // The socket of a profile in a runtime folder: one name for each profile folder, so that
    // consoles of other profiles may share the runtime folder. Where a socket there could not be
    // reached by that path (too long for a socket's address, or with a line break), a name in
    // the abstract namespace for this user and profile ("@halyx-...").
    static std::string PathFor(const std::string& runtimeFolder, const std::string& profileFolder);
    // A name in the abstract namespace, not a path.
    static bool IsAbstract(const std::string& path);

    // Opens the door; false, and why, when it cannot be opened. Only the console that holds the
    // profile calls this, so a socket left under the name by an ended console is replaced.
    bool Listen(const std::string& path, std::string& error);
    bool IsListening() const;
    std::string Path() const;

    // A second start's side: hands the number (none: asks the console to come forward) to the
    // console listening at path and waits (bounded) for its answer; false, and why, when the
    // console did not take it.
    static bool Send(const std::string& path, const std::string& number, std::string& error);

private:
    struct Client {
        QTimer* idle = nullptr;  // child of the socket
        QByteArray line;
        pid_t peer = 0;  // the process at the other end
    };

    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);
    // Ends a client's connection and forgets it (once).
    void Drop(QLocalSocket* socket);
    // The process at the other end when it runs as this user; none for another user's.
    static std::optional<pid_t> OwnUsersPeer(const QLocalSocket& socket);

    Receiver receiver_;
    std::unique_ptr<QLocalServer> server_;
    std::string path_;
    std::map<QLocalSocket*, Client> clients_;
};
