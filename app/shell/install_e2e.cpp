// The game as a player gets it: installed with `cmake --install` into a prefix, or unpacked from the
// Debian package, the prefix made read-only, then started under the real X server with only the
// player's data folder to write in. A first start makes that folder and writes the default
// options; the player plays into a new game and saves, quits, and a second start continues from
// the save. Everything the game wrote is in the data folder, for the player alone, and the prefix
// is as it was installed. The Debian package is laid out as Debian's games are, and Debian's own
// checker finds nothing wrong with it.
//
// CI runs as root, for whom no write bit stops a write: the prefix is made read-only all the same
// (which holds for anyone else), and what proves that nothing was written is the prefix's state,
// taken before the first start and again after the last (every entry's name, kind, mode, size,
// time and bytes; a folder's time changes with every entry made or removed in it).

#include "app/shell/frame_loop.h"
#include "app/shell/test_program.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>
#include <png.h>

namespace programtest {

namespace {

// A command's exit code, its standard output (and error) into `output`.
int runInto(const std::vector<std::string>& args, const fs::path& output) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every entry under a folder, by its path there: kind, mode, size, time and the bytes of a file.
using TreeState = std::map<std::string, std::string>;
TreeState treeState(const fs::path& root) {
    TreeState out;
    std::error_code ec;
    const auto describe = [](const fs::path& p) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0) return std::string("gone");
        std::ostringstream s;
        s << std::oct << st.st_mode << std::dec << " " << st.st_size << " " << st.st_mtim.tv_sec << "."
          << st.st_mtim.tv_nsec;
        if (S_ISREG(st.st_mode)) s << " " << std::hash<std::string>{}(readAll(p));
        return s.str();
    };
    out["."] = describe(root);
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        out[fs::relative(it->path(), root).string()] = describe(it->path());
    return out;
}

std::string differences(const TreeState& before, const TreeState& after) {
    std::string out;
    for (const auto& [path, state] : after)
        if (!before.count(path))
            out += "made: " + path + "\n";
        else if (before.at(path) != state)
            out += "changed: " + path + "\n";
    for (const auto& [path, state] : before)
        if (!after.count(path)) out += "removed: " + path + "\n";
    return out;
}

// Every write bit off, or (`writable`) the owner's back on, so that the scratch folder can go.
void setWritable(const fs::path& root, bool writable) {
    std::error_code ec;
    const auto apply = [writable](const fs::path& p) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return;
        chmod(p.c_str(), writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~mode_t(0222)));
    };
    apply(root);
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        apply(it->path());
}

// The width and height a PNG's header gives, 0 when it is none.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& file) {
    const std::string bytes = readAll(file);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    const auto be32 = [&bytes](size_t at) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// The pixels of a PNG file as 0xAARRGGBB, straight alpha, read by libpng itself; empty when it
