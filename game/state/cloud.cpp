/*
 * Makes the platform service through a replaceable function, and supplies the default service,
 * whose commands log a line and report success.
 */
#include "game/state/cloud.h"

#include "engine/data/log.h"

namespace {

vqCloud* makeIgnoringCloud() {
    return new vqIgnoringCloud;
}

vqCloudMaker cloudMaker = makeIgnoringCloud;

} // namespace

bool vqIgnoringCloud::init() {
    logPrintf("ignr cloud:init");
    return true;
}

bool vqIgnoringCloud::applyUnits(const vqAchievement* const*, int32_t, int32_t) {
    logPrintf("ignr cloud:aply-units");
    return true;
}

bool vqIgnoringCloud::setOn(const char*) {
    logPrintf("ignr cloud:set_on");
    return true;
}

bool vqIgnoringCloud::setOff(const char*) {
    logPrintf("ignr cloud:set_off");
    return true;
}

vqCloud* cloudCreate() {
    return cloudMaker();
}

void cloudSetMaker(vqCloudMaker maker) {
    // Null falls back to the default, so cloudCreate always has a function to call.
    cloudMaker = maker ? maker : makeIgnoringCloud;
}
