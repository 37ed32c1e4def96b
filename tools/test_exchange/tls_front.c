// The test exchange's TLS front: a TLS server on a loopback port that hands what each client
// sends, decrypted, to the test exchange's plain port and the exchange's answers back, and that
// can do to a client's secure link what Python's ssl module cannot: send TLS 1.3 key updates in a
// tight loop (OpenSSL's SSL_key_update) and ask a TLS 1.2 client to renegotiate. Each link it
// takes opens its own link to the exchange at once, so the front numbers its links as the
// exchange numbers them (from 1, in the order they came). `tls_front --help` lists the commands.
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static const char kUsage[] =
    "usage: tls_front --cert FILE --key FILE --to PORT [--tls12]\n"
    "The first line on standard output is {\"ready\": true, \"port\": N}. Standard input takes\n"
    "one command a line, each answered by one JSON line on standard output; LINK is a link's\n"
    "number, 0 the newest link:\n"
    "  flood LINK COUNT DATA_EVERY REQUESTED\n"
    "      key updates on the link: COUNT of them (0: without end, until stop), an empty\n"
    "      document (CR LF CR LF, which a client skips) after every DATA_EVERY of them (0: none),\n"
    "      each asking the client to update its own keys too when REQUESTED is 1; answered at "
    "once\n"
    "  stop\n"
    "      ends the flood\n"
    "  renegotiate LINK\n"
    "      asks the (TLS 1.2) link to renegotiate; answered once the client has answered, with\n"
    "      {\"renegotiated\": bool}\n"
    "  status\n"
    "      {\"links\": open links, \"key_updates\": sent so far, \"flooding\": bool}\n"
    "When standard input ends, the front closes its links and exits. Raw file phases, which\n"
    "travel outside TLS, do not pass it. Diagnostics go to standard error.\n";

// kMaxLinks bounds the links held at once, kBufferSize is each direction's buffer per link (64
// KiB), and kBatch caps the key updates sent in one pass, so the loop returns to poll between
// batches and keeps serving other links and standard input.
enum { kMaxLinks = 16, kBufferSize = 1 << 16, kBatch = 16 };

// Bytes wait between begin and end. Reads fill at end, writes drain from begin, and both go back
// to 0 only once they meet, so space is regained only when the buffer drains fully.
struct Buffer {
    char bytes[kBufferSize];
    size_t begin;
    size_t end;
};

// One client's pair of sockets and its TLS state; a slot is free while used is false, and memset
// to zero frees it.
struct Link {
    bool used;
    // Taken from linksTaken, so the first link is 1 and numbers are never reused after a link
    // closes.
    long number;
    int client;    // the TLS side
    int exchange;  // the plain side
    SSL* ssl;
    // Nothing is relayed until the first handshake completes, and FindLink refuses a link that has
    // not finished it.
    bool handshaken;
    struct Buffer toClient;    // from the exchange, not yet written through TLS
    struct Buffer toExchange;  // from the client, not yet written to the exchange
    // The bytes last handed to the client, to put an empty document only between documents.
    char tail[4];
    // True while the last four bytes handed were CR LF CR LF, and also before anything was handed
    // (Accept sets it), so an empty document lands only between documents.
    bool atBoundary;
};

// newest is the index of the used link with the highest number, or -1 when none is open.
static struct Link links[kMaxLinks];
static int newest = -1;
static long linksTaken;

// The one flood running. link is a slot index, every and sinceData count key updates between empty
// documents, and type is the SSL_key_update type.
static struct {
    bool on;
    int link;
    long left;  // 0: without end
    long every;
    long sinceData;
    int type;
} flood;
// Key updates sent over all links so far, reported by status.
static long keyUpdates;

// The link whose renegotiate command still awaits its answer; CheckRenegotiation or CloseLink
// sends that answer.
static struct {
    bool waiting;
    int link;
} renegotiation;

