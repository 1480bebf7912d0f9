#pragma once
// Depends on: app_ui, engine_graphics, engine_input (and what they build on).
// The life of the process on the main thread: start-up in its fixed order, the main loop, and
// shut-down in reverse order with the day log closed last.

#include <cstdint>

class znCatalog;
class znwSingleInstance;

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
// Section "app": every key in order; makes the guard's names, the profile and save folders
// (gProfileFolder, gSaveFolder) and the screen metrics.
bool readAppConfig(const znCatalog& catalog, vqAppConfig& out, znwSingleInstance& instance);

class znFolder;
extern znFolder* gSaveFolder;
extern znCatalog* gCatalog;
