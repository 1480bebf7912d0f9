#pragma once
// The platform service through which the game would report achievements to an outside store.
// There is no such service here: the one of this build accepts every call, logs it with an
// "ignr cloud:" line and answers its queries with false or 0. The game relies only on init's
// result, on serviceName for the start-up message and on applyUnits' result at game init.
//
// Start-up makes the service through cloudCreate, runs init and keeps it until shut-down;
// tests swap the maker with cloudSetMaker.

#include <cstdint>

struct vqAchievement;

class vqCloud {
public:
    virtual bool init() = 0;
    virtual ~vqCloud() = default;
    // The achievement list handed over at game init; `limit` is 3000.
    virtual bool applyUnits(const vqAchievement* const* items, int32_t count, int32_t limit) = 0;
    virtual bool setOn(const char* name) = 0;
    virtual bool setOff(const char* name) = 0;
    virtual bool queryFlag(int32_t first, int32_t second) = 0;
    virtual bool queryFlagAlt(int32_t first, int32_t second) = 0;
    virtual int32_t queryValue() = 0;
    virtual const char* serviceName() = 0;
};

// This build's service.
class vqIgnoringCloud : public vqCloud {
public:
    bool init() override;
    bool applyUnits(const vqAchievement* const* items, int32_t count, int32_t limit) override;
    bool setOn(const char* name) override;
    bool setOff(const char* name) override;
    bool queryFlag(int32_t, int32_t) override { return false; }
    bool queryFlagAlt(int32_t, int32_t) override { return false; }
    int32_t queryValue() override { return 0; }
    const char* serviceName() override { return "unknown"; }
};

using vqCloudMaker = vqCloud* (*)();
// A new service from the maker in force (this build's by default); the caller owns it.
vqCloud* cloudCreate();
// Swaps the maker; null restores this build's.
void cloudSetMaker(vqCloudMaker maker);
