#pragma once
// The seed inputs of the world's and the profiles' fuzz entries, as the writers make them
// (committed under field/world/corpus/world_file/ and field/profiles/corpus/profile_record/; a
// test keeps the two equal).

#include "field/profiles/fixture/profile_fixture.h"
#include "field/world/write/world_write.h"

#include <string>
#include <utility>
#include <vector>

namespace vqWorldSeeds {

using Seeds = std::vector<std::pair<std::string, std::string>>; // file name, bytes

inline Seeds worldFileSeeds() {
    std::string fixture, why;
    wwCompileWorldSource(vqProfileFixture::worldSource(), "fixture", fixture, why);
    wwWorld wide;
    wwRoom room;
    room.name = "wide";
    room.w = 32;
    room.h = 2;
    room.cells.assign(64, 0x5F);
    room.phases = {"", "a", std::string(31, 'p')};
    room.units.assign(16, {"u", 3, 0xFF, 1, 31, 1, -1});
    wide.rooms = {room};
    return {
        {"fixture.bin", fixture}, {"wide.bin", wwEncodeUnchecked(wide)}, {"cut.bin", fixture.substr(0, 40)}};
}

// The profile fixture's records: play(n), saved into slot 0.
inline std::string profileRecord(uint32_t round) {
    vqProfileFixture game;
    game.play(round);
    game.profiles.save(0, false);
    return game.memory.records["profile0"];
}

inline Seeds profileSeeds() {
    const std::string record = profileRecord(3);
    std::string old = profileRecord(4);
    old.replace(0, 8, std::string("210622a", 8));
    const size_t music = old.size() - 16 - vqPlainProfileField::fieldStateBytes - 18 - 70;
    old.erase(music + 16, 65 - 16);
    return {{"played.bin", record},
            {"older_tag.bin", old},
            {"cleared.bin", "\xFF"},
            {"cut_in_world.bin", record.substr(0, 300)}};
}

} // namespace vqWorldSeeds
