#pragma once
// The fixture of the field's tests: the headless draw context with the demo package (rooms,
// pictures, sections) and a test's own entries, a type registry, fader A, a world, the recording
// outside of the units' sandbox and a recording event seam, and a field loaded over them (its
// services the fixture's: services()). Rooms a test needs are written with field_write and added
// as package entries.

#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "field/play/events/event_seam.h"
#include "field/play/field.h"
#include "field/play/field_step.h"
#include "field/play/room/room.h"
#include "field/play/test_field_services.h"
#include "field/play/write/field_write.h"
#include "field/units/sandbox/outside_recorder.h"
#include "field/units/type_registry.h"
#include "field/world/game_world.h"
#include "field/world/write/world_write.h"
#include "ui/draw/faders.h"
#include "ui/fixture/ui_fixture.h"
#include "ui/screen/ui_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The rooms of the demo world that have a room file (data/src).
inline const char* const demoRoomNames[] = {"00boot", "00title", "s01", "s02", "g01", "g02", "c01", "c02",
                                            "u01",    "u02",     "r01", "r02", "z01", "z02", "z03", "z04",
                                            "z05",    "z06",     "z07", "z08", "z09", "z10"};

// Records every call as a line of text; starts are accepted unless `refuse` is set.
class vqFieldEventsRecorder : public vqFieldEvents {
public:
    bool startSection(const char* name, int32_t level, vqFieldUnit*) override {
        calls.push_back("start " + std::string(name ? name : "") + " " + std::to_string(level));
        return !refuse;
    }
    void stopEvent() override { calls.push_back("stop"); }
    bool switchFile(const char* name) override {
        calls.push_back("file " + std::string(name ? name : ""));
        return true;
    }
    int32_t runnerState() override { return state; }
    int32_t runningPriority() override { return priority; }
    const vqInput* scriptedInput() override { return scripted; }
    void forgetUnit(const vqFieldUnit*) override {}
    bool update(vqInput&, vqSysRequest&, vqEventExit&) override { return false; }
    void clearSkip() override { calls.push_back("skip-"); }

    std::vector<std::string> calls;
    bool refuse = false;
    int32_t state = 0, priority = 0;
    const vqInput* scripted = nullptr;
};

inline std::string recordedError() {
    if (!errorRecorded()) return "";
    char text[256];
    errorText(text, sizeof text);
    return text;
}

// A room of w x h cells: layer 0 from text rows ('#' grass wall, '=' one-way, 'H' ladder, 'T' its
// top, 'o' a dot, '.' empty) on the demo tile sheet, no scenery, the given placements.
inline fw::Room testRoom(const std::string& name, const std::vector<std::string>& rows,
                         const std::vector<fw::Placement>& placements) {
    fw::Room room;
    room.name = name;
    room.red = 10, room.green = 20, room.blue = 30;
    room.layers[0].image = "mpt01";
    room.layers[0].grid = fw::Grid(rows.empty() ? 0 : int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t r = 0; r < room.layers[0].grid.h; ++r)
        for (int32_t c = 0; c < room.layers[0].grid.w; ++c) {
            const char ch = rows[size_t(r)][size_t(c)];
            room.layers[0].grid.at(c, r) = ch == '#'   ? 2
                                           : ch == '=' ? 5
                                           : ch == 'H' ? 6
                                           : ch == 'T' ? 7
                                           : ch == 'o' ? 9
                                                       : 0;
        }
    room.placements = placements;
    return room;
}

inline fw::Placement placement(int32_t type, int32_t x, int32_t y, const std::string& name = "",
                               int32_t phase = 0) {
    fw::Placement p;
    p.typeId = uint8_t(type);
    p.x = int16_t(x);
    p.y = int16_t(y);
    p.name = name;
    p.phase = uint8_t(phase);
    return p;
}

class FieldTest : public ::testing::Test {
protected:
    // The package entries a test adds before the field is made (SetUp of a subclass, or make()).
    virtual std::vector<znUiFixtureOptions::Entry> entries() const { return {}; }

