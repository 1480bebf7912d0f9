#pragma once
// The fixture of the unit tests: a test host, an empty error record and a sandbox (with its type
// registry of edition 5) with a player stub, its doubles reachable as members.

#include "engine/data/error.h"
#include "field/units/collision.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/type_registry.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        resetHitSparkToggle();
        ASSERT_TRUE(box.create(shape()));
        ASSERT_TRUE(box.resetPlayer(sandboxPlayerStub));
        box.outside.take();
    }
    virtual vqUnitSandboxShape shape() const { return {}; }

    static std::string recorded() {
        if (!errorRecorded()) return "";
        char text[256];
        errorText(text, sizeof text);
        return text;
    }
    // An npc of the given type made at once, with a behaviour of the test's choosing in place of
    // its row's (and the npc cell mask its row's init may have cleared).
    vqFieldUnit* npcAt(float x, float y, vqUnitBehaviour behaviour = sandboxBallisticBehaviour,
                       int32_t typeId = 1) {
        vqFieldUnit* u = box.spawn(unitKindNpc, typeId, x, y);
        if (u) {
            u->behaviour = behaviour;
            u->cellMask = unitCellNpc;
            u->prevX = x;
            u->prevY = y;
        }
        return u;
    }
    vqFieldContext* ctx() { return &box.context; }
    // A watched unit as a trace shows it: "x y act shown|hidden column row" (position to 0.1).
    static std::string traceLine(const vqFieldUnit* u) {
        char text[96];
        const vqFieldUnitPart* part = u->parts && u->partCapacity ? &u->parts[0] : nullptr;
        std::snprintf(text, sizeof text, "%.1f %.1f %d %s %d %d", u->x, u->y, u->act,
                      u->drawFlags & unitDrawHidden ? "hidden" : "shown", part ? part->column : -1,
                      part ? part->row : -1);
        return text;
    }
    // An npc placed as a room places it: type, position, name, param, direction and flag id.
    vqFieldUnit* place(int32_t typeId, float x, float y, const char* name = nullptr, uint8_t param = 0,
                       int32_t direction = 0, int16_t flagId = 0) {
        vqSpawnRequest r{};
        r.kind = unitKindNpc;
        r.typeId = static_cast<uint16_t>(typeId);
        r.x = x;
        r.y = y;
        r.param = param;
        r.direction = direction;
        r.flagId = flagId;
        copyUnitName(r.name, name);
        return unitServeRequest(&box.context, box.pools, r);
    }
    // Sends an act name as the event commands do.
    bool tellAct(vqFieldUnit* u, const char* name) { return sendUnitAct(u, name, ctx()); }
    vqFieldUnit* player() { return &box.playerUnit; }

    znTestHost host;
    vqUnitSandbox box;
};