// cannot be read.
std::vector<uint32_t> pngArgb(const fs::path& file, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> out;
    width = height = 0;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return out;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        out.push_back(uint32_t(rgba[i + 3]) << 24 | uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return out;
}

// A gzipped file's text, "" when it is not one.
std::string gunzipped(const fs::path& file, const fs::path& scratch) {
    const fs::path out = scratch / (file.filename().string() + ".txt");
    if (runInto({"gzip", "-dc", file.string()}, out) != 0) return "";
    return readAll(out);
}

std::string dayLogIn(const fs::path& root) {
    std::string log;
    std::error_code ec;
    std::vector<fs::path> days;
    for (const auto& e : fs::directory_iterator(root / "dlog", ec)) days.push_back(e.path());
    std::sort(days.begin(), days.end());
    for (const fs::path& d : days) log += readAll(d);
    return log;
}

void expectInOrder(const std::string& log, std::initializer_list<const char*> lines) {
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
}

// The scratch folder of one test: the helpers' program folder, whose "game" becomes a link to the
// installed executable, so that the helpers start it; the prefix, the data folder and the home
// lie in it too. Its write bits come back before it is removed.
struct Scratch {
    Scratch() : program(false) {
        fs::remove(program.folder / "game");
        fs::remove(program.folder / "option.ini");
    }
    ~Scratch() { setWritable(program.folder, true); }
    void linkTo(const fs::path& executable) { fs::create_symlink(executable, program.folder / "game"); }
    fs::path at(const char* name) const { return program.folder / name; }
    ProgramFolder program;
};

// Runs the installed game as a player would, with `environment` ("NAME=value") over the test's:
// a first start makes `root`, the player's data folder, and writes the options there; then a new
// game in the third slot is saved and continued from the title by a second start. `shots` names
// the screenshots; `themeIcon` is the install's 64-pixel icon, which the window shows.
void playInstalled(Scratch& scratch, const fs::path& root, const std::vector<std::string>& environment,
                   const std::string& shots, const fs::path& themeIcon) {
    Display x;
    ZN_REQUIRE_DISPLAY(x);
    ASSERT_FALSE(fs::exists(root));
    ASSERT_EQ(runTool({"xdotool", "mousemove", "5", "5"}), 0);

    // The first start, until the game is up.
    {
        Child first = start(scratch.program, "first.err", false, environment);
        ASSERT_GT(first.pid, 0);
        const Window w = x.waitForWindow(first.pid, 30s);
        ASSERT_NE(w, 0u) << readAll(first.errors);
        // The window shows the program's icon, the theme's 64-pixel picture, read from the package.
        int iconWidth = 0, iconHeight = 0, themeWidth = 0, themeHeight = 0;
        const std::vector<uint32_t> icon = x.windowIcon(w, iconWidth, iconHeight);
        const std::vector<uint32_t> theme = pngArgb(themeIcon, themeWidth, themeHeight);
        ASSERT_EQ(themeWidth, 64);
        EXPECT_EQ(iconWidth, 64);
        EXPECT_EQ(iconHeight, 64);
        EXPECT_TRUE(icon == theme) << "the window's icon is the theme's picture, pixel for pixel";
        // A first start asks for the language in the game's window: its first radio, English, at
        // base (62, 83) in the panel laid out for 320 x 240, at the window's magnification. Return
        // takes it, "region" keeps it, and the game starts.
        Shot shot;
        const auto dialog = [&shot] {
            const int m = shot.width / 320;
            return m >= 1 && pixelsNotOfCaption(shot, expectedText("English", 62, 83, m)) == 0;
        };
        const auto asked = std::chrono::steady_clock::now() + 20s;
        while (!dialog() && std::chrono::steady_clock::now() < asked) {
            x.keepFocus(w, std::chrono::steady_clock::now() + 100ms);
            shot = take(x, w);
        }
        keep(shot, (shots + "_1_language").c_str());
        ASSERT_TRUE(dialog()) << readAll(first.errors);
        tapKey(x, w, "Return");
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (dayLogIn(root).find(",- game init end\n") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            x.keepFocus(w, std::chrono::steady_clock::now() + 100ms);
        EXPECT_EQ(readAll(root / "profile" / "region"), int32Bytes(0));
        // Its first frames: the splash over the window.
        const auto splash = [&shot] { return shot.width > 10 && shot.height > 10 && splashBackground(shot); };
        const auto shown = std::chrono::steady_clock::now() + 10s;
        while (!splash() && std::chrono::steady_clock::now() < shown) {
            x.keepFocus(w, std::chrono::steady_clock::now() + 100ms);
            shot = take(x, w);
        }
        keep(shot, (shots + "_1_first_start").c_str());
        EXPECT_TRUE(splash()) << "the game draws";
        x.askToClose(w);
        ASSERT_EQ(finish(first, 20s), 0) << readAll(first.errors);
    }
    EXPECT_EQ(readAll(root / "option.ini"), defaultOptionText);
    for (const char* made : {"dlog", "profile", "save"}) EXPECT_TRUE(fs::is_directory(root / made)) << made;
    expectInOrder(dayLogIn(root), {",start\n", ",ctlgimpted\n", ",- lang begin\n", ",set lang: en\n",
                                   ",- game init end\n", ",end\n"});

    // The helpers look at the window at magnification 2.
    std::ofstream(root / "profile" / "screensize.bin", std::ios::binary) << int32Bytes(2);
    const size_t before = dayLogIn(root).size();
    Child child = start(scratch.program, "play.err", false, environment);
    ASSERT_GT(child.pid, 0);
    Window w = x.waitForWindow(child.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(child.errors);
    ASSERT_TRUE(throughTheIntro(x, w)) << readAll(child.errors);
    // A list takes keys 8 updates after it is shown (12 frames are given); a talk's page or its
    // answers once they await ok.
    const auto okOnceAwaited = [&] {
        Shot awaiting;
        if (waitForOkAwaited(x, w, awaiting)) x.waitFrames(w, framesBeforeOk(awaiting));
        tapKey(x, w, "z");
    };
    ASSERT_TRUE(waitForWords(x, w, "Choose a slot to play.", 16, 24, 32, (shots + "_2_slots").c_str()));
    x.waitFrames(w, 12);
    tapKeys(x, w, {"Down", "Down", "z"});
    ASSERT_TRUE(waitForWords(x, w, "Play in this slot?", 16, 24, 32, (shots + "_3_play_here").c_str()));
    tapKeys(x, w, {"Up", "z"});
    // The opening drama and the first words at the harbour, pressed through; then the menu's Save.
    const auto talked = std::chrono::steady_clock::now() + 60s;
    while (dayLogIn(root).find(",*[arrive]\n", before) == std::string::npos &&
           std::chrono::steady_clock::now() < talked) {
        tapKey(x, w, "z");
        x.waitFrames(w, 24);
    }
    keep(take(x, w), (shots + "_4_new_game").c_str());
    for (int i = 0; i < 8; ++i) {
        tapKey(x, w, "z");
        x.waitFrames(w, 24);
    }
    tapKey(x, w, "a");
    x.waitFrames(w, 30);
    tapKeys(x, w, {"Down", "Down", "z"});
    ASSERT_TRUE(waitForWords(x, w, "Save the game?", 72, 94, 94, (shots + "_5_save").c_str()));
    okOnceAwaited();
    ASSERT_TRUE(waitForWords(x, w, "Choose a slot to save into.", 16, 24, 32, (shots + "_6_save_into").c_str()));
    x.waitFrames(w, 12);
    tapKey(x, w, "z");
    Shot shot;
    ASSERT_TRUE(waitForPicture(x, w, shot, inTheHarbour)) << "back in the room";
    x.waitFrames(w, 60);
    keep(take(x, w), (shots + "_7_saved").c_str());
    x.askToClose(w);
    ASSERT_EQ(finish(child, 20s), 0) << readAll(child.errors);
    const std::string played = dayLogIn(root).substr(before);
    EXPECT_EQ(played.find("Err:"), std::string::npos) << played;
    expectInOrder(played, {",*[StartSlot]\n", ",*[SureStart]\n", ",fld-ent:newgame\n", ",*[prologue]\n",
                           ",*[arrive]\n", ",*[sureSave]\n", ",*[SaveSlot]\n",
                           ",*[AfterSave]\n", ",end\n"});
    const std::string saved = imageRecords(readAll(root / "save" / "game.sav"))["profile2"];
    ASSERT_FALSE(saved.empty()) << "slot 3 in the save image";

    Child second = start(scratch.program, "continue.err", false, environment);
    ASSERT_GT(second.pid, 0);
    w = x.waitForWindow(second.pid, 30s);
    ASSERT_NE(w, 0u) << readAll(second.errors);
    ASSERT_TRUE(throughTheIntro(x, w)) << readAll(second.errors);
    ASSERT_TRUE(waitForWords(x, w, "Welcome back.", 8, 24, 32, (shots + "_8_title").c_str()));
    tapKey(x, w, "z");
    ASSERT_TRUE(waitForPicture(x, w, shot, inTheHarbour)) << "the saved room";
    x.waitFrames(w, 60);
    keep(take(x, w), (shots + "_9_continued").c_str());
    x.askToClose(w);
    ASSERT_EQ(finish(second, 20s), 0) << readAll(second.errors);
    const std::string continued = dayLogIn(root).substr(before + played.size());
    EXPECT_EQ(continued.find("Err:"), std::string::npos) << continued;
    expectInOrder(continued, {",*[ThereIsRelay]\n", ",fld-ent:IN\n", ",scene[field]\n", ",end\n"});

    // Everything the game wrote is in the data folder.
    EXPECT_TRUE(fs::is_regular_file(root / "profile" / "region"));
    EXPECT_EQ(readAll(root / "profile" / "screensize.bin"), int32Bytes(2));
    EXPECT_EQ(readAll(root / "option.ini"), defaultOptionText) << "the options stay the player's";
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(root)) top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::string>{"dlog", "option.ini", "profile", "save"}));
    // The player's alone: the folder and its folders 0700, every file 0600 (but the screen size,
    // which the test wrote itself).
    int files = 0;
    const auto expectMode = [&files, &root](const fs::path& p) {
        if (p == root / "profile" / "screensize.bin") return;
        struct stat st {};
        ASSERT_EQ(lstat(p.c_str(), &st), 0) << p;
        if (S_ISDIR(st.st_mode)) {
            EXPECT_EQ(st.st_mode & 07777, 0700u) << p;
        } else {
            EXPECT_TRUE(S_ISREG(st.st_mode)) << p;
            EXPECT_EQ(st.st_mode & 07777, 0600u) << p;
            ++files;
        }
    };
    expectMode(root);
    for (const auto& e : fs::recursive_directory_iterator(root)) expectMode(e.path());
    EXPECT_GE(files, 4) << "the options, the day log, the region, the save image";
}

