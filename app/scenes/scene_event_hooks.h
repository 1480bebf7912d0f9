#pragma once
// The scenes' seam into the event reader's section texts (app/scenes/scene_events.h): the texts
// the shell registers at start-up (app/shell/seams.cpp); none before and after. The talk window's
// place and the event windows go through the menus' services (menu_services.h).

class vqSectionTexts;

// The first text lines of event sections ("rm-<room>" on the world map); null: none.
void sceneSectionTextsSet(vqSectionTexts* texts);
