/*
 * Stands in for the platform service in tests. The recording one turns each command into a line of
 * text and agrees to it, so a test compares the whole history in order; its queries leave no
 * trace. The refusing one answers from two switches that a test may turn off.
 */
#pragma once
// Platform services for tests: one that records every call, and one that refuses init or the
// list as told.

#include "game/state/achievements.h"
#include "game/state/cloud.h"

#include <string>
#include <vector>

class vqRecordingCloud : public vqCloud {
public:
    bool init() override { return record("init"); }
    bool applyUnits(const vqAchievement* const* items, int32_t count, int32_t limit) override {
        // The call becomes count, limit and names, such as "applyUnits 3 3000 rich hero low". The
        // names are copied into the text, so it stays valid after the items are gone.
        std::string call = "applyUnits " + std::to_string(count) + " " + std::to_string(limit);
        for (int32_t i = 0; i < count; ++i) call += " " + items[i]->name;
        return record(call);
    }
    bool setOn(const char* name) override { return record(std::string("setOn ") + name); }
    bool setOff(const char* name) override { return record(std::string("setOff ") + name); }
    bool queryFlag(int32_t, int32_t) override { return false; }
    bool queryFlagAlt(int32_t, int32_t) override { return false; }
    int32_t queryValue() override { return 0; }
    const char* serviceName() override { return "recording"; }

    // Oldest first; it is never cleared here, so a test sees everything since construction.
    std::vector<std::string> calls;

private:
    bool record(const std::string& call) {
        calls.push_back(call);
        return true;
    }
};

class vqRefusingCloud : public vqCloud {
public:
    bool init() override { return !refuseInit; }
    bool applyUnits(const vqAchievement* const*, int32_t, int32_t) override { return !refuseList; }
    bool setOn(const char*) override { return false; }
    bool setOff(const char*) override { return false; }
    bool queryFlag(int32_t, int32_t) override { return false; }
    bool queryFlagAlt(int32_t, int32_t) override { return false; }
    int32_t queryValue() override { return 0; }
    const char* serviceName() override { return "unknown"; }

    // Both refuse by default; a test clears one to let that step through.
    bool refuseInit = true;
    bool refuseList = true;
};
