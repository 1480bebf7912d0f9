/*
 * Builds a complete UI environment for a test: it packs the demo data with the test's overrides,
 * imports it into a catalog and creates textures, fonts and texts from that. Without a window a
 * recording renderer takes the place of the real one. Tests then inspect the queued draw items or
 * draw a frame from them. The constructor redirects global pointers to its members, and the
 * destructor undoes this, so nested fixtures must end in reverse order.
 */
#include "tests/support/ui_fixture.h"

#include "app/ui/ui_services.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/data/words.h"
#include "tools/datapack/datapack.h"

#include <algorithm>

namespace {

// Gives null for other renderer kinds, so the constructor's cast to znRecordingDraw can rely on
// the type.
zniDraw* makeRecording(vqRendererKind kind) {
    return kind == vqRendererKind::openGl ? new znRecordingDraw : nullptr;
}

} // namespace

// Merges the source data with the generated data, then applies the overrides in order, a later one
// replacing an earlier one of the same group, name and extension. An empty result means that
// reading or merging failed; the error text is dropped here.
std::string znUiFixture::demoPackage(const std::vector<znUiFixtureOptions::Entry>& entries, int32_t stretch) {
    dpPackage package, generated;
    std::string error;
    if (!dpReadTree(testSourceDir() + "/data", package, error) ||
        !dpReadTree(ZN_GENDATA_DIR, generated, error) || !dpMergeTree(package, std::move(generated), error))
        return "";
    std::vector<znUiFixtureOptions::Entry> all = entries;
    if (stretch != 1) {
        // The demo texture section at another stretch.
        for (dpGroup& g : package.groups)
            for (dpEntry& e : g.entries)
                if (g.name == "system" && e.name == "texture" && e.extension == "ini") {
                    std::string text = e.data;
                    const size_t at = text.find("stretch = 1");
                    // The 11 characters are the length of "stretch = 1"; with a stretch of 2 the
                    // text becomes "stretch = 2".
                    if (at != std::string::npos) text.replace(at, 11, "stretch = " + std::to_string(stretch));
                    // Placed in front so that a texture section supplied by the caller is applied
                    // later and wins.
                    all.insert(all.begin(), {"system", "texture", "ini", text});
                }
    }
    for (const auto& entry : all) {
        auto group = std::find_if(package.groups.begin(), package.groups.end(),
                                  [&](const dpGroup& g) { return g.name == entry.group; });
        if (group == package.groups.end()) {
            package.groups.push_back(dpGroup{});
            // push_back may move the groups, so the old iterator cannot be used any more.
            group = package.groups.end() - 1;
            group->name = entry.group;
        }
        auto& list = group->entries;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const dpEntry& e) {
                                      return e.name == entry.name && e.extension == entry.extension;
                                  }),
                   list.end());
        // An override with empty data only removes the existing entry, which lets a test leave a
        // file out.
        if (!entry.data.empty()) list.push_back({entry.name, entry.extension, -1, entry.data, "test"});
    }
    return dpEncode(package);
}

znUiFixture::znUiFixture(const znUiFixtureOptions& options) {
    savedMetrics_ = gScreenMetrics;
    metrics = {options.baseWidth, options.baseHeight, 1.0f};
    // Set before any texture is created and restored by the destructor, since it points at a
    // member.
    gScreenMetrics = &metrics;
    region.index = 0;
    catalog.setRegion(&region);
    if (!options.window) drawSetRendererMaker(makeRecording);
    package_ = demoPackage(options.entries, options.stretch);
    znStream stream;
    const int32_t w = static_cast<int32_t>(options.baseWidth), h = static_cast<int32_t>(options.baseHeight);
    // Each step runs only if those before it succeeded, so the first failure ends the setup and
    // its recorded error is still there for the failure text.
    bool ok = !package_.empty() &&
              stream.openMemory(package_.data(), static_cast<int32_t>(package_.size())) &&
              catalog.importStream(stream);
    ok = ok && draw.create(options.window, "OpenGL", w, h, options.magnification);
    renderer = options.window ? nullptr : static_cast<znRecordingDraw*>(draw.renderer);
    ok = ok && createDrawTextures(draw, catalog, order) && createFieldTextures(draw, w, h, catalog) &&
         createFillTextures(draw);
    // With layoutOnly the fonts, texts and images are not loaded and the global pointers keep
    // their earlier values.
    if (ok && !options.layoutOnly) {
        ok = frames.load(catalog) && font0.load(catalog, "font0", &draw, 37) &&
             font1.load(catalog, "font1", &draw, 38) && loadGameTexts(catalog) &&
             loadDialogImages(draw, catalog) && loadFontImages(draw, catalog, font0, "font0", font1, "font1");
        draw.setAreaSize(16, 16, 30);
        gDraw = &draw;
        gFont0 = &font0;
        gFont1 = &font1;
        gFrames = &frames;
    }
    ready = ok;
    if (!ok) {
        char text[1024] = "no error recorded";
        if (errorRecorded()) errorText(text, sizeof text);
        // An empty package gets its own message because demoPackage passes no error text on.
        failure = package_.empty() ? "the demo package could not be read" : text;
    }
}

znUiFixture::~znUiFixture() {
    // Each pointer is cleared only if it still refers to this fixture, so one set by something
    // else survives.
    if (gDraw == &draw) gDraw = nullptr;
    if (gFont0 == &font0) gFont0 = nullptr;
    if (gFont1 == &font1) gFont1 = nullptr;
    if (gFrames == &frames) gFrames = nullptr;
    gWordTable.clear();
    drawSetRendererMaker(nullptr);
    gScreenMetrics = savedMetrics_;
}

std::vector<znQueueItem> znUiFixture::queue(int32_t slot) const {
    const znwTexture* t = draw.texture(slot);
    if (!t) return {};
    // A copy, so the items stay valid after the queues are reset.
    return std::vector<znQueueItem>(t->queue, t->queue + t->count);
}

int32_t znUiFixture::queued(int32_t slot) const {
    const znwTexture* t = draw.texture(slot);
    return t ? t->count : 0;
}

std::vector<znQueueItem> znUiFixture::queueFromArea(int32_t index) const {
    const vqImageArea* a = draw.area(index);
    std::vector<znQueueItem> out;
    if (!a || !a->used) return out;
    const float m = draw.table.magnification;
    // Item sources are in magnified pixels, area bounds are not: at magnification 2 an area with x
    // 10 and width 20 spans 20 to 60. An item counts only if it lies wholly inside, edges
    // included; other areas may share the slot.
    for (const znQueueItem& item : queue(a->slot))
        if (item.source.left >= a->x * m && item.source.top >= a->y * m &&
            item.source.right <= (a->x + a->width) * m && item.source.bottom <= (a->y + a->height) * m)
            out.push_back(item);
    return out;
}

void znUiFixture::resetQueues() {
    draw.table.resetQueues();
}

// Surfaces are uploaded before the frame begins, and the layers are drawn in the order of
// drawLayerTable. The frame is left open; present() is the variant that also ends it.
bool znUiFixture::drawFrame() {
    if (!draw.ready) return false;
    draw.table.uploadSurfaces(false);
    if (!draw.table.beginFrame()) return false;
    for (const vqDrawLayer& layer : drawLayerTable)
        if (znwTexture* t = draw.texture(layer.slot)) t->drawQueue();
    return true;
}

bool znUiFixture::present() {
    return drawFrame() && draw.renderer->endFrame(false);
}