// Each answer is flushed at once, so a process reading through a pipe sees it without waiting for
// the buffer to fill.
static void Reply(const char* line) {
    fprintf(stdout, "%s\n", line);
    fflush(stdout);
}

// A pending renegotiation on the link is answered as ended and a flood on it stops before the slot
// is zeroed. When the newest link goes, the used link with the highest number becomes newest.
static void CloseLink(int index) {
    struct Link* link = &links[index];
    if (!link->used) {
        return;
    }
    if (renegotiation.waiting && renegotiation.link == index) {
        renegotiation.waiting = false;
        Reply("{\"ok\": true, \"renegotiated\": false, \"ended\": true}");
    }
    if (flood.on && flood.link == index) {
        flood.on = false;
    }
    SSL_free(link->ssl);
    close(link->client);
    close(link->exchange);
    memset(link, 0, sizeof *link);
    if (newest == index) {
        newest = -1;
        for (int i = 0; i < kMaxLinks; ++i) {
            if (links[i].used && (newest < 0 || links[i].number > links[newest].number)) {
                newest = i;
            }
        }
    }
}

// The connect blocks; only the established socket is made non-blocking. Returns -1 when no socket
// is made or the exchange does not answer.
static int ConnectExchange(int port) {
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (handle < 0 || connect(handle, (struct sockaddr*)&address, sizeof address) != 0) {
        if (handle >= 0) {
            close(handle);
        }
        return -1;
    }
    fcntl(handle, F_SETFL, O_NONBLOCK);
    return handle;
}

// When no slot is free or the exchange cannot be reached, the client is closed before any TLS. The
// number is taken only after both sockets exist, so the front's numbering follows the exchange's.
static void Accept(int listener, SSL_CTX* context, int exchangePort) {
    const int client = accept4(listener, NULL, NULL, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
        return;
    }
    int index = -1;
    for (int i = 0; i < kMaxLinks; ++i) {
        if (!links[i].used) {
            index = i;
            break;
        }
    }
    const int exchange = index >= 0 ? ConnectExchange(exchangePort) : -1;
    if (exchange < 0) {
        close(client);
        return;
    }
    struct Link* link = &links[index];
    memset(link, 0, sizeof *link);
    link->used = true;
    link->number = ++linksTaken;
    link->client = client;
    link->exchange = exchange;
    link->atBoundary = true;
    link->ssl = SSL_new(context);
    SSL_set_fd(link->ssl, client);
    // Only marks the server side; Relay drives the handshake on later passes.
    SSL_set_accept_state(link->ssl);
    newest = index;
}

// Whether the failed call only has to wait.
static bool MustWait(SSL* ssl, int result) {
    // Any other error, a clean close by the peer included, ends the link.
    const int error = SSL_get_error(ssl, result);
    return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
}

// Slides a four-byte window over the bytes actually written: after "...\r\n\r\n" atBoundary is
// true, after "\r\n\r\nX" it is false again.
static void NoteHanded(struct Link* link, const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        memmove(link->tail, link->tail + 1, 3);
        link->tail[3] = bytes[i];
    }
    link->atBoundary = memcmp(link->tail, "\r\n\r\n", 4) == 0;
}

