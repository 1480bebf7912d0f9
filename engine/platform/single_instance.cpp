/*
 * Uses a socket name as the guard: the process that binds it is the first instance, and a
 * connection to it proves that a holder exists. setNames must come first, as the other calls do
 * nothing useful without names. Then activateRunning looks for a holder, create claims the name,
 * and poll collects the requests. Socket failures are not reported as errors; holding tells
 * whether the claim worked.
 */
#include "engine/platform/single_instance.h"

#include "engine/data/error.h"
#include "engine/data/folder.h"
#include "engine/data/memory.h"
#include "engine/data/strings.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Sent without its NUL, so a request is 5 bytes, which must fit in Client::bytes.
constexpr char request[] = "front";
constexpr int32_t requestLength = sizeof request - 1;
// Room left in sun_path for the name after the leading NUL and the "/<uid>" suffix.
constexpr size_t maxNameLength = sizeof(sockaddr_un::sun_path) - 1 - 11;

// On Linux sun_path has 108 bytes, so a name may have 108 - 1 - 11 = 96; the 11 cover the slash
// and a uid of ten digits.
bool validName(const char* name) {
    return isPlainPathComponent(name) && std::strlen(name) <= maxNameLength;
}

// "\0<name>/<uid>": per user, like a session's named objects; '/' cannot occur in a valid name.
socklen_t makeAddress(const char* name, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const int n =
        std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "%s/%u", name, unsigned(getuid()));
    // Counts only the bytes in use, because every byte within the length is part of an abstract
    // name, trailing zeros included. "app/1000" adds 8 to the path offset and the leading NUL.
    return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
}

} // namespace

bool znwSingleInstance::setNames(const char* mutexName, const char* mappingName) {
    if (namesSet_) return false;
    for (const char* name : {mutexName, mappingName}) {
        if (!validName(name)) {
            errorSet("inst-name:%.64s", name ? name : "");
            return false;
        }
    }
    if (!strDup(mutexName_, mutexName) || !strDup(mappingName_, mappingName)) {
        freeAndNull(mutexName_);
        freeAndNull(mappingName_);
        return false;
    }
    namesSet_ = true;
    return true;
}

bool znwSingleInstance::activateRunning(bool& found) {
    found = false;
    if (!namesSet_) return true;
    sockaddr_un address;
    const socklen_t length = makeAddress(mutexName_, address);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return true;
    // The kernel queues the connection without waiting for an accept, so the holder need not be in
    // poll at this moment.
    if (connect(s, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        found = true;
        // The first instance reads it on its next frame; if the send fails it just stays behind.
        (void)send(s, request, requestLength, MSG_NOSIGNAL | MSG_DONTWAIT);
    } else if (errno == EAGAIN) {
        found = true; // held, with its queue of requests full
    }
    ::close(s);
    return true;
}

bool znwSingleInstance::create(znwActivateCallback onActivate, void* context) {
    if (!namesSet_ || listenSocket_ >= 0) return true;
    sockaddr_un address;
    const socklen_t length = makeAddress(mutexName_, address);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return true;
    // The bind is the real claim. If two instances both found nobody, just one of them gets the
    // name and the other goes on without a guard.
    if (bind(s, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(s, 8) != 0) {
        ::close(s);
        return true;
    }
    listenSocket_ = s;
    onActivate_ = onActivate;
    context_ = context;
    return true;
}

void znwSingleInstance::dropClient(Client& client) {
    if (client.socket >= 0) ::close(client.socket);
    client = Client{};
}

int znwSingleInstance::poll() {
    if (listenSocket_ < 0) return 0;
    // Take what has connected; a slot is freed for a newcomer by dropping the oldest.
    for (int i = 0; i < maxClients; ++i) {
        // Takes at most four newcomers a call; others stay in the listen queue for the next poll.
        const int s = accept4(listenSocket_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (s < 0) break;
        Client* slot = nullptr;
        for (Client& c : clients_) {
            if (c.socket < 0) {
                slot = &c;
                break;
            }
        }
        if (!slot) {
            dropClient(clients_[0]);
            // With A B C D held, newcomer E leaves B C D E. The last slot is then reset without
            // closing, because its socket now belongs to the slot before it.
            for (int k = 0; k + 1 < maxClients; ++k) clients_[k] = clients_[k + 1];
            clients_[maxClients - 1] = Client{};
            slot = &clients_[maxClients - 1];
        }
        slot->socket = s;
    }
    int served = 0;
    for (Client& c : clients_) {
        if (c.socket < 0) continue;
        // Asks only for the bytes still missing, so the buffer cannot overflow: after "fro" it
        // reads at most 2 more.
        const ssize_t n = recv(c.socket, c.bytes + c.length, size_t(requestLength - c.length), MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) {
            dropClient(c); // gone before it said anything whole
            continue;
        }
        c.length += int32_t(n);
        // Compares just what has arrived: "fro" matches so far and waits, "fr0" is dropped at
        // once.
        if (std::memcmp(c.bytes, request, size_t(c.length)) != 0) {
            dropClient(c);
            continue;
        }
        if (c.length < requestLength) continue;
        // Emptied before the callback runs, so the request cannot be served twice.
        dropClient(c);
        ++served;
        if (onActivate_) onActivate_(context_);
    }
    return served;
}

void znwSingleInstance::close() {
    for (Client& c : clients_) dropClient(c);
    // Closing the listening socket frees the name for another instance.
    if (listenSocket_ >= 0) ::close(listenSocket_);
    listenSocket_ = -1;
    onActivate_ = nullptr;
    context_ = nullptr;
    freeAndNull(mutexName_);
    freeAndNull(mappingName_);
    namesSet_ = false;
}
