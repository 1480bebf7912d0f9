#pragma once
// The program's icon for the desktop, drawn once at 256 pixels and scaled down by area to the
// sizes of the icon theme: <folder>/<n>x<n>/apps/<name>.png. The game's window sets the 64-pixel
// one, which the demo package holds as img/icon.png.

#include <cstdint>
#include <filesystem>

namespace demoart {

inline constexpr int32_t iconSizes[] = {16, 24, 32, 48, 64, 128, 256};

inline constexpr int32_t windowIconSide = 64;

bool iconArt(const std::filesystem::path& folder, const char* name);
// <out>/img/icon.png, the theme's picture of windowIconSide.
bool windowIcon(const std::filesystem::path& out);

} // namespace demoart
