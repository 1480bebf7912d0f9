// The unittrace program: the trace on standard output and status 0; a bad scenario line on
// standard error and status 1; a wrong call its usage on standard error and status 2.
#include "tests/support/test_host.h"
#include "tests/support/test_spawn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Unittrace, StatusAndStreamsTellTheOutcome) {
    znTestHost host;
    host.writeFile("fall.txt", "cell 16 16\nrow 0 0 0\nrow 0 0 0\nunit npc 1 24 8 0 2 0 0x0041\nupdates 2\n");
    host.writeFile("bad.txt", "cell 16 16\nunit npc 1 2 3\n");
    const std::string out = host.path("out.txt"), err = host.path("err.txt");
    // Each case names the start of both streams. An empty start means the stream has to stay
    // empty.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* outStarts;
        const char* errStarts;
    } cases[] = {
        {{host.path("fall.txt")}, 0, "update 1\n", ""},
        {{host.path("bad.txt")}, 1, "", "line 2:"},
        {{host.path("none.txt")}, 1, "", "unittrace: cannot read"},
        {{}, 2, "", "usage: unittrace SCENARIO"},
        {{"a", "b"}, 2, "", "usage: unittrace SCENARIO"},
        {{"--help"}, 0, "usage: unittrace SCENARIO", ""},
    };
    for (const auto& c : cases) {
        // The case is const, so its arguments are copied before the program's own path goes in
        // front of them.
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), ZN_PROGRAM_PATH);
        EXPECT_EQ(runProgram(args, out, err), c.status) << (c.args.empty() ? "" : c.args[0]);
        const std::string printed = host.readFile("out.txt"), errors = host.readFile("err.txt");
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. An empty prefix matches any text, which is why the checks below compare
        // with "".
        EXPECT_EQ(printed.rfind(c.outStarts, 0), 0u) << printed;
        EXPECT_EQ(errors.rfind(c.errStarts, 0), 0u) << errors;
        if (!*c.outStarts) {
            EXPECT_EQ(printed, "");
        }
        if (!*c.errStarts) {
            EXPECT_EQ(errors, "");
        }
    }
}

} // namespace
