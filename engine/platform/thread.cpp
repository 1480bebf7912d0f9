#include "engine/platform/thread.h"

#include "engine/platform/host.h"

#include <chrono>
#include <cstring>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

znwThread::~znwThread() {
    if (!thread_.joinable()) return;
    bool ended = false;
    {
        std::lock_guard<std::mutex> hold(shared_->gateMutex);
        if (!shared_->resumed) {
            // Never started: let it leave without running the job.
            shared_->cancelled = true;
            shared_->resumed = true;
            shared_->gateSignal.notify_all();
            ended = true;
        } else {
            ended = shared_->done;
        }
    }
    if (!ended) {
        // Past clearing busy the worker only signals done: joining it cannot block for long.
        shared_->lock.enter();
        ended = !shared_->busy;
        shared_->lock.leave();
    }
    if (ended) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

bool znwThread::init() {
    if (initialised_) return false;
    shared_ = std::make_shared<Shared>();
    shared_->lock.create();
    initialised_ = true;
    return true;
}

bool znwThread::start(znwThreadFunction function, void* argument, const char* name) {
    if (!create(function, argument, name)) return false;
    return resume();
}

bool znwThread::create(znwThreadFunction function, void* argument, const char* name) {
    if (!initialised_) return false;
    Shared& s = *shared_;
    s.lock.enter();
    const bool busy = s.busy;
    s.lock.leave();
    if (busy) return false;
    // The previous job has cleared busy, so its thread is ending or gone; std::thread must not be
    // overwritten while joinable.
    if (thread_.joinable()) thread_.join();

    function_ = function;
    argument_ = argument;
    std::memset(name_, 0, sizeof name_);
    if (name) std::strncpy(name_, name, sizeof name_ - 1);
    {
        std::lock_guard<std::mutex> hold(s.gateMutex);
        s.resumed = false;
        s.cancelled = false;
        s.done = false;
    }
    s.lock.enter();
    s.result = 0;
    s.busy = true;
    s.lock.leave();
    try {
        thread_ = std::thread(threadMain, shared_, function, argument);
    } catch (const std::system_error&) {
        s.lock.enter();
        s.busy = false;
        s.lock.leave();
        return false;
    }
    return true;
}

bool znwThread::resume() {
    if (!thread_.joinable()) return false;
    std::lock_guard<std::mutex> hold(shared_->gateMutex);
    shared_->resumed = true;
    shared_->gateSignal.notify_all();
    return true;
}

void znwThread::threadMain(std::shared_ptr<Shared> shared, znwThreadFunction function, void* argument) {
    Shared& s = *shared;
    bool run = true;
    {
        std::unique_lock<std::mutex> hold(s.gateMutex);
        s.gateSignal.wait(hold, [&] { return s.resumed; });
        run = !s.cancelled;
    }
    uint8_t result = 0;
    if (run) {
        // Lowest priority, best effort: a thread's nice value is its own on Linux.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        if (function) result = function(argument);
        hostDebugOut("znw end01\n");
        hostDebugOut("znw end02\n");
    }
    // The result is in place before busy clears, so a caller that finds the worker idle reads it whole.
    s.lock.enter();
    s.result = result;
    s.busy = false;
    s.lock.leave();
    std::lock_guard<std::mutex> hold(s.gateMutex);
    s.done = true;
    s.gateSignal.notify_all();
}

bool znwThread::isBusy() {
    if (!initialised_) return false;
    Shared& s = *shared_;
    if (!s.lock.tryEnter()) return true;
    const bool busy = s.busy;
    s.lock.leave();
    return busy;
}

bool znwThread::wait(double seconds, uint8_t* result) {
    if (!initialised_ || !thread_.joinable()) return false;
    Shared& s = *shared_;
    {
        std::unique_lock<std::mutex> hold(s.gateMutex);
        const auto ended = [&] { return s.done; };
        if (seconds < 0) {
            s.gateSignal.wait(hold, ended);
        } else {
            // Limits past a year are as good as forever, and keep the conversion in range.
            const double ms = seconds * 1000.0 < 3.2e10 ? seconds * 1000.0 : 3.2e10;
            const auto limit = std::chrono::milliseconds(static_cast<int64_t>(ms));
            if (!s.gateSignal.wait_for(hold, limit, ended)) return false;
        }
    }
    thread_.join();
    s.lock.enter();
    const uint8_t value = s.result;
    s.lock.leave();
    if (result) *result = value;
    return true;
}
