#pragma once
// The pictures of the world map: "mptWorld" (the scene's back tile, the world's back picture, the
// room tiles in four rows: plain, visited, highlighted, highlighted and visited; the opening marks
// in the same rows; the symbols) and "fuWorld" (the world units and the shadow), laid out as
// section "world" and the world-unit table expect.

#include <filesystem>

bool worldArt(const std::filesystem::path& out);
