#pragma once
// Depends on: app_ui, engine_graphics, engine_input (and what they build on).
// The life of the process on the main thread: start-up in its fixed order, the main loop, and
// shut-down in reverse order with the day log closed last.

#include "engine/data/owned.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class vqMainWindow;
class vqScriptPlayer;
class znCatalog;
class znFolder;
class znRegion;
class znwSingleInstance;
struct vqScreenMetrics;

// The whole program: 0 after a normal end, 1 after a start-up failure.
int gameMain();

// "data.bin" beside the program, unless a package path is set already.
bool importDataPackage(znCatalog& catalog);

struct vqAppConfig {
    char* caption = nullptr;       // owned copy of key name
    int32_t languageMode = 0;      // 0 fixed, 1 dialog, 2 selection list
    int32_t languageIndex = 9;     // 9: none
    int32_t magnificationMode = 0; // 0 largest, 1 middle, 2 smallest
};
// What start-up makes and shut-down frees, in start-up's order, each slot bound to its global name
// while it lives; shut-down frees them row by row in its own order (startup.cpp).
struct vqProcessServices {
    vqProcessServices();
    ~vqProcessServices();
    vqProcessServices(const vqProcessServices&) = delete;
    vqProcessServices& operator=(const vqProcessServices&) = delete;

    std::unique_ptr<znwSingleInstance> instance;
    std::unique_ptr<vqScriptPlayer> scriptPlayer; // a test's input script, while it plays
    znOwned<znRegion> region;                     // gRegion
    znOwned<znCatalog> catalog;                   // gCatalog
    vqAppConfig config;
    znOwned<znFolder> profileFolder;  // gProfileFolder
    znOwned<znFolder> saveFolder;     // gSaveFolder
    znOwned<vqScreenMetrics> metrics; // gScreenMetrics
    znOwned<vqMainWindow> window;     // gMainWindow
};

// Shut-down's rows in their order (startup.cpp), each freeing what exists and clearing its name.
struct vqShutdownStep {
    const char* name;
    void (*run)(vqProcessServices& process);
};
extern const vqShutdownStep processShutdownSteps[];
extern const size_t processShutdownStepCount;
// Runs them, telling `observer` each row's name once it has run.
void shutDownProcess(vqProcessServices& process, const std::function<void(const char* step)>& observer = {});

// Section "app": every key in order; sets the catalog's catrihex and the guard's names, and makes
// the profile and save folders and the screen metrics into their slots of `process`.
bool readAppConfig(znCatalog& catalog, vqAppConfig& out, vqProcessServices& process);

extern znFolder* gSaveFolder;
extern znCatalog* gCatalog;
