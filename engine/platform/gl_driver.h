#pragma once
// The software GL's rasteriser threads. On a machine without a GPU, GL is Mesa's llvmpipe, which
// rasterises on one thread per core and wakes them all for every frame; the game's frames are
// small, and one rasteriser thread draws the same frames for less CPU (bench_shell's figures).
// llvmpipe reads LP_NUM_THREADS once, when the first GL window of the process loads the driver,
// and which driver that will be is known only from a context's renderer string. So a probe asks
// first: a child process, forked while the program runs no other thread, makes a hidden GL window
// and hands back the renderer string; nothing of GL is loaded in the game's own process until its
// window is made. Only where the string names llvmpipe, and only where the player has not set
// LP_NUM_THREADS, is it set, for the driver's load alone: once the window stands, the game's
// environment is as it was, so that the programs it starts do not inherit it.
//
// Day log: "gl-probe:%s" (the renderer string the probe found; empty when it found no GL or gave
// no answer in time), "lp-thr:%d" (the count the game set).

#include <cstdint>
#include <string>
#include <sys/types.h>

// The count of llvmpipe threads the game asks for on a renderer of that string; 0 leaves the
// driver as it is (another driver, or none).
int32_t glRasteriserThreadsFor(const char* renderer);

// One probe of the renderer string, in a child process.
class znGlRendererProbe {
public:
    znGlRendererProbe() = default;
    ~znGlRendererProbe() { finish(0); }
    znGlRendererProbe(const znGlRendererProbe&) = delete;
    znGlRendererProbe& operator=(const znGlRendererProbe&) = delete;

    // Starts the child; false, starting nothing, where the process already runs other threads
    // (a fork would copy locks they may hold) or the fork fails.
    bool start();
    bool started() const { return pid_ > 0; }
    // The renderer string, waiting at most `limitMs` for it; empty when the child found no GL or
    // did not answer in time (it is then ended). The child is collected either way.
    std::string finish(int32_t limitMs);

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The threads of the process (1 when it runs only its main thread); 0 when unknown.
int32_t processThreadCount();

// The probe and the choice for one process: begin() as early as start-up allows, so that the probe
// runs beside it (and before the video starts, since the child opens a display connection of its
// own); beforeFirstWindow() waits for its answer and sets LP_NUM_THREADS where it should be;
// afterFirstWindow() takes it out of the environment again. Nothing is probed where the player has
// set LP_NUM_THREADS, nor where begin() came too late or not at all.
class znGlRasteriserThreads {
public:
    void begin();
    void beforeFirstWindow();
    void afterFirstWindow();
    int32_t chosen() const { return chosen_; }

private:
    znGlRendererProbe probe_;
    bool settled_ = false;
    int32_t chosen_ = 0; // the count set, 0 for none
};
