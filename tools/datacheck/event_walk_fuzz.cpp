// Fuzz entry: an event file of a small package followed by the data check (the talk window walked
// through its jumps and calls, its references resolved, its rooms reached).
#include "tools/datacheck/data_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

dc::Files generated() {
    std::string table;
    for (char c = ' '; c < 0x7F; ++c) table += c;
    return {{"system/font0.ini",
             "grid_w = 16\ngrid_h = 16\nw_byte = 8\nw_ilI = 8\nw_mwMW = 8\nw_nmbr = 8\n"
             "intvlx = 0\nintvly = 2\nclmn_pad = 8\nfrm_padx = 8\nstretch = 1\npng-w = 512\n"},
            {"img/font0.fntbl", table},
            {"img/face-kix.png", "picture"}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const dc::Files fonts = generated();
    dc::Files tree = {
        {"system/game.ini", "font0 = font0\n"},
        {"system/app.ini", "screenw = 320\nscreenh = 240\n"},
        {"system/script.ini",
         "num_x = 16\nnum_y = 3\nline_def = 3\ntalk_w = 256\nface_w = 32\nface_mgn_l = 4\n"
         "face_mgn_r = 4\n"},
        {"src/world.znwsrc", "world 0 0\nroom a 0 0 1 1\nrow 0\nroom b 1 0 1 1\nrow 0\n"},
        {"src/reach.txt", "start a\n"},
        {"src/a.room", "room a\nplace 59 1 1 name=fromR\nplace 29 9 1 name=b\n"},
        {"src/b.room", "room b\nplace 59 1 1 name=fromL\n"},
        {"text/fix.zneve", "*[FIX]\n<exit\n"},
        {"text/b.zneve", "*[IN]\n<trL2[a;fromR]\n"},
    };
    tree["text/a.zneve"] = std::string(reinterpret_cast<const char*>(data), size);
    dc::checkData(tree, fonts);
    return 0;
}
