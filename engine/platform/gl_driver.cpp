#include "engine/platform/gl_driver.h"

#include "engine/data/log.h"
#include "engine/platform/gl_window.h"

#include <SDL2/SDL.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One rasteriser thread drew the harbour at every magnification for the least CPU, on all 15 cores
// of the machine measured and on 4 of them (bench_shell).
constexpr int32_t llvmpipeThreads = 1;
// The probe answers in a tenth of a second on an idle machine; past this the game starts without it.
constexpr int32_t probeLimitMs = 3000;
// More than any renderer string.
constexpr size_t longestAnswer = 1024;

// The child: a hidden GL window, a context and its renderer string into `fd`, then the end. It
// writes nothing else anywhere (the day log is the parent's) and leaves without running the
// parent's exit handlers.
[[noreturn]] void probeAndExit(int fd) {
    const char* renderer = "";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        const znGlProbeErrorGuard guard;
        SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        using GetString = const GLubyte*(APIENTRY*)(GLenum);
        const auto getString = context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
        if (text) renderer = reinterpret_cast<const char*>(text);
    }
    for (size_t done = 0, size = std::strlen(renderer); done < size;) {
        const ssize_t n = write(fd, renderer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

} // namespace

int32_t glRasteriserThreadsFor(const char* renderer) {
    return renderer && std::strncmp(renderer, "llvmpipe", 8) == 0 ? llvmpipeThreads : 0;
}

int32_t processThreadCount() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[128];
    int32_t threads = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Threads: %d", &threads) == 1) break;
    std::fclose(status);
    return threads;
}

// ---- znGlRendererProbe

bool znGlRendererProbe::start() {
    if (pid_ > 0) return true;
    if (processThreadCount() != 1) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        probeAndExit(fds[1]);
    }
    close(fds[1]);
    pid_ = pid;
    fd_ = fds[0];
    return true;
}

std::string znGlRendererProbe::finish(int32_t limitMs) {
    std::string answer;
    if (pid_ <= 0) return answer;
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::milliseconds(limitMs > 0 ? limitMs : 0);
    bool ended = false; // the child closed its end
    while (!ended && answer.size() <= longestAnswer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
        pollfd readable{fd_, POLLIN, 0};
        const int ready = poll(&readable, 1, left > 0 ? static_cast<int>(left) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char bytes[256];
        const ssize_t n = read(fd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ended = true;
        else answer.append(bytes, static_cast<size_t>(n));
    }
    close(fd_);
    fd_ = -1;
    if (!ended) kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    // Only a whole answer of a child that ended well counts.
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.size() > longestAnswer) answer.clear();
    return answer;
}

// ---- znGlRasteriserThreads

void znGlRasteriserThreads::begin() {
    if (settled_ || probe_.started() || std::getenv("LP_NUM_THREADS")) return;
    // A child forked after the video started would talk to the display over the parent's own
    // connection.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return;
    probe_.start();
}

void znGlRasteriserThreads::beforeFirstWindow() {
    if (settled_) return;
    settled_ = true;
    // The player's own choice stands, whatever the driver.
    if (std::getenv("LP_NUM_THREADS") || !probe_.started()) return;
    const std::string renderer = probe_.finish(probeLimitMs);
    logPrintf("gl-probe:%s", renderer.c_str());
    const int32_t threads = glRasteriserThreadsFor(renderer.c_str());
    if (threads <= 0) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", threads);
    if (setenv("LP_NUM_THREADS", text, 0) != 0) return;
    chosen_ = threads;
    logPrintf("lp-thr:%d", threads);
}

void znGlRasteriserThreads::afterFirstWindow() {
    if (chosen_ > 0) unsetenv("LP_NUM_THREADS");
}
