#pragma once
// The headless fixture of the interface, for the tests of everything that draws through the draw
// context: the draw context on the recording renderer (engine/graphics/test_recording_draw.h), the
// game's texture and area layout, the demo fonts, frames, pictures and words from an in-memory
// package (data/ and the generated tree, with a test's own entries added or replacing), and the
// texture queues readable as they were queued.
//
// Use it as a member of a test or a fixture; it sets gScreenMetrics, gDraw, gFont0, gFont1,
// gFrames and the word table for its lifetime and puts them back after:
//
//   #include "tests/support/ui_fixture.h"
//
//   TEST(MyList, DrawsItsItemsInFont0) {
//       znUiFixture ui;                          // 320 x 240, stretch 1, magnification 1
//       ASSERT_TRUE(ui.ready) << ui.failure;
//       myList.draw(ui.draw);
//       const auto sprites = ui.queue(14);       // font0 and the dialog parts are on slot 14
//       ASSERT_EQ(sprites.size(), 3u);
//       EXPECT_EQ(sprites[0].destination.left, 8);
//       ui.present();                            // draws the queues into the recording frame
//       EXPECT_EQ(ui.pixel(9, 10)[3], 255);
//   }
//
// Options: znUiFixture ui({.stretch = 2, .entries = {{"system", "popmsg", "ini", "..."}}}); an
// entry with empty data removes that entry from the package. The test links zn_ui_test_support.

#include "app/ui/draw_context.h"
#include "app/ui/font.h"
#include "app/ui/frames.h"
#include "app/ui/game_textures.h"
#include "app/ui/screen_metrics.h"
#include "engine/data/catalog.h"
#include "engine/data/region.h"
#include "engine/graphics/test_recording_draw.h"
#include "tests/support/test_host.h"

#include <string>
#include <vector>

struct znUiFixtureOptions {
    float baseWidth = 320, baseHeight = 240;
    int32_t stretch = 1; // written into the package's section "texture"
    float magnification = 1;
    // Entries added to the demo package or replacing one of the same group, name and extension
    // (every language); empty data removes the entry.
    struct Entry {
        std::string group, name, extension, data;
    };
    std::vector<Entry> entries;
    // Stop after the draw context and its textures: no fonts, frames or pictures.
    bool layoutOnly = false;
    // A real window: the draw context opens the real OpenGL renderer on it (no recording).
    znWindowHandle window = nullptr;
};

class znUiFixture {
public:
    znUiFixture() : znUiFixture(znUiFixtureOptions{}) {}
    explicit znUiFixture(const znUiFixtureOptions& options);
    ~znUiFixture();
    znUiFixture(const znUiFixture&) = delete;
    znUiFixture& operator=(const znUiFixture&) = delete;

    // The queue of a texture slot as it stands (empty for a slot without a texture).
    std::vector<znQueueItem> queue(int32_t slot) const;
    int32_t queued(int32_t slot) const;
    // Sprites of a slot whose source lies within an image area (by its rectangle).
    std::vector<znQueueItem> queueFromArea(int32_t area) const;
    void resetQueues();
    // Uploads the surfaces and draws every queue in the straight layer order into the recording
    // frame (grey before anything is drawn, as the renderers clear).
    bool present();
    // The same without ending the frame, so a real renderer's back buffer can be read.
    bool drawFrame();
    // A pixel of the recording frame (R, G, B, A).
    const uint8_t* pixel(int32_t x, int32_t y) const { return renderer->pixel(x, y); }

    // The in-memory package the catalog was imported from (demo data and the test's entries).
    static std::string demoPackage(const std::vector<znUiFixtureOptions::Entry>& entries, int32_t stretch);

    znTestHost host;
    vqScreenMetrics metrics;
    znRegion region;
    znCatalog catalog;
    vqDraw draw;
    znRecordingDraw* renderer = nullptr; // owned by the draw context; null on a real window
    vqLayerOrder order;
    vqFont font0, font1;
    vqFrames frames;
    bool ready = false;
    std::string failure; // the recorded error when not ready

private:
    std::string package_;
    vqScreenMetrics* savedMetrics_ = nullptr;
};
