#pragma once
// The fixture of the unit tests: a test host, an empty error record, the game's type registry
// and a sandbox with a player stub, its doubles reachable as members.

#include "engine/data/error.h"
#include "field/units/collision.h"
#include "field/units/sandbox/sandbox.h"
#include "field/units/type_registry.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <string>

class UnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(createUnitTypeRegistry(5));
        resetHitSparkToggle();
        ASSERT_TRUE(box.create(shape()));
        ASSERT_TRUE(box.resetPlayer(sandboxPlayerStub));
        box.outside.take();
    }
    void TearDown() override { releaseUnitTypeRegistry(); }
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
            u->cellMask = 2;
            u->prevX = x;
            u->prevY = y;
        }
        return u;
    }
    vqFieldContext* ctx() { return &box.context; }
    vqFieldUnit* player() { return &box.playerUnit; }

    znTestHost host;
    vqUnitSandbox box;
};
