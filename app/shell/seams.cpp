// The table of the game's seams, each a row that fills it and one that empties it.
#include "app/shell/seams.h"

#include "app/shell/game_services.h"
#include "app/shell/services.h"
#include "field/play/events/drama_stage.h"
#include "field/play/game_field.h"
#include "field/script/field_commands.h"
#include "field/world/game_world.h"
#include "game/script/script_families.h"
#include "ui/screen/ui_services.h"
#include "ui/text/speakers.h"

#include <iterator>

namespace {

// The interface's calls into the sound bank, the save storage and the field's debug lines.
class ShellUiHooks : public vqUiHooks {
public:
    void markSound(int32_t slot) override { serviceMarkSoundEffect(slot); }
    void stopAllSounds() override { serviceStopAllSoundEffects(); }
    void startMarkedSounds() override { serviceStartMarkedSoundEffects(); }
    int32_t savePlayStatus() override { return serviceSavePlayStatus(); }
    void updateSaveStatus() override { serviceUpdateSaveStatus(); }
    void drawSaveStatus(vqDraw& draw) override { serviceDrawSaveStatus(draw); }
    void drawPhaseOverlay(vqDraw& draw) override { serviceDrawPhaseOverlay(draw); }
};
ShellUiHooks shellUiHooks;

// The drama commands, carried out by the game's drama stage while it exists (init step 28 to its
// teardown step); without it they fail as commands nothing carries out.
class DramaCommands : public vqScriptFamilyRunner {
public:
    bool runCommand(vqScriptCommand& command, vqEventReader&) override {
        return gDramaStage && runDramaCommand(*gDramaStage, command);
    }
    bool carries(const vqScriptCommandRow&) const override { return gDramaStage != nullptr; }
};
DramaCommands dramaCommands;

struct SeamRow {
    const char* name;
    void (*fill)(vqGameServices& services);
    void (*empty)();
};

const SeamRow seamRows[] = {
    {"interface hooks", [](vqGameServices&) { uiHooksSet(&shellUiHooks); }, [] { uiHooksSet(nullptr); }},
    {"speakers", [](vqGameServices&) { speakersSet(serviceSpeakers()); }, [] { speakersSet(nullptr); }},
    {"field command families",
     [](vqGameServices&) {
         registerFieldCommands({&gField, &gWorld, &gWorldLink});
     },
     unregisterFieldCommands},
    {"drama commands", [](vqGameServices&) { registerScriptFamily(familyDrama, &dramaCommands); },
     [] { registerScriptFamily(familyDrama, nullptr); }},
    {"world and profiles of the script seam", [](vqGameServices& s) { serviceScriptSeamReachesGame(&s); },
     [] { serviceScriptSeamReachesGame(nullptr); }},
};

} // namespace

void serviceRegisterSeams(vqGameServices& services, bool on) {
    if (on) {
        for (const SeamRow& row : seamRows) row.fill(services);
    } else {
        for (auto row = std::rbegin(seamRows); row != std::rend(seamRows); ++row) row->empty();
    }
}
