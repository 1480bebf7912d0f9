// What the running game costs, and its goals: BM_HarbourGoals plays a new game from the splash
// into free play in the harbour (the player standing on the pier, the harbour's music playing) at
// magnifications 1, 2 and 4, and measures it in one run beside both floors, a bare GL window of the
// same size that clears and swaps and the same with one textured quad; its label gives each figure
// against its goal: CPU at most 35% of a core and at most the textured quad's floor + 5 points,
// resident memory at most the bare window's + 20 MB. Counters: cpu_pct, floor_cpu_pct,
// quad_cpu_pct, goal_cpu_pct, rss_MB, floor_rss_MB, quad_rss_MB, goal_rss_MB, fps, load.
//
// Beside it, the program in a room, standing, at magnifications 1, 2 and 4,
// with the frame drawn at the base size and scaled up once ("offscreen") and drawn straight into
// the window at the magnification ("direct"), on the OpenGL renderer and on the second renderer
// over SDL's accelerated and software drivers; beside it a bare GL window of the same size, the
// floor. Each case starts the program as a player would, waits for the room, and then, while the
// window keeps the focus, takes the process's CPU (all its threads, the GL driver's among them)
// over 5 s and its resident memory at the end. Counters: cpu_pct (of one core), cpu_ms_frame
// (CPU per displayed frame, at the frame rate the program reports for its run), fps, rss_MB, and
// load (the machine's load average, since other programs share it).
//
// The direct path is the one GL takes without framebuffer objects: Mesa is told to offer GL 2.1
// without them (MESA_GL_VERSION_OVERRIDE, MESA_EXTENSION_OVERRIDE), and the day log must show
// "drw-dir"; the offscreen cases must show "drw-off:" (above magnification 1). SDL's software renderer always has targets,
// so it is measured offscreen only, and at magnification 1 the window is the frame's size, which
// both paths draw into straight. With ZN_BENCH_EARLIER_GAME naming a program built from an
// earlier commit, the "earlier" cases run that one instead, as it stands (its day log shows
// neither key), for a comparison with the program before a change in the same run.
//
// Run under an X server whose screen takes magnification 4 (1280 x 960), with Mesa's software GL:
//   xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" env SDL_AUDIODRIVER=dummy
//     SDL_VIDEODRIVER=x11 LIBGL_ALWAYS_SOFTWARE=1 build/bin/bench_shell
#include "app/shell/test_program.h"
#include "engine/platform/gl_window.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