// The two layouts: `cmake --install` into a prefix, and the Debian package's, as Debian's games are.
struct Layout {
    const char* programs; // the folder of the executable, beside the prefix's others
    const char* package;  // the folder of data.bin
    const char* other;    // the other layout's folder of the executable, which is not there
    bool debian;
};
constexpr Layout fromSources{"bin", "share/kix", "games", false};
constexpr Layout debianLayout{"games", "share/games/kix", "bin", true};

// The authors of GNU Unifont as its own copyright file names them (the Copyright field of its
// first paragraph, a line each, without the years).
std::vector<std::string> unifontAuthors() {
    std::istringstream in(readAll("/usr/share/doc/unifont/copyright"));
    std::vector<std::string> out;
    bool inField = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!out.empty()) break;
            continue;
        }
        std::string value;
        if (line.rfind("Copyright:", 0) == 0) {
            inField = true;
            value = line.substr(10);
        } else if (inField && (line[0] == ' ' || line[0] == '\t')) {
            value = line;
        } else {
            inField = false;
            continue;
        }
        std::istringstream words(value);
        std::string years, name, word;
        words >> years;
        while (words >> word) name += (name.empty() ? "" : " ") + word;
        if (!name.empty()) out.push_back(name);
    }
    return out;
}

// What an install holds: the game alone in its folder, its package, the desktop entry (which the
// desktop's own checker passes), the icons at every size, the manual page, the README and the
// copyright; the Debian package its changelog, an install from the sources the text of the GPL.
void expectInstalled(const fs::path& prefix, const Layout& layout, const fs::path& scratch) {
    std::vector<std::string> programs;
    for (const auto& e : fs::directory_iterator(prefix / layout.programs))
        programs.push_back(e.path().filename().string());
    EXPECT_EQ(programs, std::vector<std::string>{"kix"}) << "no tool and no test is installed";
    EXPECT_FALSE(fs::exists(prefix / layout.other)) << layout.other;
    EXPECT_EQ(readAll(prefix / layout.package / "data.bin"), readAll(ZN_DATA_PACKAGE));
    EXPECT_EQ(fs::exists(prefix / "share/kix"), !layout.debian);
    EXPECT_EQ(fs::exists(prefix / "share/games"), layout.debian);
    const fs::path entry = prefix / "share/applications/kix.desktop";
    EXPECT_EQ(runInto({"desktop-file-validate", entry.string()}, scratch / "validate.txt"), 0)
        << readAll(scratch / "validate.txt");
    EXPECT_EQ(readAll(scratch / "validate.txt"), "") << "not even a hint";
    const std::string text = readAll(entry);
    for (const char* line : {"\nExec=kix\n", "\nIcon=kix\n", "\nCategories=Game;ActionGame;\n", "\nName=Kix\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    for (const char* language : {"", "[ja]", "[fr]", "[de]", "[es]", "[it]", "[pt]", "[ru]", "[zh_CN]"})
        EXPECT_NE(text.find(std::string("\nComment") + language + "="), std::string::npos) << language;
    for (const uint32_t side : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        EXPECT_EQ(pngSize(prefix / "share/icons/hicolor" / size / "apps/kix.png"), std::make_pair(side, side))
            << size;
    }

    // The manual page, section 6, gzipped: it says that the program takes no arguments, and names
    // the two roots of the game's files and the environment it reads.
    const std::string manual = gunzipped(prefix / "share/man/man6/kix.6.gz", scratch);
    EXPECT_NE(manual.find("\n.TH KIX 6 "), std::string::npos) << manual.substr(0, 200);
    for (const char* named : {"no options and no arguments", "/usr/share/games/kix/data.bin", "/share/kix/data.bin",
                              "$XDG_DATA_HOME/kix", "~/.local/share/kix", ".B XDG_DATA_HOME", ".B HOME", "SDL_VIDEODRIVER",
                              "then System, then Language"})
        EXPECT_NE(manual.find(named), std::string::npos) << named;

    const fs::path doc = prefix / "share/doc/kix";
    EXPECT_EQ(readAll(doc / "README.md").rfind("# kix\n", 0), 0u);
    // Machine-readable, with the fonts' licence and every author of GNU Unifont.
    const std::string copyright = readAll(doc / "copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    EXPECT_NE(copyright.find("\nLicense: GPL-2+\n"), std::string::npos);
    const std::vector<std::string> authors = unifontAuthors();
    EXPECT_GE(authors.size(), 5u);
    for (const std::string& author : authors) EXPECT_NE(copyright.find(author), std::string::npos) << author;
    EXPECT_EQ(fs::exists(doc / "changelog.Debian.gz"), layout.debian);
    EXPECT_EQ(fs::exists(doc / "GPL-2"), !layout.debian);
    if (!layout.debian) {
        EXPECT_NE(readAll(doc / "GPL-2").find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    }
}

// The installed game with XDG_DATA_HOME given, or unset with HOME given.
void installAndPlay(const char* shots, bool withDataHome) {
    Scratch scratch;
    const fs::path prefix = scratch.at("prefix");
    ASSERT_EQ(runInto({ZN_CMAKE_COMMAND, "--install", ZN_BUILD_DIR, "--prefix", prefix.string()},
                      scratch.at("install.txt")),
              0)
        << readAll(scratch.at("install.txt"));
    ASSERT_NO_FATAL_FAILURE(expectInstalled(prefix, fromSources, scratch.program.folder));
    scratch.linkTo(prefix / "bin/kix");
    setWritable(prefix, false);
    const TreeState installed = treeState(prefix);

    std::optional<znScopedEnv> unset;
    std::vector<std::string> environment;
    fs::path root;
    if (withDataHome) {
        environment.push_back("XDG_DATA_HOME=" + scratch.at("data").string());
        root = scratch.at("data") / "kix";
    } else {
        unset.emplace("XDG_DATA_HOME", nullptr);
        fs::create_directories(scratch.at("home"));
        environment.push_back("HOME=" + scratch.at("home").string());
        root = scratch.at("home") / ".local/share/kix";
    }
    ASSERT_NO_FATAL_FAILURE(
        playInstalled(scratch, root, environment, shots, prefix / "share/icons/hicolor/64x64/apps/kix.png"));
    EXPECT_EQ(differences(installed, treeState(prefix)), "") << "nothing is written into the prefix";
    if (!withDataHome)
        for (const char* level : {".local", ".local/share", ".local/share/kix"}) {
            struct stat st {};
            ASSERT_EQ(stat((scratch.at("home") / level).c_str(), &st), 0) << level;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << level << ": made for the player alone";
        }
}

} // namespace

TEST(Installed, RunsFromAReadOnlyPrefixAndWritesIntoXdgDataHome) {
    installAndPlay("installed_xdg", true);
}

TEST(Installed, WithoutXdgDataHomeItWritesUnderHome) {
    installAndPlay("installed_home", false);
}

// Debian's checker, with its informational tags and the tags the package overrides: none is an
// error or a warning, and of the others only these stay, each for its reason ('O' overridden by
// dist/lintian-overrides, 'I' informational).
const std::map<std::string, std::pair<char, const char*>> lintianTagsThatStay = {
    {"initial-upload-closes-no-bugs", {'O', "the package is not uploaded to Debian: no bug of Debian's to close"}},
};

TEST(Installed, TheDebianPackageIsLaidOutAsDebiansGamesAndRunsUnpacked) {
    Scratch scratch;
    ASSERT_EQ(runInto({ZN_CPACK_COMMAND, "-G", "DEB", "--config", std::string(ZN_BUILD_DIR) + "/CPackConfig.cmake",
                       "-B", scratch.at("deb").string()},
                      scratch.at("cpack.txt")),
              0)
        << readAll(scratch.at("cpack.txt"));
    fs::path deb;
    for (const auto& e : fs::directory_iterator(scratch.at("deb")))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << readAll(scratch.at("cpack.txt"));
    EXPECT_EQ(deb.filename().string().rfind("kix_", 0), 0u) << deb;

    // The package tools named what the game links; zlib and libvorbis come in through libpng's
    // and vorbisfile's own dependencies.
    ASSERT_EQ(runInto({"dpkg-deb", "-f", deb.string(), "Depends"}, scratch.at("depends.txt")), 0);
    std::set<std::string> named;
    std::istringstream depends(readAll(scratch.at("depends.txt")));
    for (std::string item; std::getline(depends, item, ',');) {
        std::istringstream words(item);
        std::string name;
        words >> name;
        named.insert(name);
    }
    for (const char* library : {"libsdl2-2.0-0", "libpng16-16", "libvorbisfile3", "libgl1", "libc6", "libstdc++6"})
        EXPECT_EQ(named.count(library), 1u) << library << " in " << readAll(scratch.at("depends.txt"));
    ASSERT_EQ(runInto({"dpkg-deb", "-f", deb.string(), "Package", "Section", "Version"}, scratch.at("fields.txt")), 0);
    const std::string fields = readAll(scratch.at("fields.txt"));
    EXPECT_EQ(fields.rfind("Package: kix\nSection: games\nVersion: ", 0), 0u) << fields;
    const size_t versionAt = fields.find("Version: ") + 9;
    const std::string version = fields.substr(versionAt, fields.find('\n', versionAt) - versionAt);

    // Debian's checker finds no error and no warning; its notes are only those that stay. (An
    // overridden tag that is shown counts as its own kind for the exit code: warnings are told
    // by the lines, which name every tag.)
    const int checked = runInto({"lintian", "--display-info", "--show-overrides", "--fail-on", "error",
                                 "--tag-display-limit", "0", deb.string()},
                                scratch.at("lintian.txt"));
    const std::string report = readAll(scratch.at("lintian.txt"));
    EXPECT_EQ(checked, 0) << report;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        // Lintian's own remarks and the notes ("N:", the reasons of the overrides) name no tag.
        if (line.size() < 3 || line[1] != ':' || line[2] != ' ' || line[0] == 'N') continue;
        std::istringstream words(line.substr(3));
        std::string package, tag;
        words >> package >> tag;
        const auto stays = lintianTagsThatStay.find(tag);
        EXPECT_TRUE(stays != lintianTagsThatStay.end() && stays->second.first == line[0]) << line;
    }

    const fs::path unpacked = scratch.at("unpacked");
    ASSERT_EQ(runInto({"dpkg-deb", "-x", deb.string(), unpacked.string()}, scratch.at("unpack.txt")), 0)
        << readAll(scratch.at("unpack.txt"));
    ASSERT_NO_FATAL_FAILURE(expectInstalled(unpacked / "usr", debianLayout, scratch.program.folder));
    // The changelog's first entry is of the package's version.
    const std::string changelog = gunzipped(unpacked / "usr/share/doc/kix/changelog.Debian.gz", scratch.program.folder);
    EXPECT_EQ(changelog.rfind("kix (" + version + ") ", 0), 0u) << changelog << version;

    scratch.linkTo(unpacked / "usr/games/kix");
    setWritable(unpacked, false);
    const TreeState installed = treeState(unpacked);
    const fs::path data = scratch.at("data");
    ASSERT_NO_FATAL_FAILURE(playInstalled(scratch, data / "kix", {"XDG_DATA_HOME=" + data.string()}, "debian",
                                          unpacked / "usr/share/icons/hicolor/64x64/apps/kix.png"));
    EXPECT_EQ(differences(installed, treeState(unpacked)), "") << "nothing is written into the package's tree";
}

} // namespace programtest
