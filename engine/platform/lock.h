#pragma once
#include <mutex>

// A critical section: recursive for the owning thread.
class znwLock {
public:
    znwLock() = default;
    ~znwLock() { destroy(); }
    znwLock(const znwLock&) = delete;
    znwLock& operator=(const znwLock&) = delete;

    bool create();
    bool enter();
    bool leave();
    bool tryEnter(); // false when another thread holds it, or when no lock exists
    void destroy();
    bool exists() const { return mutex_ != nullptr; }

private:
    std::recursive_mutex* mutex_ = nullptr;
};
