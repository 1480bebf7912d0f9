#pragma once
// The way the committed playthrough (app/shell/playthrough/demo.input) takes through the game, as
// day-log lines that must come in this order; both ways of playing it (headless and in the real
// window) check them. When a room or the script changes, this list changes with them. A line says
// only that something started: what the player won on the way (the lights, the credits, the saved
// slot) each way checks on its own, by the game's state or by the picture.

#include <string>
#include <vector>

struct vqRouteStep {
    const char* line; // the day log's line, or its beginning
    const char* what; // what it shows, for the failure
};

inline const std::vector<vqRouteStep> demoRoute = {
    {",fld:00boot[ph:-]\n", "the boot room"},
    {",scene[slots]\n", "the empty slots"},
    {",fld:00title[ph:-]\n", "the new game in Sola Harbour"},
    {",scene[drama]\n", "the opening drama"},
    {",*[Pim]\n", "the talk with Pim"},
    {",prof saved:profile0\n", "the harbour's save point"},
    {",scene[world]\n", "the world map"},
    {",fld:s01[ph:-]\n", "the shrine's courtyard"},
    {",*[TessaFirst]\n", "Tessa's task"},
    {",fld:g01[ph:-]\n", "Whisper Grove"},
    {",fld:g02[ph:-]\n", "Whisper Grove's second room"},
    {",*[g02Take]\n", "the Sun Shell taken"},
    {",flgU:stored_sun(", "the Sun Shell stored"},
    {",prof saved:profile0\n", "the courtyard's save point"},
    {",scene[sysmenu]\n", "the system menu (to the title)"},
    {",fld:00boot[ph:-]\n", "the game started again"},
    {",scene[auto]\n", "the title"},
    {",prof loaded:profile0,s01\n", "the saved game continued"},
    {",fld:c01[ph:-]\n", "Tide Caves"},
    {",*[key-exp]\n", "the Rusty Key in the item list"},
    {",fld:c02[ph:-]\n", "Tide Caves' second room"},
    {",*[c02Take]\n", "the Moon Bell taken"},
    {",flgU:stored_moon(", "the Moon Bell stored"},
    {",fld:u01[ph:-]\n", "Clockwork Ruins"},
    {",*[u01Unlock]\n", "the locked door opened with the key"},
    {",fld:u02[ph:-]\n", "Clockwork Ruins' second room"},
    {",fld-dead:", "the death"},
    {",fld-over\n", "the game-over menu"},
    {",prof loaded:profileR,u01\n", "the continue at the relay line"},
    {",fld:u02[ph:-]\n", "Clockwork Ruins' second room again"},
    {",*[u02Take]\n", "the Star Seed taken"},
    {",flgU:stored_star(", "the Star Seed stored"},
    {",fld:s02[ph:-]\n", "the inner hall"},
    {",*[epilogue]\n", "the ending drama"},
    {",*[theEnd]\n", "the credits"},
    {",fld:00boot[ph:-]\n", "the game started again after the credits"},
    {",scene[auto]\n", "the title again"},
    {",inscr end:", "the script's end"},
};

// The first step of `route` that the log does not hold after the ones before it, named with the
// line it looked for; "" when the log holds them all in order.
inline std::string missingRouteStep(const std::string& log, const std::vector<vqRouteStep>& route) {
    size_t at = 0;
    for (const vqRouteStep& step : route) {
        const size_t found = log.find(step.line, at);
        if (found == std::string::npos) return std::string(step.what) + " (" + step.line + ")";
        at = found + 1;
    }
    return "";
}
