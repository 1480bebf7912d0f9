#pragma once
// The pictures of the debug scenes and the demo cut-scene: "item1" (the goods grid's check mark
// at (0, 32)), and the drama layers "dsky" (a night sky that tiles across) and "dhill" (hills over
// a clear top), both of the 320 x 240 screen.

#include <filesystem>

bool sceneArt(const std::filesystem::path& out);
