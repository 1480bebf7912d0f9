#pragma once
// A worker that runs one job at a time on a fresh thread of the lowest priority. The owner probes
// it without blocking (isBusy) and collects the one-byte result with a bounded wait.

#include "engine/platform/lock.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

using znwThreadFunction = uint8_t (*)(void* argument);

class znwThread {
public:
    znwThread() = default;
    // A job still running is left to finish on its own; a finished one is joined.
    ~znwThread();
    znwThread(const znwThread&) = delete;
    znwThread& operator=(const znwThread&) = delete;

    bool init();
    // create, then the lowest priority and resume.
    bool start(znwThreadFunction function, void* argument, const char* name);
    // Makes the thread held at its start gate. Refused while a job is busy; a finished job that was
    // never collected is joined first (its result is dropped).
    bool create(znwThreadFunction function, void* argument, const char* name);
    bool isBusy();
    // Negative seconds wait without limit. True once the thread has ended: gives the result and
    // lets the thread go.
    bool wait(double seconds, uint8_t* result);

    bool initialised() const { return initialised_; }
    bool hasThread() const { return thread_.joinable(); }
    const char* name() const { return name_; }

private:
    // What the worker touches; shared so that a worker outliving its owner never writes freed memory.
    struct Shared {
        znwLock lock; // guards busy
        bool busy = false;
        uint8_t result = 0;
        std::mutex gateMutex; // guards the three flags below
        std::condition_variable gateSignal;
        bool resumed = false;
        bool cancelled = false;
        bool done = false;
    };
    static void threadMain(std::shared_ptr<Shared> shared, znwThreadFunction function, void* argument);
    bool resume();

    bool initialised_ = false;
    znwThreadFunction function_ = nullptr;
    void* argument_ = nullptr;
    char name_[32] = {};
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};