    void SetUp() override {
        ASSERT_TRUE(errorInit());
        errorClear();
        ASSERT_TRUE(registerUnitTypes(unitTypes, 5));
        fader.init(320, 240, 12, 20);
        savedWorld = gWorld;
        // The demo keeps the player's life in the named integers.
        outside.addDemoLifeIntegers();
        make(entries());
    }
    void TearDown() override {
        field.reset();
        bareCatalog.reset();
        ui.reset();
        gWorld = savedWorld;
    }
    // The field's services: the draw fixture's screen, fonts and frames, the registry, fader A and
    // the world; a test adds what it needs before make().
    virtual vqFieldServices services() {
        vqFieldServices s;
        if (ui) {
            s = fieldServicesOf(*ui, unitTypes, fader);
        } else {
            s.unitTypes = &unitTypes;
            s.faderA = &fader;
        }
        s.world = world.get();
        return s;
    }
    void make(const std::vector<znUiFixtureOptions::Entry>& extra) {
        field.reset();
        // The old fixture goes first: each restores the game's globals it replaced, in order.
        ui.reset();
        ui = std::make_unique<znUiFixture>(znUiFixtureOptions{.entries = extra});
        ASSERT_TRUE(ui->ready) << ui->failure;
        makeWorld(extra);
        field = std::make_unique<vqField>();
        loaded = field->load(ui->catalog, services(), &outside, &events, 320, 240);
    }
    // A field over a catalog alone (no draw context), for sections the draw context would refuse.
    void makeBare(const std::vector<znUiFixtureOptions::Entry>& extra) {
        field.reset();
        barePackage = znUiFixture::demoPackage(extra, 1);
        bareRegion.index = 0;
        bareCatalog = std::make_unique<znCatalog>();
        bareCatalog->setRegion(&bareRegion);
        znStream stream;
        ASSERT_TRUE(stream.openMemory(barePackage.data(), int32_t(barePackage.size())) &&
                    bareCatalog->importStream(stream));
        field = std::make_unique<vqField>();
        loaded = field->load(*bareCatalog, services(), &outside, &events, 320, 240);
    }
    // The game's world for the test: one 1 x 1 room for each demo room and each room entry the
    // test adds, in a row.
    void makeWorld(const std::vector<znUiFixtureOptions::Entry>& extra) {
        std::vector<std::string> names(std::begin(demoRoomNames), std::end(demoRoomNames));
        for (const znUiFixtureOptions::Entry& e : extra)
            if (e.group == "field" && e.extension == "znpack") names.push_back(e.name);
        wwWorld source;
        for (const std::string& name : names) {
            bool known = false;
            for (const wwRoom& r : source.rooms) known = known || r.name == name;
            if (known) continue;
            wwRoom room;
            room.name = name;
            room.x = int32_t(source.rooms.size());
            room.cells = {0};
            source.rooms.push_back(room);
        }
        std::string bytes, why;
        ASSERT_TRUE(wwEncodeWorld(source, bytes, why)) << why;
        world = std::make_unique<vqWorld>();
        ASSERT_TRUE(world->readWorldFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        world->markRoomsWithFields(ui->catalog);
        gWorld = world.get();
    }
    // Selects and loads a room; the player placed at "pos1" when it has one.
    bool enter(const char* name, bool place = true) {
        vqRoom* room = nullptr;
        if (!selectWorldRoom(name, room)) return false;
        field->resetPlayState();
        if (!loadField(*field, room, true)) return false;
        return !place || placePlayer(*field, "pos1", placeAtUnit, 4);
    }
    static znUiFixtureOptions::Entry roomEntry(const fw::Room& room) {
        return {"field", room.name, "znpack", fw::encodeRoom(room)};
    }
    static znUiFixtureOptions::Entry section(const std::string& name, const std::string& text) {
        return {"system", name, "ini", text};
    }
    void steps(int32_t n, const vqInput* input = nullptr) {
        for (int32_t i = 0; i < n; ++i) stepField(*field, input);
    }

    std::string barePackage;
    znRegion bareRegion;
    std::unique_ptr<znCatalog> bareCatalog;
    vqUnitTypeRegistry unitTypes;
    vqFadeImage fader;
    std::unique_ptr<vqWorld> world;
    vqWorld* savedWorld = nullptr;
    std::unique_ptr<znUiFixture> ui;
    vqUnitOutsideRecorder outside;
    vqFieldEventsRecorder events;
    std::unique_ptr<vqField> field;
    bool loaded = false;
};

// The demo section "field" with one key changed ("" removes it).
inline std::string fieldSection(const std::string& key, const std::string& value) {
    std::string s =
        "grid_w = 16\ngrid_h = 16\nguide_x = 20\nguide_y = 15\nmax_npc = 256\nmax_blt = 64\n"
        "max_ptc = 256\nmax_ntf = 32\nfllr_mv = 3\ncrnr_gap = 2\nput_sort = y\nmpc_life = default\n"
        "map_max_x = 128\nmap_max_y = 64\ndead_stun = 30\n";
    const size_t at = s.find(key + " = ");
    if (at != std::string::npos) s.erase(at, s.find('\n', at) - at + 1);
    if (!value.empty()) s += key + " = " + value + "\n";
    return s;
}
