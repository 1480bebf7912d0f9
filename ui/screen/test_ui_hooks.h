#pragma once
// A test's answers to the interface's hooks in place of the entries it fills; every other entry
// goes on to the hooks that were in force when it was installed (the game's after game init, else
// the stand-in). install() puts it in force; remove() (or its end) puts the hooks it found back.

#include "ui/screen/ui_services.h"

#include <functional>

class znUiHooksDouble : public vqUiHooks {
public:
    znUiHooksDouble() = default;
    ~znUiHooksDouble() override { remove(); }
    znUiHooksDouble(const znUiHooksDouble&) = delete;
    znUiHooksDouble& operator=(const znUiHooksDouble&) = delete;
    void install() {
        if (installed_) return;
        saved_ = &uiHooks();
        uiHooksSet(this);
        installed_ = true;
    }
    void remove() {
        if (!installed_) return;
        uiHooksSet(saved_);
        installed_ = false;
    }

    std::function<void(int32_t)> onMarkSound;
    std::function<void()> onStopAllSounds;
    std::function<int32_t()> onSavePlayStatus;

    void markSound(int32_t slot) override { onMarkSound ? onMarkSound(slot) : next().markSound(slot); }
    void stopAllSounds() override { onStopAllSounds ? onStopAllSounds() : next().stopAllSounds(); }
    void startMarkedSounds() override { next().startMarkedSounds(); }
    int32_t savePlayStatus() override {
        return onSavePlayStatus ? onSavePlayStatus() : next().savePlayStatus();
    }
    void updateSaveStatus() override { next().updateSaveStatus(); }
    void drawSaveStatus(vqDraw& draw) override { next().drawSaveStatus(draw); }
    void drawPhaseOverlay(vqDraw& draw) override { next().drawPhaseOverlay(draw); }

private:
    vqUiHooks& next() { return saved_ ? *saved_ : uiStandInHooks(); }
    vqUiHooks* saved_ = nullptr;
    bool installed_ = false;
};