// Hands on what waits in both directions; false when the link ended.
static bool Relay(struct Link* link) {
    // While the handshake must wait, the link counts as alive but relays nothing.
    if (!link->handshaken) {
        ERR_clear_error();
        const int result = SSL_do_handshake(link->ssl);
        if (result != 1) {
            return MustWait(link->ssl, result);
        }
        link->handshaken = true;
    }
    // Client to exchange.
    while (link->toExchange.end < kBufferSize) {
        ERR_clear_error();
        // Reads until the buffer is full or TLS needs more from the socket; a read that must wait
        // ends the loop, and any other failure ends the link.
        const int got = SSL_read(link->ssl, link->toExchange.bytes + link->toExchange.end,
                                 (int)(kBufferSize - link->toExchange.end));
        if (got <= 0) {
            if (!MustWait(link->ssl, got)) {
                return false;
            }
            break;
        }
        link->toExchange.end += (size_t)got;
    }
    while (link->toExchange.begin < link->toExchange.end) {
        // A short or refused send leaves the rest buffered; main then asks POLLOUT on the exchange
        // socket so the next pass sends it.
        const ssize_t sent = send(link->exchange, link->toExchange.bytes + link->toExchange.begin,
                                  link->toExchange.end - link->toExchange.begin, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            return false;
        }
        link->toExchange.begin += (size_t)sent;
    }
    if (link->toExchange.begin == link->toExchange.end) {
        link->toExchange.begin = link->toExchange.end = 0;
    }
    // Exchange to client.
    if (link->toClient.end < kBufferSize) {
        // One recv per pass; 0 means the exchange closed its side, which ends the link.
        const ssize_t got = recv(link->exchange, link->toClient.bytes + link->toClient.end,
                                 kBufferSize - link->toClient.end, 0);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            return false;
        }
        if (got > 0) {
            link->toClient.end += (size_t)got;
        }
    }
    while (link->toClient.begin < link->toClient.end) {
        ERR_clear_error();
        const char* from = link->toClient.bytes + link->toClient.begin;
        // With partial writes enabled in main, fewer bytes than asked may go, and only those reach
        // NoteHanded.
        const int written =
            SSL_write(link->ssl, from, (int)(link->toClient.end - link->toClient.begin));
        if (written <= 0) {
            if (!MustWait(link->ssl, written)) {
                return false;
            }
            break;
        }
        NoteHanded(link, from, (size_t)written);
        link->toClient.begin += (size_t)written;
    }
    if (link->toClient.begin == link->toClient.end) {
        link->toClient.begin = link->toClient.end = 0;
    }
    return true;
}

// Sends the next batch of key updates on the link; false when the link ended.
static bool Flood(struct Link* link) {
    // Stops early when the flood ends within the batch, since left may reach zero or the update
    // may be refused.
    for (int i = 0; i < kBatch && flood.on; ++i) {
        // After every key updates an empty document is due. It waits, with the link kept alive,
        // until the client side is at a document boundary with nothing from the exchange pending.
        if (flood.every > 0 && flood.sinceData >= flood.every) {
            if (!link->atBoundary || link->toClient.begin != link->toClient.end) {
                return true;  // the empty document waits for the end of the exchange's
            }
            ERR_clear_error();
            const int written = SSL_write(link->ssl, "\r\n\r\n", 4);
            if (written <= 0) {
                return MustWait(link->ssl, written);
            }
            flood.sinceData = 0;
        }
        ERR_clear_error();
        // A new update is scheduled only when none is pending, so one left over from a handshake
        // that had to wait is sent, not doubled.
        if (SSL_get_key_update_type(link->ssl) == SSL_KEY_UPDATE_NONE &&
            SSL_key_update(link->ssl, flood.type) != 1) {
            fprintf(stderr, "tls_front: key update refused\n");
            ERR_print_errors_fp(stderr);
            flood.on = false;
            return true;
        }
        // Sends the scheduled update. When it must wait, it is counted on a later pass once this
        // call succeeds.
        const int result = SSL_do_handshake(link->ssl);
        if (result != 1) {
            return MustWait(link->ssl, result);
        }
        ++keyUpdates;
        ++flood.sinceData;
        // left 0 floods without end. COUNT 3 gives left 3, 2, 1, 0, so the flood stops after the
        // third update.
        if (flood.left > 0 && --flood.left == 0) {
            flood.on = false;
        }
    }
    return true;
}

// The index of the handshaken link of that number (0: the newest), or -1.
static int FindLink(long number) {
    // The search stops at the first used link that matches. A matching link that is not yet
    // handshaken therefore gives -1.
    for (int i = 0; i < kMaxLinks; ++i) {
        if (links[i].used && (number == 0 ? i == newest : links[i].number == number)) {
            return links[i].handshaken ? i : -1;
        }
    }
    return -1;
}

