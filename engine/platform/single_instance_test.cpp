/*
 * Plays both instances inside one process, as guard objects that share a name, and calls poll by
 * hand so that the exact number of served requests can be checked. Sockets hold the requests
 * between calls, so no second thread is needed. Raw clients stand in where a request has to arrive
 * in pieces or be wrong.
 */
#include "engine/platform/single_instance.h"

#include "engine/data/error.h"
#include "tests/support/test_error.h"
#include "tests/support/test_host.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The context is the test's own counter, so this also checks that create's context reaches the
// callback.
void countCall(void* context) {
    ++*static_cast<int*>(context);
}

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { errorInit(); }
    // Unique per test process, so parallel test runs never meet.
    std::string name = "zn-test-" + std::to_string(getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    znTestHost host;
    int calls = 0;

    // A raw client on the guard's socket, as another program would make it.
    int connectRaw() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Has to build the same name as makeAddress, byte for byte and with the same length, or
        // the connect finds nobody.
        const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "%s/%u", name.c_str(),
                                    unsigned(getuid()));
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(n));
        if (connect(s, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }
};

TEST_F(SingleInstanceTest, NamesMustBeOnePlainComponent) {
    const char* bad[] = {"", ".", "..", "a/b", "../up", "with space", "caf\xc3\xa9", "semi;colon"};
    for (const char* badName : bad) {
        errorInit();
        znwSingleInstance guard;
        EXPECT_FALSE(guard.setNames(badName, "map")) << badName;
        EXPECT_FALSE(guard.setNames("mutex", badName)) << badName;
        EXPECT_EQ(recordedError(), "inst-name:" + std::string(badName));
        // Still null although "mutex" was a good name in the second call: both names are checked
        // before either is copied.
        EXPECT_EQ(guard.mutexName(), nullptr);
    }
    znwSingleInstance guard;
    // 97 is one past the limit of 96 that sun_path leaves on Linux.
    EXPECT_FALSE(guard.setNames(std::string(97, 'n').c_str(), "map")); // too long for a socket name
    EXPECT_FALSE(guard.setNames(nullptr, "map"));
    // Succeeds after two refusals, because a failed setNames does not use up the one chance to set
    // them.
    EXPECT_TRUE(guard.setNames(std::string(96, 'n').c_str(), "map"));
    EXPECT_FALSE(guard.setNames("again", "map")); // once
    EXPECT_EQ(std::string(guard.mappingName()), "map");
}

TEST_F(SingleInstanceTest, SecondInstanceFindsTheFirstAndBringsItForward) {
    znwSingleInstance first, second;
    ASSERT_TRUE(first.setNames(name.c_str(), "map"));
    // Starts out true to show that activateRunning clears it when nobody answers.
    bool found = true;
    ASSERT_TRUE(first.activateRunning(found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(first.create(countCall, &calls));
    ASSERT_TRUE(first.holding());
    EXPECT_EQ(first.poll(), 0);

    ASSERT_TRUE(second.setNames(name.c_str(), "map"));
    // Connects and sends while first is not polling; the request waits in the socket until the
    // poll below.
    ASSERT_TRUE(second.activateRunning(found));
    EXPECT_TRUE(found);
    // The bind fails because first has the name, yet create still answers true.
    EXPECT_TRUE(second.create(nullptr, nullptr)); // cannot hold it, starts all the same
    EXPECT_FALSE(second.holding());

    // One poll is enough, since it accepts the connection and reads the request in the same call.
    EXPECT_EQ(first.poll(), 1);
    EXPECT_EQ(calls, 1);
    // The client was dropped once served, so its request is not counted again.
    EXPECT_EQ(first.poll(), 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(SingleInstanceTest, GuardGoesWithItsHolder) {
    {
        znwSingleInstance first;
        ASSERT_TRUE(first.setNames(name.c_str(), "map"));
        ASSERT_TRUE(first.create(countCall, &calls));
        ASSERT_TRUE(first.holding());
        // The destructor calls close again at the end of the block, so a second close must do no
        // harm.
        first.close();
        EXPECT_FALSE(first.holding());
        EXPECT_EQ(first.mutexName(), nullptr);
    }
    znwSingleInstance next, later;
    ASSERT_TRUE(next.setNames(name.c_str(), "map"));
    bool found = true;
    // The name went with first's listening socket, so the connect is refused and found becomes
    // false.
    ASSERT_TRUE(next.activateRunning(found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(next.create(countCall, &calls));
    EXPECT_TRUE(next.holding());

    ASSERT_TRUE(later.setNames(name.c_str(), "map"));
    ASSERT_TRUE(later.activateRunning(found));
    EXPECT_TRUE(found);
    // The new holder gets the request, which shows that the name now leads to it.
    EXPECT_EQ(next.poll(), 1);
}

TEST_F(SingleInstanceTest, WithoutNamesThereIsNoGuard) {
    znwSingleInstance guard;
    bool found = true;
    // Without names no socket is tried: found is cleared and the call still succeeds.
    EXPECT_TRUE(guard.activateRunning(found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(guard.create(countCall, &calls));
    EXPECT_FALSE(guard.holding());
    EXPECT_EQ(guard.poll(), 0);
}

TEST_F(SingleInstanceTest, OnlyTheWholeRequestCounts) {
    znwSingleInstance first;
    ASSERT_TRUE(first.setNames(name.c_str(), "map"));
    ASSERT_TRUE(first.create(countCall, &calls));

    const int silent = connectRaw();
    const int junk = connectRaw();
    ASSERT_GE(silent, 0);
    ASSERT_GE(junk, 0);
    // Right in length but wrong at the third byte, so the comparison fails although all 5 bytes
    // came.
    ASSERT_EQ(send(junk, "fr0nt", 5, 0), 5);
    ASSERT_EQ(send(silent, "fro", 3, 0), 3);
    EXPECT_EQ(first.poll(), 0); // half a request waits for the rest, junk is dropped
    // Completes the 3 bytes kept from the earlier poll: 3 + 2 makes the full 5.
    ASSERT_EQ(send(silent, "nt", 2, 0), 2);
    EXPECT_EQ(first.poll(), 1);
    EXPECT_EQ(calls, 1);
    ::close(silent);
    ::close(junk);

    const int gone = connectRaw();
    ASSERT_GE(gone, 0);
    ::close(gone);
    // The closed connection is still accepted, but its read gives 0 bytes, so it is dropped
    // without a call.
    EXPECT_EQ(first.poll(), 0);
    EXPECT_EQ(calls, 1);
}

} // namespace
