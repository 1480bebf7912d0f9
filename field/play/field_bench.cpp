// One update of room play as the game runs it: stepField with 200 npcs (of 512 slots) walking, falling and
// pushing apart on a floor of a room 40 x 15 cells, then drawField of three full layers (20 x 15 cells of
// tiles each) and the sprites into the texture queues at 320 x 240, on the recording renderer.
#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "field/play/field.h"
#include "field/play/field_step.h"
#include "field/play/room/room.h"
#include "field/play/test_field_services.h"
#include "field/play/write/field_write.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/toolkit.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "ui/draw/faders.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/input/input.h"
#include "ui/screen/ui_services.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool walker(vqFieldUnit* u, int message, void*, vqFieldContext*) {
    if (message == unitMsgInit) return true;
    if (message != unitMsgStep) return false;
    if ((u->contact & contactLeft) && u->vx < 0) u->vx = -u->vx;
    if ((u->contact & contactRight) && u->vx > 0) u->vx = -u->vx;
    unitBounceAndFall(u, nullptr, 0.2f, 4, 0);
    unitApplyVelocity(u);
    return true;
}

// Pools large enough for 200 npcs above the quarter kept for room placements.
const char* const benchFieldSection =
    "grid_w = 16\ngrid_h = 16\nguide_x = 20\nguide_y = 15\nmax_npc = 512\n"
    "max_blt = 64\nmax_ptc = 256\nmax_ntf = 32\nfllr_mv = 3\ncrnr_gap = 2\n"
    "put_sort = y\nmpc_life = default\nmap_max_x = 128\nmap_max_y = 64\ndead_stun = 30\n";

// A field with one room loaded from its file bytes and the player at "pos1", over the recording
// renderer; one update is a field step and a draw.
class BenchField {
public:
    BenchField(const std::string& roomBytes, std::vector<znUiFixtureOptions::Entry> entries)
        : ui_({.entries = withField(roomBytes, std::move(entries))}) {
        fader_.init(320, 240, 12, 20);
        outside_.recording = false;
        record_.name = "b";
        const vqFieldServices services = fieldServicesOf(ui_, unitTypes_, fader_);
        znStream stream;
        ready = ui_.ready && registerUnitTypes(unitTypes_, 5) &&
                field.load(ui_.catalog, services, &outside_, nullptr, 320, 240) &&
                stream.openMemory(roomBytes.data(), int32_t(roomBytes.size()));
        if (ready) field.resetPlayState();
        ready = ready && loadFieldFrom(field, &record_, &stream, true) &&
                placePlayer(field, "pos1", placeAtUnit, 4);
    }
    void update(const vqInput& input) {
        stepField(field, &input);
        ui_.resetQueues();
        drawField(field, ui_.draw, {0, 0, 320, 240}, 1);
        benchmark::DoNotOptimize(ui_.queued(9));
    }
    int32_t tiles() { return ui_.queued(9) + ui_.queued(3) + ui_.queued(2); }

    vqField field;
    bool ready = false;

private:
    static std::vector<znUiFixtureOptions::Entry> withField(const std::string& roomBytes,
                                                            std::vector<znUiFixtureOptions::Entry> entries) {
        entries.push_back({"field", "bench", "znpack", roomBytes});
        entries.push_back({"system", "field", "ini", benchFieldSection});
        return entries;
    }
    znUiFixture ui_;
    vqUnitTypeRegistry unitTypes_;
    vqFadeImage fader_;
    vqUnitOutsideRecorder outside_;
    vqRoom record_;
};

void BM_FieldUpdate(benchmark::State& state) {
    errorInit();
    fw::Room room;
    room.name = "bench";
    room.layers[0].image = "mpt01";
    room.layers[0].grid = fw::Grid(40, 15, 0);
    for (int32_t c = 0; c < 40; ++c) room.layers[0].grid.at(c, 14) = 2;
    for (int32_t r = 0; r < 15; ++r) room.layers[0].grid.at(0, r) = room.layers[0].grid.at(39, r) = 4;
    for (int32_t i = 1; i < 3; ++i) {
        room.layers[i].image = "mpb01";
        room.layers[i].grid = fw::Grid(20, 15, 0x0103);
    }
    fw::Placement marker;
    marker.typeId = 59;
    marker.x = 40;
    marker.y = 200;
    marker.name = "pos1";
    room.placements.push_back(marker);
    BenchField bench(fw::encodeRoom(room), {});
    if (!bench.ready) {
        state.SkipWithError("no room");
        return;
    }
    vqField& field = bench.field;
    for (int32_t i = 0; i < 200; ++i) {
        vqFieldUnit* u = unitServeRequest(&field.context, field.pools(), [&] {
            vqSpawnRequest r{};
            r.kind = unitKindNpc;
            r.typeId = 1;
            r.x = float(24 + (i * 37) % 592);
            r.y = float(40 + (i * 13) % 160);
            return r;
        }());
        if (!u) break;
        u->behaviour = walker;
        u->vx = (i % 2) ? 1.0f : -1.0f;
        u->unitFlags |= unitFlagPushApart;
    }
    vqInput input;
    input.held = buttonRight;
    for (auto _ : state) bench.update(input);
    state.counters["npcs"] = double(field.npc.liveCount());
    state.counters["tiles"] = double(bench.tiles());
}
BENCHMARK(BM_FieldUpdate)->Unit(benchmark::kMicrosecond);

// Each zoo room (z01 .. z10, by the argument) as the room compiler wrote it, with its units and
// the player walking right; the live units are counted so the busiest room reads off the table.
void BM_ZooRoomUpdate(benchmark::State& state) {
    errorInit();
    char name[32];
    std::snprintf(name, sizeof name, "field/z%02d.znpack", int(state.range(0)));
    std::ifstream in(std::string(ZN_GENDATA_DIR) + "/" + name, std::ios::binary);
    BenchField bench(std::string(std::istreambuf_iterator<char>(in), {}), {});
    if (!bench.ready) {
        state.SkipWithError("no zoo room");
        return;
    }
    state.SetLabel(name + 6);
    vqInput input;
    input.held = buttonRight;
    for (auto _ : state) bench.update(input);
    state.counters["npcs"] = double(bench.field.npc.liveCount());
}
BENCHMARK(BM_ZooRoomUpdate)->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

} // namespace
