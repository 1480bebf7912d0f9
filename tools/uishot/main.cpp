// uishot: one interface piece that has no scene yet, or a menu scene, driven and drawn in a real window,
// saved as a PNG (tools/uishot/ui_shot.h says what each piece's script does).
//   uishot PIECE UPDATES OUT.png
//     PIECE    banner, letterbox, credits, numpad, panel, title, slots, world or drama
//     UPDATES  how many updates the piece's script runs before the frame is drawn
// It reads the demo package beside it. Recorded errors go to stderr; a failure exits 1, and with no
// window 77 (1 when CI is set).
#include "tools/uishot/ui_shot.h"

#include "engine/data/error.h"
#include "engine/platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    char* end = nullptr;
    const long updates = argc == 4 ? std::strtol(argv[2], &end, 10) : -1;
    if (argc != 4 || !znUiShot::isPiece(argv[1]) || !end || *end != '\0' || updates < 0 ||
        updates > 1000000) {
        std::fprintf(
            stderr,
            "usage: uishot banner|letterbox|credits|numpad|panel|title|slots|world|drama UPDATES OUT.png\n");
        return 2;
    }
    int code = 0;
    {
        znUiShot shot;
        if (!shot.open(hostPackageFolder() + "/data.bin")) {
            std::fprintf(stderr, "uishot: %s\n", shot.failure.c_str());
            // Where the test command provides a display, no window is a failure; elsewhere a skip.
            const char* required = std::getenv("ZN_REQUIRE_DISPLAY");
            code = shot.noWindow && !(required && *required && std::strcmp(required, "0") != 0) ? 77 : 1;
        } else if (!shot.shoot(argv[1], static_cast<int32_t>(updates))) {
            std::fprintf(stderr, "uishot: %s\n", shot.failure.c_str());
            code = 1;
        } else if (!shot.save(argv[3])) {
            std::fprintf(stderr, "uishot: cannot write %s\n", argv[3]);
            code = 1;
        } else {
            std::printf("uishot: %s after %ld updates in %s\n", argv[1], updates, argv[3]);
        }
        if (code == 0 && errorRecorded()) {
            char text[1024] = {};
            errorText(text, sizeof text);
            std::fprintf(stderr, "uishot: recorded error: %s\n", text);
        }
    }
    return code;
}
