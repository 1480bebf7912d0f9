#pragma once
// For the field commands' tests and fuzz entry: the real program's script seam with its field
// group answered by a field (its player, live npcs by name, the camera's settle test and the
// kill-all state), and a catalog of one event file "fix".

#include "engine/data/catalog.h"
#include "engine/data/pack/datapack.h"
#include "engine/data/stream.h"
#include "field/play/field.h"
#include "game/script/program_seam.h"

#include <string>

class vqFieldScriptSeamDouble : public vqProgramScriptSeam {
public:
    // The field is read at every call; null is no room play.
    explicit vqFieldScriptSeamDouble(vqField*& field) : field_(field) {}
    bool fieldExists() override { return field_ != nullptr; }
    vqFieldUnit* player() override { return field_ ? &field_->player : nullptr; }
    vqFieldUnit* findNpc(const char* name) override {
        vqFieldUnit* unit = nullptr;
        return field_ && field_->npc.findByName(unit, name) ? unit : nullptr;
    }
    bool unitFacts(const vqFieldUnit* unit, vqScriptUnitFacts& out) override {
        if (!field_ || !unitAlive(unit)) return false;
        out.kind = unit == &field_->player ? 1 : field_->npc.owns(unit) ? 2 : 0;
        out.typeId = unit->typeId;
        return true;
    }
    bool cameraSettled() override { return field_ && field_->camera.isSettled(); }
    int32_t killAllState() override { return field_ ? field_->killAllState : 0; }

private:
    vqField*& field_;
};

inline bool fieldEventCatalog(znCatalog& catalog, const std::string& text) {
    dpPackage package;
    dpGroup group;
    group.name = "text";
    group.entries.push_back({"fix", "zneve", -1, text, "fix"});
    package.groups.push_back(group);
    const std::string bytes = dpEncode(package);
    znStream stream;
    return stream.openMemory(bytes.data(), int32_t(bytes.size())) && catalog.importStream(stream);
}
