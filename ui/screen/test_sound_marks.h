#pragma once
// Records the sound-effect slots the interface marks (uiMarkSound) while it lives; the hooks it
// found are put back after. Install it after anything that fills the hooks (game init).

#include "ui/screen/ui_services.h"

#include <vector>

class znSoundMarks {
public:
    znSoundMarks() : saved_(gUiHooks) {
        marks().clear();
        gUiHooks.markSound = [](int32_t slot) { marks().push_back(slot); };
    }
    ~znSoundMarks() { gUiHooks = saved_; }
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
    vqUiHooks saved_;
};
