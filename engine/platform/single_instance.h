#pragma once
// Only one instance runs. The first one holds a UNIX socket in the abstract namespace named after
// the "mutex" key (and the user), which vanishes with its process, so it never goes stale. A second
// instance that finds it sends a request to bring the window to the front and then quits; the first
// serves such requests from poll, which the main loop calls ten times a second.

#include <cstdint>

using znwActivateCallback = void (*)(void* context);

class znwSingleInstance {
public:
    znwSingleInstance() = default;
    ~znwSingleInstance() { close(); }
    znwSingleInstance(const znwSingleInstance&) = delete;
    znwSingleInstance& operator=(const znwSingleInstance&) = delete;

    // Copies both names, once. They come from data: each must be one plain [A-Za-z0-9._-]
    // component that fits a socket name, else "inst-name:%s" is recorded and nothing is kept.
    // The mapping name is kept for its key's sake; the socket carries what the shared slot held.
    bool setNames(const char* mutexName, const char* mappingName);
    // found: another instance holds the guard (it has been asked to come to the front).
    bool activateRunning(bool& found);
    // Takes the guard; onActivate runs from poll for each request. True even when the guard
    // cannot be made: a missing guard never stops the game.
    bool create(znwActivateCallback onActivate, void* context);
    // Never blocks. Gives the number of requests served.
    int poll();
    void close();

    bool holding() const { return listenSocket_ >= 0; }
    const char* mutexName() const { return mutexName_; }
    const char* mappingName() const { return mappingName_; }

private:
    struct Client {
        int socket = -1;
        int32_t length = 0;
        char bytes[8] = {};
    };
    static constexpr int maxClients = 4;
    void dropClient(Client& client);

    bool namesSet_ = false;
    char* mutexName_ = nullptr;
    char* mappingName_ = nullptr;
    int listenSocket_ = -1;
    Client clients_[maxClients];
    znwActivateCallback onActivate_ = nullptr;
    void* context_ = nullptr;
};
