// The catalog's image loader lives with the surfaces it fills.
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/graphics/surface.h"

#include <string>

bool znCatalog::loadImage(znSurface& surface, const char* name) {
    const char* shown = name ? name : "";
    znStream* stream = nullptr;
    if (!name || !open(stream, "img", name, "png")) {
        errorSet("pngld:%s", shown);
        return false;
    }
    const bool loaded = surface.loadPngAt(*stream, 1, "1");
    deleteStream(stream);
    if (!loaded) {
        errorSet("pngld:%s", shown);
        return false;
    }
    // The optional companion "name-" scales the alpha; a bad one is recorded but not fatal.
    const std::string companion = std::string(name) + "-";
    if (open(stream, "img", companion.c_str(), "png")) {
        if (!surface.applyAlphaPng(*stream)) errorSet("pngld-:%s", companion.c_str());
        deleteStream(stream);
    }
    return true;
}
