#pragma once
// Every call of a lower module up into a higher one goes through an interface that the lower
// module declares, with a stand-in in force until the shell registers the game's answer. The
// shell registers them all in one place, at game init, and takes them back in reverse at its
// teardown; ARCHITECTURE.md lists them (who calls, who answers, where).

struct vqGameServices;

// On: every seam filled from the game's services, in the order of its table (seams.cpp). Off:
// emptied in reverse, the stand-ins back.
void serviceRegisterSeams(vqGameServices& services, bool on);