static void Command(char* line) {
    char word[32] = {0};
    long link = 0, count = 0, every = 0, requested = 0;
    // Numbers not given stay 0: "flood 0 5" floods the newest link with five updates, no empty
    // documents and no request to update back.
    if (sscanf(line, "%31s %ld %ld %ld %ld", word, &link, &count, &every, &requested) < 1) {
        Reply("{\"ok\": false, \"error\": \"empty command\"}");
        return;
    }
    if (strcmp(word, "flood") == 0) {
        const int index = FindLink(link);
        if (index < 0) {
            Reply("{\"ok\": false, \"error\": \"no such secure link\"}");
            return;
        }
        // A new flood replaces any running one, even one on another link.
        flood.on = true;
        flood.link = index;
        flood.left = count;
        flood.every = every;
        flood.sinceData = 0;
        flood.type = requested != 0 ? SSL_KEY_UPDATE_REQUESTED : SSL_KEY_UPDATE_NOT_REQUESTED;
        Reply("{\"ok\": true}");
    } else if (strcmp(word, "stop") == 0) {
        flood.on = false;
        Reply("{\"ok\": true}");
    } else if (strcmp(word, "renegotiate") == 0) {
        const int index = FindLink(link);
        if (index < 0) {
            Reply("{\"ok\": false, \"error\": \"no such secure link\"}");
            return;
        }
        ERR_clear_error();
        // OpenSSL refuses to renegotiate a TLS 1.3 link, so such a command is answered at once.
        if (SSL_renegotiate(links[index].ssl) != 1) {
            Reply("{\"ok\": false, \"error\": \"renegotiation refused here\"}");
            return;
        }
        // No answer yet; it follows once the client has answered or the link has ended.
        renegotiation.waiting = true;
        renegotiation.link = index;
        const int result = SSL_do_handshake(links[index].ssl);
        // A handshake failure other than waiting closes the link, and CloseLink answers the
        // command with renegotiated false.
        if (result != 1 && !MustWait(links[index].ssl, result)) {
            CloseLink(index);
        }
    } else if (strcmp(word, "status") == 0) {
        int open = 0;
        for (int i = 0; i < kMaxLinks; ++i) {
            open += links[i].used ? 1 : 0;
        }
        char answer[256];
        snprintf(answer, sizeof answer,
                 "{\"ok\": true, \"links\": %d, \"key_updates\": %ld, \"flooding\": %s}", open,
                 keyUpdates, flood.on ? "true" : "false");
        Reply(answer);
    } else {
        Reply("{\"ok\": false, \"error\": \"unknown command\"}");
    }
}

// Runs after each live link's pass. The renegotiation counts as done once none is pending and the
// handshake is finished.
static void CheckRenegotiation(void) {
    if (!renegotiation.waiting) {
        return;
    }
    struct Link* link = &links[renegotiation.link];
    if (SSL_renegotiate_pending(link->ssl) == 0 && SSL_is_init_finished(link->ssl)) {
        renegotiation.waiting = false;
        Reply("{\"ok\": true, \"renegotiated\": true}");
    }
}

