/*
 * Takes one lock from missing to held to destroyed, probing it from a second thread because the
 * owner's own tryEnter would succeed again.
 */
#include "engine/platform/lock.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

bool tryFromAnotherThread(znwLock& lock) {
    bool got = false;
    std::thread other([&] {
        got = lock.tryEnter();
        if (got) lock.leave();
    });
    // got is read only after the join, so the two threads never touch it at once.
    other.join();
    return got;
}

TEST(LockTest, RecursiveForItsOwnerAndRefusedToOthers) {
    znwLock lock;
    EXPECT_FALSE(lock.exists());
    EXPECT_FALSE(lock.enter());
    EXPECT_FALSE(lock.leave());
    EXPECT_FALSE(lock.tryEnter());

    ASSERT_TRUE(lock.create());
    EXPECT_TRUE(lock.exists());
    ASSERT_TRUE(lock.enter());
    ASSERT_TRUE(lock.enter());
    // The third level held, so three leaves must follow before another thread gets in.
    EXPECT_TRUE(lock.tryEnter());
    lock.leave();
    EXPECT_FALSE(tryFromAnotherThread(lock));
    lock.leave();
    EXPECT_FALSE(tryFromAnotherThread(lock));
    lock.leave();
    EXPECT_TRUE(tryFromAnotherThread(lock));

    lock.destroy();
    EXPECT_FALSE(lock.exists());
    EXPECT_FALSE(lock.tryEnter());
}

} // namespace
