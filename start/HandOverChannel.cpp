#include "start/HandOverChannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>

#include "start/DialableNumber.h"

namespace {

constexpr char kDialVerb[] = "DIAL ";
constexpr char kShowLine[] = "SHOW";
constexpr char kTaken[] = "OK\n";
constexpr char kRefused[] = "NO\n";
constexpr int kConnectBoundMs = 5000;
// Marks a name in Linux's abstract socket namespace, as ss and netstat show one.
constexpr char kAbstractMark = '@';

}  // namespace

HandOverChannel::HandOverChannel(Receiver receiver, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)) {}

HandOverChannel::~HandOverChannel() {
    // The sockets are the server's children; they go with it, and their signals with them.
    for (auto& [socket, client] : clients_) {
        socket->disconnect(this);
    }
    clients_.clear();
    server_.reset();
}

std::string HandOverChannel::PathFor(const std::string& runtimeFolder,
                                     const std::string& profileFolder) {
    const std::string name =
        "halyx-" + QCryptographicHash::hash(QByteArray::fromStdString(profileFolder),
                                            QCryptographicHash::Sha256)
                       .toHex()
                       .left(16)
                       .toStdString();
    const std::string path = runtimeFolder + "/" + name + ".socket";
    // A socket's address holds so many bytes, and the marker's note is one line: a runtime
    // folder too deep or with a line break in its name gets a name in the abstract namespace,
    // kept apart for each user.
    if (path.size() < sizeof(sockaddr_un::sun_path) && path.find('\n') == std::string::npos) {
        return path;
    }
    return std::string(1, kAbstractMark) + name + "-" + std::to_string(::getuid());
}

bool HandOverChannel::IsAbstract(const std::string& path) {
    return !path.empty() && path.front() == kAbstractMark;
}

bool HandOverChannel::Listen(const std::string& path, std::string& error) {
    auto server = std::make_unique<QLocalServer>();
    server->setMaxPendingConnections(kMaxClients);
    const bool abstract = IsAbstract(path);
    const QString name = QString::fromStdString(abstract ? path.substr(1) : path);
    if (abstract) {
        // No file, so no rights on it: a peer of another user is turned away when it connects.
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    } else {
        server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(name);
    }
    if (!server->listen(name)) {
        error = server->errorString().toStdString();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &HandOverChannel::OnNewConnection);
    server_ = std::move(server);
    path_ = path;
    return true;
}

bool HandOverChannel::IsListening() const {
    return server_ && server_->isListening();
}

std::string HandOverChannel::Path() const {
    return server_ ? path_ : std::string();
}

std::optional<pid_t> HandOverChannel::OwnUsersPeer(const QLocalSocket& socket) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    const int fd = static_cast<int>(socket.socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.uid != ::getuid()) {
        return std::nullopt;
    }
    return peer.pid;
}

void HandOverChannel::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const std::optional<pid_t> peer = OwnUsersPeer(*socket);
        const bool peerTalks =
            peer && std::any_of(clients_.begin(), clients_.end(),
                                [&](const auto& entry) { return entry.second.peer == *peer; });
        if (static_cast<int>(clients_.size()) >= kMaxClients || !peer || peerTalks) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Client& client = clients_[socket];
        client.peer = *peer;
        client.idle = new QTimer(socket);
        client.idle->setSingleShot(true);
        connect(client.idle, &QTimer::timeout, this, [this, socket] { Drop(socket); });
        client.idle->start(kIdleMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
        // Bytes that came with the connection are read now.
        OnReadable(socket);
    }
}

void HandOverChannel::Drop(QLocalSocket* socket) {
    if (clients_.erase(socket) == 0) {
        return;
    }
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HandOverChannel::OnReadable(QLocalSocket* socket) {
    const auto found = clients_.find(socket);
    if (found == clients_.end()) {
        return;
    }
    Client& client = found->second;
    // Never more than the longest line is read, however much the peer writes.
    client.line += socket->read(kMaxLine + 1 - client.line.size());
    const qsizetype end = client.line.indexOf('\n');
    if (end < 0) {
        if (client.line.size() > kMaxLine) {
            Drop(socket);
        }
        return;
    }
    const QByteArray line = client.line.left(end);
    client.line.clear();
    client.idle->stop();
    bool taken = false;
    if (line == kShowLine) {
        taken = receiver_ && receiver_(std::string());
    } else if (line.startsWith(kDialVerb)) {
        const std::optional<std::string> number =
            DialableNumber::Of(line.mid(sizeof kDialVerb - 1).toStdString());
        if (number && receiver_) {
            taken = receiver_(*number);
        }
    }
    // One line a connection: the answer ends it.
    clients_.erase(found);
    socket->disconnect(this);
    socket->write(taken ? kTaken : kRefused);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromServer();
}

bool HandOverChannel::Send(const std::string& path, const std::string& number, std::string& error) {
    QLocalSocket socket;
    const bool abstract = IsAbstract(path);
    if (abstract) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    }
    socket.connectToServer(QString::fromStdString(abstract ? path.substr(1) : path));
    if (!socket.waitForConnected(kConnectBoundMs)) {
        error = "no console answers at " + path + ": " + socket.errorString().toStdString();
        return false;
    }
    // Anyone may take a name in the abstract namespace: the number goes only to this user's own.
    if (abstract && !OwnUsersPeer(socket)) {
        error = "the process listening at " + path + " is not this user's";
        return false;
    }
    socket.write((number.empty() ? QByteArray(kShowLine)
                                 : QByteArray(kDialVerb) + QByteArray::fromStdString(number)) +
                 '\n');
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() < 16) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerBoundMs)) {
            break;
        }
        answer += socket.read(16 - answer.size());
    }
    if (answer == kTaken) {
        return true;
    }
    error = answer.isEmpty() ? "the running console did not answer"
            : number.empty() ? "the running console did not come forward"
                             : "the running console did not take the number";
    return false;
}
