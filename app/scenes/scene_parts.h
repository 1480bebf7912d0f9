#pragma once
// Small pieces the menu scenes share: the screen's stretch and base width, and their back image.

#include <cstdint>

class vqBackImage;
class vqDraw;
class znCatalog;

// 1 and 320 without the screen metrics.
float sceneStretch();
float sceneWidth();
// The back image's picture loaded into its area at the stretch and rectangle `rect` selected;
// "flimg:%d" when the back image has no such rectangle (the picture is still loaded).
bool loadSceneBackImage(znCatalog& catalog, vqDraw& context, vqBackImage* image, int32_t rect);
// Only the rectangle; "flimg:%d" when there is none.
bool selectBackRect(vqBackImage* image, int32_t rect);