int main(int argc, char** argv) {
    const char* cert = NULL;
    const char* key = NULL;
    int exchangePort = 0;
    bool tls12 = false;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--cert") == 0 && i + 1 < argc) {
            cert = argv[++i];
        } else if (strcmp(argv[i], "--key") == 0 && i + 1 < argc) {
            key = argv[++i];
        } else if (strcmp(argv[i], "--to") == 0 && i + 1 < argc) {
            exchangePort = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--tls12") == 0) {
            tls12 = true;
        } else if (strcmp(argv[i], "--help") == 0) {
            fputs(kUsage, stdout);
            return 0;
        } else {
            fputs(kUsage, stderr);
            return 2;
        }
    }
    if (cert == NULL || key == NULL || exchangePort <= 0) {
        fputs(kUsage, stderr);
        return 2;
    }
    // A write to a socket whose peer has gone then fails with an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == NULL || SSL_CTX_use_certificate_chain_file(context, cert) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, key, SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        return 1;
    }
    // TLS 1.2 at least. --tls12 also caps links at TLS 1.2, the version renegotiate works on.
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    if (tls12) {
        SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    }
    // A retried SSL_write may then send part of the data and may pass a different buffer address
    // from the one that had to wait.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free loopback port and getsockname
    // reads it back for the ready line.
    if (listener < 0 || bind(listener, (struct sockaddr*)&address, sizeof address) != 0 ||
        listen(listener, 8) != 0 || getsockname(listener, (struct sockaddr*)&address, &size) != 0) {
        perror("tls_front: listen");
        return 1;
    }
    char ready[64];
    snprintf(ready, sizeof ready, "{\"ready\": true, \"port\": %d}", ntohs(address.sin_port));
    Reply(ready);

    char input[1024];
    size_t held = 0;
    for (;;) {
        // Two entries per link. slots gives where a link's entries start, or -1 for a slot that
        // was free when the entries were built.
        struct pollfd entries[2 + 2 * kMaxLinks];
        int count = 0;
        entries[count++] = (struct pollfd){STDIN_FILENO, POLLIN, 0};
        entries[count++] = (struct pollfd){listener, POLLIN, 0};
        int slots[kMaxLinks];
        for (int i = 0; i < kMaxLinks; ++i) {
            slots[i] = -1;
            if (!links[i].used) {
                continue;
            }
            slots[i] = count;
            short clientEvents = POLLIN;
            // POLLOUT on the client while data waits for it or a flood runs on the link, so poll
            // keeps waking to send the next batch.
            if (links[i].toClient.begin != links[i].toClient.end || (flood.on && i == flood.link)) {
                clientEvents |= POLLOUT;
            }
            entries[count++] = (struct pollfd){links[i].client, clientEvents, 0};
            short exchangeEvents = POLLIN;
            if (links[i].toExchange.begin != links[i].toExchange.end) {
                exchangeEvents |= POLLOUT;
            }
            entries[count++] = (struct pollfd){links[i].exchange, exchangeEvents, 0};
        }
        if (poll(entries, (nfds_t)count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            perror("tls_front: poll");
            return 1;
        }
        if (entries[0].revents != 0) {
            // Reads append to what is held. Each complete line runs as one command, and the rest
            // stays for later reads.
            const ssize_t got = read(STDIN_FILENO, input + held, sizeof input - 1 - held);
            if (got <= 0) {
                break;
            }
            held += (size_t)got;
            char* end;
            while ((end = memchr(input, '\n', held)) != NULL) {
                *end = '\0';
                Command(input);
                const size_t used = (size_t)(end - input) + 1;
                memmove(input, input + used, held - used);
                held -= used;
            }
            // A line filling the whole buffer without a newline is dropped.
            if (held == sizeof input - 1) {
                held = 0;
            }
        }
        if (entries[1].revents != 0) {
            Accept(listener, context, exchangePort);
        }
        for (int i = 0; i < kMaxLinks; ++i) {
            // A link accepted in this pass has no poll entries yet and waits for the next pass.
            if (!links[i].used || slots[i] < 0) {
                continue;
            }
            // Relay runs first. Flood runs only on the flood's link while the flood is still on,
            // and a failure in either ends the link.
            const bool live =
                Relay(&links[i]) && (!flood.on || i != flood.link || Flood(&links[i]));
            if (!live) {
                fprintf(stderr, "tls_front: link %ld ended\n", links[i].number);
                ERR_print_errors_fp(stderr);
                CloseLink(i);
                continue;
            }
            CheckRenegotiation();
        }
    }
    // When standard input ends, every link is closed and a pending renegotiation gets its ended
    // answer.
    for (int i = 0; i < kMaxLinks; ++i) {
        CloseLink(i);
    }
    close(listener);
    SSL_CTX_free(context);
    return 0;
}
