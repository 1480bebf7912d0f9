#pragma once
// Scene 6, "drama": a cut-scene. A section of the event file "drama" (argument text 1) runs on the
// drama stage instead of on the field; when it ends, room play resumes with the event named by
// argument text 2. The field's exit request 3 opens it.

#include "ui/scene/scene.h"

class vqDramaStage;
class vqFieldEvents;

class vqScene_drama : public vqScene {
public:
    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

    // The game's stage and the event runner unless a test gives its own.
    vqDramaStage* stage = nullptr;
    vqFieldEvents* events = nullptr;

private:
    vqDramaStage* currentStage() const;
    vqFieldEvents* currentEvents() const;
    znCatalog* catalog_ = nullptr;
};

vqScene* makeDramaScene(int32_t index, const vqSceneSetup& setup);
