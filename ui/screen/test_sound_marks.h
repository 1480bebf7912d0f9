#pragma once
// Records the sound-effect slots the interface marks (uiMarkSound) while it lives; the hooks it
// found are put back after. Install it after anything that fills the hooks (game init).

#include "ui/screen/test_ui_hooks.h"

#include <vector>

class znSoundMarks {
public:
    znSoundMarks() {
        marks().clear();
        hooks_.onMarkSound = [](int32_t slot) { marks().push_back(slot); };
        hooks_.install();
    }
    znSoundMarks(const znSoundMarks&) = delete;
    znSoundMarks& operator=(const znSoundMarks&) = delete;

    // The slots marked since the last take, in order.
    std::vector<int32_t> take() {
        std::vector<int32_t> out = marks();
        marks().clear();
        return out;
    }

private:
    static std::vector<int32_t>& marks() {
        static std::vector<int32_t> recorded;
        return recorded;
    }
    znUiHooksDouble hooks_;
};
