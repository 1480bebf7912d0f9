/*
 * enter, leave and tryEnter answer false while no mutex exists, and create keeps one already made,
 * so repeating it cannot lose a held lock.
 */
#include "engine/platform/lock.h"

bool znwLock::create() {
    if (!mutex_) mutex_ = new std::recursive_mutex;
    return true;
}

bool znwLock::enter() {
    if (!mutex_) return false;
    mutex_->lock();
    return true;
}

bool znwLock::leave() {
    if (!mutex_) return false;
    mutex_->unlock();
    return true;
}

bool znwLock::tryEnter() {
    return mutex_ && mutex_->try_lock();
}

void znwLock::destroy() {
    delete mutex_;
    mutex_ = nullptr;
}
