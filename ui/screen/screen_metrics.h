#pragma once
// The base size of the game screen and the stretch every configured pixel value is multiplied by.

#include "ui/screen/config_values.h"

#include <cstdint>

struct vqScreenMetrics {
    float baseWidth = 0;
    float baseHeight = 0;
    float stretch = 1.0f;
};

// Made by start-up from section "app"; null before and after.
extern vqScreenMetrics* gScreenMetrics;

// The stretch and the base size in force: 1 and 0 while there are no metrics.
inline float metricsStretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}
inline float metricsWidth() {
    return gScreenMetrics ? gScreenMetrics->baseWidth : 0;
}
inline float metricsHeight() {
    return gScreenMetrics ? gScreenMetrics->baseHeight : 0;
}

// The same, for code that draws: the stretch (1 without metrics) and the base size (0 without).
inline float currentStretch() {
    return gScreenMetrics ? gScreenMetrics->stretch : 1.0f;
}
inline float baseScreenWidth() {
    return gScreenMetrics ? gScreenMetrics->baseWidth : 0;
}
inline float baseScreenHeight() {
    return gScreenMetrics ? gScreenMetrics->baseHeight : 0;
}
// An anchor whose container is the screen.
inline vqAnchor screenAnchor(int32_t kind, float x, float y) {
    return {kind, baseScreenWidth(), baseScreenHeight(), x, y};
}
