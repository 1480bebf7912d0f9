#pragma once
// What room play asks of the event runner, in one interface: start a section by name and priority
// (for a unit), stop the running event, switch the current event file to a room's, the runner's
// state and running priority, the copy of the input events drive at lock level 1, forgetting a
// removed unit, and one update of the runner with the exit request a finished event leaves. The
// runner sets the lock level itself through the field's side of the script seam
// (field_script_seam.h).
//
// The game's is vqFieldEventsOfReader over the game's event reader; tests use a recording double.

#include "engine/graphics/rect.h"

#include <cstdint>

class vqDraw;
class vqEventExit; // game/script/event_reader.h: the request a finished event leaves
class vqEventReader;
class vqSysRequest;
struct vqFieldUnit;
struct vqInput;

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
    // One update of the running event; true with `exit` filled when it left an exit request, which
    // is then taken: the runner's request is cleared, so that the scene acts on it once.
    virtual bool update(vqInput& input, vqSysRequest& request, vqEventExit& exit) = 0;
    // The skip state is cleared when the field scene is left.
    virtual void clearSkip() = 0;
    // For scenes that show event text outside the field (the drama scene): the message text at a
    // point, left aligned, not bound to the balloon; and the talk window drawn.
    virtual void setTalkOrigin(float, float) {}
    virtual void drawWindows(vqDraw&, const znRectF&) {}
};

// The event reader as the field reaches it; without a reader nothing starts and nothing runs.
class vqFieldEventsOfReader : public vqFieldEvents {
public:
    explicit vqFieldEventsOfReader(vqEventReader* eventReader = nullptr) : reader(eventReader) {}
    bool startSection(const char* name, int32_t priority, vqFieldUnit* unit) override;
    void stopEvent() override;
    bool switchFile(const char* name) override;
    int32_t runnerState() override;
    int32_t runningPriority() override;
    const vqInput* scriptedInput() override;
    void forgetUnit(const vqFieldUnit* unit) override;
    bool update(vqInput& input, vqSysRequest& request, vqEventExit& exit) override;
    void clearSkip() override;
    void setTalkOrigin(float x, float y) override;
    // The reader's own windows (game/script/game_script.h); nothing without a reader.
    void drawWindows(vqDraw& context, const znRectF& view) override;

    vqEventReader* reader = nullptr;
};
