#pragma once
// Scene 6, "drama": a cut-scene. A section of the event file "drama" (argument text 1) runs on the
// record's drama stage and event runner instead of on the field; when it ends, room play resumes with the
// event named by argument text 2. The field's exit request 3 opens it.

#include "app/scenes/scene_services.h"
#include "ui/scene/scene.h"

class vqDramaStage;
class vqFieldEvents;

class vqScene_drama : public vqGameScene {
public:
    explicit vqScene_drama(const vqSceneServices& given) : vqGameScene(given) {}

    bool enter(znCatalog& catalog, vqDraw& context, vqSceneCaption& caption) override;
    bool update(vqInput& input, vqSysRequest& request) override;
    bool draw(vqDraw& context, const znRectF& view) override;

private:
    znCatalog* catalog_ = nullptr;
};

vqScene* makeDramaScene(int32_t index, const vqSceneSetup& setup, const vqSceneServices& services);
