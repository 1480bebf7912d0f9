/*
 * Answers event starts and file switches without running any event: a start is logged and fades
 * screen fader A in, a switch stores the name.
 */
#include "app/ui/faders.h"
#include "app/ui/ui_services.h"
#include "engine/data/log.h"
#include "field/play/event_seam.h"

#include <cstdio>
#include <cstring>

bool vqFieldEventsStandIn::startSection(const char* name, int32_t priority, vqFieldUnit*) {
    logPrintf("evt: %s (%d) not run", name ? name : "", priority);
    // A fader already fading in is not started again.
    if (gFaderA && gFaderA->state != vqFadeImage::off && gFaderA->state != vqFadeImage::fadingIn)
        gFaderA->fadeIn();
    return true;
}

bool vqFieldEventsStandIn::switchFile(const char* name) {
    if (!name || !name[0] || std::strlen(name) >= sizeof file) return false;
    if (std::strcmp(file, name) != 0) logPrintf("evt: file %s", name);
    std::snprintf(file, sizeof file, "%s", name);
    return true;
}