namespace programtest {
namespace {

constexpr int baseWidth = 320, baseHeight = 240;
constexpr auto measured = 5s;

// ---- the bare window, a child of this program

// With ZN_BENCH_BARE_WINDOW=WxHxSxQ in its environment this program is a bare GL window of W x H
// that clears and swaps 60 times a second for S seconds, and nothing else; with Q 1 it also draws
// one textured quad over the window each frame, the least a drawing program has its GL compile.
void runBareWindow(int width, int height, int seconds, bool quad) {
    znGlWindow window;
    znSdlGlContext context;
    if (!window.create("bare", width, height) || !context.create(window.handle())) _exit(1);
    const znGlFunctions& gl = context.functions();
    GLuint texture = 0;
    static const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    if (quad) {
        gl.GenTextures(1, &texture);
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        gl.Enable(GL_TEXTURE_2D);
    }
    const float corners[12] = {-1, -1, 1, -1, -1, 1, 1, -1, 1, 1, -1, 1};
    const float uv[12] = {0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1};
    const uint32_t until = SDL_GetTicks() + static_cast<uint32_t>(seconds) * 1000u;
    while (SDL_GetTicks() < until) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        gl.ClearColor(0, 0, 0.03f, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        if (quad) {
            gl.VertexPointer(2, GL_FLOAT, 0, corners);
            gl.TexCoordPointer(2, GL_FLOAT, 0, uv);
            gl.EnableClientState(GL_VERTEX_ARRAY);
            gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
            gl.DrawArrays(GL_TRIANGLES, 0, 6);
        }
        context.swap();
        SDL_Delay(16);
    }
    context.destroy();
    window.destroy();
    _exit(0);
}

[[maybe_unused]] const bool bareWindowChild = [] {
    int w = 0, h = 0, s = 0, q = 0;
    const char* setting = std::getenv("ZN_BENCH_BARE_WINDOW");
    if (setting && std::sscanf(setting, "%dx%dx%dx%d", &w, &h, &s, &q) == 4) runBareWindow(w, h, s, q != 0);
    // The package is made from the sources, as in the program tests.
    setenv("ZN_SOURCE_DIR", ZN_SOURCE_ROOT, 0);
    return false;
}();

// ---- what a process uses

double cpuSecondsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(all.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n)
        if (n >= 14) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double residentMbOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = -1;
    in >> one;
    return one;
}

// The counts of the day log's main loop line; left as they are without one.
void readMainLoopLine(const std::string& log, unsigned& updates, unsigned& frames, unsigned& ms) {
    const size_t loop = log.find("main loop: ");
    if (loop != std::string::npos)
        std::sscanf(log.c_str() + loop, "main loop: %u updates, %u frames, %u ms", &updates, &frames, &ms);
}

struct Usage {
    double cpuPercent = 0, residentMb = 0;
};

// CPU over `measured` while the window keeps the focus, and the resident memory at its end.
Usage measure(Display* x, Window w, pid_t pid) {
    const double cpu0 = cpuSecondsOf(pid);
    const auto t0 = std::chrono::steady_clock::now();
    if (x)
        x->keepFocus(w, t0 + measured);
    else
        std::this_thread::sleep_for(measured);
    const double cpu1 = cpuSecondsOf(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {100.0 * (cpu1 - cpu0) / wall, residentMbOf(pid)};
}

// ---- the program in a room

struct Room {
    const char* name;  // "00boot" or a zoo room
    int red, green, blue; // a zoo room's fill
};
// The boot room, with an INTRO that only fades in; and the zoo room of the enemies, the falling
// blocks and their shots, the busiest on the screen.
const Room rooms[] = {{"00boot", 0, 0, 0}, {"z07", 80, 60, 100}};
const int magnifications[] = {1, 2, 4};
const struct Renderer {
    const char* name;
    const char* draw;
    const char* driver; // SDL_RENDER_DRIVER, or null
    bool direct;        // can be made to draw straight
} renderers[] = {
    {"opengl", "OpenGL", nullptr, true},
    {"sdl_accelerated", "DirectX11", "opengl", true},
    {"sdl_software", "DirectX11", "software", false},
};

bool roomOnScreen(const Shot& s, const Room& room, int m) {
    if (s.width != baseWidth * m) return false;
    if (std::strcmp(room.name, "00boot") == 0) return roomShown(s, m);
    return s.near(100 * m, 5 * m, room.red, room.green, room.blue) &&
           s.near(200 * m, 5 * m, room.red, room.green, room.blue);
}

void BM_GameInARoom(benchmark::State& state) {
    const Room& room = rooms[state.range(0)];
    const int m = magnifications[state.range(1)];
    const Renderer& renderer = renderers[state.range(2)];
    const int path = static_cast<int>(state.range(3));
    const bool direct = path == 1;
    const char* earlier = std::getenv("ZN_BENCH_EARLIER_GAME");
    static const char* const pathNames[] = {" offscreen", " direct", " earlier"};
    state.SetLabel(std::string(room.name) + " x" + std::to_string(m) + " " + renderer.name + pathNames[path]);
    // At magnification 1 the window is the frame's own size, and takes it on either path.
    if ((direct && (!renderer.direct || m == 1)) || (path == 2 && (!earlier || !*earlier))) {
        state.SkipWithError(direct ? "no direct path to force here" : "no earlier program named");
        for (auto _ : state) {
        }
        return;
    }
    Display x;
    ProgramFolder program(false);
    if (path == 2) fs::copy_file(earlier, program.folder / "game", fs::copy_options::overwrite_existing);
    ProgramFolder::Added boot = quietBoot();
    if (std::strcmp(room.name, "00boot") != 0) {
        const std::string intro = "*[INTRO]\n<fadI <exit\n";
        const size_t at = boot.data.find(intro);
        if (at != std::string::npos)
            boot.data.replace(at, intro.size(), "*[INTRO]\n<trns[" + std::string(room.name) + ";pos1;INTRO]\n");
    }
    const std::string caption =
        x ? program.writePackage((std::string("cost_") + room.name).c_str(), "en", {}, {boot}) : "";
    std::ofstream(program.folder / "option.ini") << "draw = " << renderer.draw << "\nquicktalk = no\n";
    program.storeMagnification(m);
    std::vector<std::string> environment;
    if (renderer.driver) environment.push_back(std::string("SDL_RENDER_DRIVER=") + renderer.driver);
    if (direct) {
        environment.push_back("MESA_GL_VERSION_OVERRIDE=2.1");
        environment.push_back("MESA_EXTENSION_OVERRIDE=-GL_ARB_framebuffer_object -GL_EXT_framebuffer_object");
    }
    if (caption.empty() || runTool({"xdotool", "mousemove", "5", "5"}) != 0) {
        state.SkipWithError("no X display, or no package");
        for (auto _ : state) {
        }
        return;
    }
    Child child = start(program, "errors.txt", false, environment);
    const Window w = child.pid > 0 ? x.waitForWindow(child.pid, 30s) : 0;
    Shot shot;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (w && !roomOnScreen(shot, room, m) && std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now() + 100ms);
        shot = take(x, w);
    }
    if (!roomOnScreen(shot, room, m)) {
        state.SkipWithError(("the room never showed: " + readAll(child.errors)).c_str());
        for (auto _ : state) {
        }
        return;
    }
    // The room's fade-in, then a settled second.
    x.keepFocus(w, std::chrono::steady_clock::now() + 1500ms);
    const double load = loadAverage();
    Usage usage;
    for (auto _ : state) {
        usage = measure(&x, w, child.pid);
        state.SetIterationTime(std::chrono::duration<double>(measured).count());
    }
    x.askToClose(w);
    finish(child, 20s);
    const std::string log = program.dayLog();
    unsigned updates = 0, frames = 0, ms = 0;
    readMainLoopLine(log, updates, frames, ms);
    const bool tookDirect = log.find(",drw-dir\n") != std::string::npos;
    const bool tookOffscreen = log.find(",drw-off:") != std::string::npos;
    // Neither key at magnification 1, where no target is made, nor from the earlier program.
    const bool pathShown = path == 2 || m == 1 ? !tookDirect && !tookOffscreen
                                               : direct == tookDirect && direct != tookOffscreen;
    if (!pathShown || frames == 0 || ms == 0) {
        state.SkipWithError("the day log shows another path, or no frames");
        return;
    }
    const double fps = 1000.0 * frames / ms;
    state.counters["cpu_pct"] = usage.cpuPercent;
    state.counters["cpu_ms_frame"] = usage.cpuPercent * 10.0 / fps;
    state.counters["fps"] = fps;
    state.counters["rss_MB"] = usage.residentMb;
    state.counters["load"] = load;
}
BENCHMARK(BM_GameInARoom)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1, 2}, {2, 1, 0}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The floor: a bare GL window of W x H that clears and swaps 60 times a second, with or without
// one textured quad, started from this program; its CPU over `measured` and its resident memory.
bool runFloor(int width, int height, bool quad, Usage& usage) {
    const std::string setting = "ZN_BENCH_BARE_WINDOW=" + std::to_string(width) + "x" + std::to_string(height) +
                                "x" + std::to_string(measured.count() + 4) + "x" + (quad ? "1" : "0");
    std::vector<char*> env;
    std::vector<std::string> kept;
    for (char** e = environ; *e; ++e) kept.emplace_back(*e);
    kept.push_back(setting);
    for (std::string& e : kept) env.push_back(e.data());
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv, env.data()) != 0) return false;
    std::this_thread::sleep_for(2s);
    usage = measure(nullptr, 0, pid);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_BareGlWindow(benchmark::State& state) {
    const int m = magnifications[state.range(0)];
    const bool quad = state.range(1) != 0;
    state.SetLabel("bare GL window " + std::to_string(baseWidth * m) + "x" + std::to_string(baseHeight * m) +
                   (quad ? " with a textured quad" : ""));
    const double load = loadAverage();
    Usage usage;
    bool opened = false;
    for (auto _ : state) {
        opened = runFloor(baseWidth * m, baseHeight * m, quad, usage);
        state.SetIterationTime(std::chrono::duration<double>(measured).count());
    }
    if (!opened) {
        state.SkipWithError("the bare window did not open");
        return;
    }
    state.counters["cpu_pct"] = usage.cpuPercent;
    state.counters["rss_MB"] = usage.residentMb;
    state.counters["load"] = load;
}
BENCHMARK(BM_BareGlWindow)->ArgsProduct({{0, 1, 2}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the goals: free play in the harbour after a new game, beside both floors

// From the splash through the title and the slots into a new game, its opening drama and the first
// talk at the harbour; then the player stands on the pier, the harbour's music playing.
constexpr const char* newGameScript = R"(until "fld:00boot[ph:-]" 900
until "*[INTRO]" 300
tap ok 12 until "*[StartSlot]" 3000
until "scene[slots]" 60
wait 30
press ok
until "*[SureStart]" 120
wait 20
press up
wait 8
press ok
until "fld:00title[ph:-]" 300
until "fld-ent:newgame" 60
until "*[prologue]" 120
tap ok 14 until "*[arrive]" 600
press ok
wait 14
press ok
wait 14
press ok
wait 14
press ok
wait 14
press ok
wait 14
press ok
wait 60
)";

// The harbour's sand and the sky's fill at magnification m.
bool harbourShown(const Shot& s, int m) {
    return s.width == baseWidth * m && s.near(150 * m, 210 * m, 232, 205, 140) && s.near(160 * m, 2 * m, 120, 180, 225);
}

// The game in free play in the harbour at magnification m: its usage and frame rate; an empty
// text, or what went wrong.
std::string runHarbour(int m, const char* earlier, Usage& usage, double& fps) {
    Display x;
    ProgramFolder program(false);
    if (earlier) fs::copy_file(earlier, program.folder / "game", fs::copy_options::overwrite_existing);
    // The game's own start, English chosen.
    program.gameBoot = true;
    if (!x || program.writePackage("cost_harbour", "en").empty()) return "no X display, or no package";
    program.storeMagnification(m);
    const fs::path script = program.folder / "new_game.input";
    std::ofstream(script) << newGameScript;
    if (runTool({"xdotool", "mousemove", "5", "5"}) != 0) return "no xdotool";
    Child child = start(program, "errors.txt", false, {"ZN_INPUT_SCRIPT=" + script.string()});
    const Window w = child.pid > 0 ? x.waitForWindow(child.pid, 30s) : 0;
    if (!w) return "no window: " + readAll(child.errors);
    const auto until = std::chrono::steady_clock::now() + 120s;
    Shot shot;
    while ((linesInLog(program, ",inscr end:") == 0 || !harbourShown(shot, m)) &&
           linesInLog(program, ",inscr fail:") == 0 && std::chrono::steady_clock::now() < until) {
        x.keepFocus(w, std::chrono::steady_clock::now() + 100ms);
        shot = take(x, w);
    }
    if (!harbourShown(shot, m)) {
        keep(shot, ("bench_harbour_x" + std::to_string(m)).c_str());
        return "the harbour never showed: " + readAll(child.errors);
    }
    // A settled second in free play.
    x.keepFocus(w, std::chrono::steady_clock::now() + 1s);
    usage = measure(&x, w, child.pid);
    x.askToClose(w);
    finish(child, 20s);
    const std::string log = program.dayLog();
    unsigned updates = 0, frames = 0, ms = 0;
    readMainLoopLine(log, updates, frames, ms);
    if (frames == 0 || ms == 0) return "no frames in the day log";
    fps = 1000.0 * frames / ms;
    return "";
}

// The game beside both floors in one run, against the goals: CPU at most 35% of a core and at
// most the textured quad's floor + 5 points, resident memory at most the bare window's + 20 MB.
// The label says each figure against its goal. Range 1 set runs ZN_BENCH_EARLIER_GAME's program.
void BM_HarbourGoals(benchmark::State& state) {
    const int m = magnifications[state.range(0)];
    const char* earlier = state.range(1) ? std::getenv("ZN_BENCH_EARLIER_GAME") : nullptr;
    if (state.range(1) && (!earlier || !*earlier)) {
        state.SkipWithError("no earlier program named");
        for (auto _ : state) {
        }
        return;
    }
    Usage bare, quad, game;
    double fps = 0;
    std::string failed;
    for (auto _ : state) {
        if (!runFloor(baseWidth * m, baseHeight * m, false, bare) ||
            !runFloor(baseWidth * m, baseHeight * m, true, quad))
            failed = "the bare window did not open";
        else
            failed = runHarbour(m, earlier, game, fps);
        state.SetIterationTime(std::chrono::duration<double>(3 * measured).count());
    }
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    const double cpuGoal = std::min(35.0, quad.cpuPercent + 5), rssGoal = bare.residentMb + 20;
    char label[256];
    std::snprintf(label, sizeof label,
                  "harbour x%d%s: cpu %.1f%% (goal <= %.1f%%: %s), rss %.1f MB (goal <= %.1f MB: %s)", m,
                  earlier ? " earlier" : "", game.cpuPercent, cpuGoal, game.cpuPercent <= cpuGoal ? "met" : "MISSED", game.residentMb,
                  rssGoal, game.residentMb <= rssGoal ? "met" : "MISSED");
    state.SetLabel(label);
    state.counters["cpu_pct"] = game.cpuPercent;
    state.counters["floor_cpu_pct"] = bare.cpuPercent;
    state.counters["quad_cpu_pct"] = quad.cpuPercent;
    state.counters["goal_cpu_pct"] = cpuGoal;
    state.counters["rss_MB"] = game.residentMb;
    state.counters["floor_rss_MB"] = bare.residentMb;
    state.counters["quad_rss_MB"] = quad.residentMb;
    state.counters["goal_rss_MB"] = rssGoal;
    state.counters["fps"] = fps;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_HarbourGoals)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace programtest
