// The uishot program: its arguments, the PNG it writes, how it tells of bad data and of a missing
// display. It is copied into a folder of its own with the package the case asks for.
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// An entry of the package that replaces the demo's.
struct Replaced {
    // Group, name and extension pick the entry, data is its new content. The tests fill these by
    // position, so the order matters.
    std::string group, name, extension, data;
};

// A temporary folder holding a copy of the program, its options and its package, removed with the
// object. Tests therefore share no files, and a case can change the package without touching the
// built one.
class ToolFolder {
public:
    // The demo package, with entries replaced.
    explicit ToolFolder(const std::vector<Replaced>& replaced = {}) {
        // mkdtemp() writes the final name over the X's, so it needs the string's own writable
        // buffer.
        std::string tmpl = (fs::temp_directory_path() / "zn-uishot-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) folder = made;
        fs::copy_file(ZN_PROGRAM_PATH, folder / "uishot");
        std::ofstream(folder / "option.ini") << "draw = OpenGL\nquicktalk = no\n";
        if (replaced.empty()) {
            fs::copy_file(ZN_DATA_PACKAGE, folder / "data.bin");
            return;
        }
        dpPackage package, generated;
        std::string error;
        const char* source = std::getenv("ZN_SOURCE_DIR");
        // The chain stops at the first failure, whose text is then shown. It is an EXPECT because
        // the ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(dpReadTree(std::string(source ? source : ".") + "/data", package, error) &&
                    dpReadTree(ZN_GENDATA_DIR, generated, error) &&
                    dpMergeTree(package, std::move(generated), error))
            << error;
        for (const Replaced& r : replaced)
            for (dpGroup& g : package.groups) {
                // A replacement whose group is not in the package adds nothing.
                if (g.name != r.group) continue;
                // erase() gives the iterator after the removed entry, so the loop steps on by
                // itself only when it keeps one.
                for (auto it = g.entries.begin(); it != g.entries.end();)
                    it = it->name == r.name && it->extension == r.extension ? g.entries.erase(it) : it + 1;
                // Added whether or not an old entry was found, so this can also bring in a new
                // one.
                g.entries.push_back({r.name, r.extension, -1, r.data, "test"});
            }
        std::ofstream(folder / "data.bin", std::ios::binary) << dpEncode(package);
    }
    ~ToolFolder() {
        // The overload with an error code does not throw on a failed removal, which would be fatal
        // in a destructor.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Runs the tool with the arguments; its exit code, stderr in `errors`. `display` off leaves
    // DISPLAY out of its environment; `ci` sets CI. The sound driver is SDL's dummy one whatever the
    // test command set: a machine without a sound card would have its driver warn on stderr.
    int run(const std::vector<std::string>& args, bool display = true, bool ci = false) {
        const fs::path errorFile = folder / "errors.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opens the file as the child's descriptor 2. It is truncated each time, so `errors` holds
        // the last run alone.
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            // The lengths take in the "=", so only the exact variable names match. The other two
            // go along with DISPLAY, since SDL could still find a video driver through them.
            const bool isDisplay = std::strncmp(*e, "DISPLAY=", 8) == 0 ||
                                   std::strncmp(*e, "WAYLAND_DISPLAY=", 16) == 0 ||
                                   std::strncmp(*e, "SDL_VIDEODRIVER=", 16) == 0;
            if (std::strncmp(*e, "ZN_REQUIRE_DISPLAY=", 19) != 0 &&
                std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0 && (display || !isDisplay))
                env.emplace_back(*e);
        }
        env.emplace_back("SDL_AUDIODRIVER=dummy");
        // The inherited value was filtered out above, so only `ci` decides whether the tool must
        // have a display, not the way the tests were launched.
        if (ci) env.emplace_back("ZN_REQUIRE_DISPLAY=1");
        // Filled only once env is complete: a growing vector may move its strings and leave these
        // pointers dangling. Both this array and argv must end in a null pointer.
        std::vector<char*> envp;
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {(folder / "uishot").string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        // If the spawn fails, this stays -1, whose low bits do not read as a normal exit, so run()
        // returns -1. A tool killed by a signal gives -1 as well.
        int status = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
            waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        errors = readAll(errorFile);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Looks at DISPLAY alone, so a session that offers only Wayland counts as having no display.
    bool displayed() const { return std::getenv("DISPLAY") != nullptr; }

    fs::path folder;
    std::string errors;
};

// A macro and not a function, because FAIL and GTEST_SKIP return from the function they stand in,
// which has to be the test itself.
#define ZN_REQUIRE_X(tool)                                                                                   \
    do {                                                                                                     \
        if (!(tool).displayed()) {                                                                           \
            if (displayRequired()) FAIL() << "no X display, and the test command needs the window tests";    \
            GTEST_SKIP() << "no X display";                                                                  \
        }                                                                                                    \
    } while (0)

TEST(UiShotProgram, WritesTheFrameAsAPicture) {
    ToolFolder tool;
    ZN_REQUIRE_X(tool);
    const fs::path out = tool.folder / "banner.png";
    ASSERT_EQ(tool.run({"banner", "30", out.string()}), 0) << tool.errors;
    EXPECT_EQ(tool.errors, "");
    FILE* file = std::fopen(out.c_str(), "rb");
    znStream stream;
    ASSERT_TRUE(file && stream.attachRead(file));
    znSurface picture;
    ASSERT_TRUE(picture.create(0, 0, "shot") && picture.loadPngAt(stream, 1, "1"));
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
    // The bottom left corner, far from the banner at the top, so only the background is there.
    const uint8_t* corner = picture.pixel(0, 239);
    EXPECT_EQ(corner[0], 128) << "the grey screen";
    EXPECT_EQ(corner[3], 255);
    // Kept for a person to look at.
    for (const char* piece : {"letterbox", "credits", "numpad", "panel"})
        EXPECT_EQ(tool.run({piece, "30", (tool.folder / (std::string(piece) + ".png")).string()}), 0)
            << tool.errors;
}

// No arguments, too few, an unknown piece, a negative count and a count with trailing text all
// give exit code 2 and the usage text. There is no display check, so the tool has to refuse them
// without needing a window.
TEST(UiShotProgram, Arguments) {
    ToolFolder tool;
    for (const auto& args : std::vector<std::vector<std::string>>{{},
                                                                  {"banner"},
                                                                  {"curtain", "1", "x.png"},
                                                                  {"banner", "-1", "x.png"},
                                                                  {"banner", "3x", "x.png"}}) {
        EXPECT_EQ(tool.run(args), 2);
        EXPECT_NE(tool.errors.find("usage: uishot"), std::string::npos) << tool.errors;
    }
}

// Exit code 77 is the one that test runners such as Automake's count as skipped. When the display
// is required, the same lack of a window becomes a plain failure with code 1.
TEST(UiShotProgram, WithoutADisplay) {
    ToolFolder tool;
    EXPECT_EQ(tool.run({"banner", "1", "x.png"}, false), 77) << tool.errors;
    EXPECT_NE(tool.errors.find("no window"), std::string::npos) << tool.errors;
    EXPECT_EQ(tool.run({"banner", "1", "x.png"}, false, true), 1) << "the test command wants the window";
}

TEST(UiShotProgram, BadDataIsTold) {
    {
        // This areaname.ini leaves out show_sec; the tool must fail with code 1 and name both the
        // file and the missing key.
        ToolFolder tool({{"system", "areaname", "ini", "position = {center-top,0,24}\nfade_sec = 0.5\n"}});
        ZN_REQUIRE_X(tool);
        EXPECT_EQ(tool.run({"banner", "1", (tool.folder / "x.png").string()}), 1);
        EXPECT_NE(tool.errors.find("areaname.ini(show_sec)"), std::string::npos) << tool.errors;
    }
    {
        // A colour that does not parse is recorded; the shot is still taken.
        ToolFolder tool({{"system", "letterbox", "ini", "height = 32\ndelay = 30\ncolor = {0,0\n"}});
        ZN_REQUIRE_X(tool);
        const fs::path out = tool.folder / "x.png";
        EXPECT_EQ(tool.run({"letterbox", "15", out.string()}), 0) << tool.errors;
        // The colour lacks its closing brace. The exit code stays 0, so stderr is the only place
        // where the error shows.
        EXPECT_NE(tool.errors.find("recorded error: ltbxc:{0,0"), std::string::npos) << tool.errors;
        EXPECT_TRUE(fs::exists(out));
    }
}

} // namespace
