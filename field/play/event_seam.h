#pragma once
// What room play asks of the event runner, in one interface: start a section by name and priority
// (for a unit), stop the running event, switch the current event file to a room's, the runner's
// state and running priority, the copy of the input events drive at lock level 1, forgetting a
// removed unit, and one update of the runner with the exit request a finished event leaves. The
// runner sets the lock level itself through the field's script side (field_script_api.h).
//
// The event runner is built by the scripts issue; until the field scene is wired to it, the game
// uses vqFieldEventsStandIn below, and tests a recording double.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
struct vqFieldUnit;
struct vqInput;
class vqSysRequest;

// The exit request of a finished event (the field scene carries it out): 1 room, 2 world map,
// 3 drama, 4 back from the world link, 5 and 9 nothing, 6 save slots, 7 title, 8 save slots with
// names, 10 manual, 11 reload.
struct vqEventExit {
    int32_t type = 0;
    char room[16] = {};
    char label[32] = {};
    char position[32] = {};
    char second[32] = {};
    int32_t value = 0;
    int32_t direction = 4;
    int32_t mode = 0;
};

class vqFieldEvents {
public:
    virtual ~vqFieldEvents() = default;
    // False when refused (a higher priority runs, or no such section).
    virtual bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) = 0;
    virtual void stopEvent() = 0;
    // The room's event file becomes current (at once when it already is).
    virtual bool switchFile(const char* name) = 0;
    virtual int32_t runnerState() = 0;     // 0 idle
    virtual int32_t runningPriority() = 0; // 0 when no event runs
    // The input as events press it; the field steps with it at lock level 1.
    virtual const vqInput* scriptedInput() = 0;
    virtual void forgetUnit(const vqFieldUnit* unit) = 0;
    // One update of the running event; true with `exit` filled when it left an exit request.
    virtual bool update(vqInput& input, vqSysRequest& request, vqEventExit& exit) = 0;
    // The skip state is cleared when the field scene is left.
    virtual void clearSkip() = 0;
    // For scenes that show event text outside the field (the drama scene): the message text at a
    // point, left aligned, not bound to the balloon; and the talk window drawn.
    virtual void setTalkOrigin(float, float) {}
    virtual void drawWindows(vqDraw&, const znRectF&) {}
};

// Until the runner is wired: no section runs, so nothing would ever fade a room in after its load
// covered it; a started section therefore fades screen fader A in, as the first command of every
// entering section of the demo does. Each start is logged ("evt: %s (%d) not run"), file switches
// are kept and logged once each.
class vqFieldEventsStandIn : public vqFieldEvents {
public:
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) override;
    void stopEvent() override {}
    bool switchFile(const char* name) override;
    int32_t runnerState() override { return 0; }
    int32_t runningPriority() override { return 0; }
    const vqInput* scriptedInput() override { return nullptr; }
    void forgetUnit(const vqFieldUnit*) override {}
    bool update(vqInput&, vqSysRequest&, vqEventExit&) override { return false; }
    void clearSkip() override {}

    char file[16] = {};
};
