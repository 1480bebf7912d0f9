#pragma once
// The game's texture slots and image areas by name, as game initialisation lays them out
// (game_textures.h). A slot is named after its draw layer (drawLayerTable, without "TEX_" or
// "FIL_"), an area after the image key or the picture loaded into it.

#include <cstdint>

enum vqTextureSlot : int32_t {
    textureBack = 1,    // "FIL_back": full-screen fills (the splash background, the drama stage)
    textureMap2 = 2,    // "TEX_map_2": map layer 2 (area 1)
    textureMap1 = 3,    // "TEX_map_1": map layer 1 (area 2)
    textureWall = 4,    // "TEX_wall": areas 3 to 9
    textureCity = 5,    // "TEX_city": areas 10 and 11
    textureFuMap = 6,   // "TEX_fu_map": the picture of area 12 (a room's back image, the world map)
    textureFuReg = 7,   // "TEX_fu_reg": areas 13 to 18
    texturePtcl = 8,    // "TEX_ptcl": areas 23 to 26
    textureMap0 = 9,    // "TEX_map_0": map layer 0 (areas 19 and 20)
    textureMapA = 10,   // "TEX_map_a": the attribute view (area 21)
    textureNotify = 11, // "TEX_notify": area 22
    textureField = 12,  // "FIL_field": fader A
    textureMpc2 = 13,   // "TEX_mpc2": areas 27 to 29
    textureDialog = 14, // "TEX_dialog": font0 and the dialog parts (areas 30 to 33, 36, 37)
    textureItem2 = 15,  // "TEX_item2": area 34
    textureLocal = 16,  // "TEX_local": area 35
    textureSystem = 17, // "FIL_system": fader B
    textureDebug = 18,  // "FIL_debug": the error panel, the toolbar's help, the debug fills
    textureFont1 = 19,  // "TEX_font_1": font1 (area 38)
};

enum vqImageAreaIndex : int32_t {
    areaMap2 = 1,         // map layer 2's tiles; "splash" and the menus' back images
    areaMap1 = 2,         // map layer 1's tiles; the back image's pictures, the manual's frame
    areaFuWall = 3,       // key fuWall
    areaFuLift = 4,       // key fuLift
    areaFuSilho = 5,      // key fuSilho
    areaFuTrap = 6,       // key fuTrap
    areaFuBlock = 7,      // key fuBlock
    areaFuDoor = 8,       // key fuDoor
    areaFuDevice = 9,     // key fuDevice
    areaFuCity = 10,      // key fuCity
    areaFuAlien = 11,     // key fuAlien
    areaFuMap = 12,       // the whole of texture 6
    areaFuMain = 13,      // key fuMain
    areaFuMpc = 14,       // key fuMPC
    areaFuBlst = 15,      // key fuBlst
    areaFuGdgt = 16,      // key fuGdgt
    areaItem1 = 17,       // key item1
    areaSymbol = 18,      // key symbol
    areaMap0 = 19,        // map layer 0's tiles and cover
    areaMap0Generic = 20, // below them, "mpt00gen"
    areaAttribute = 21,   // "attribute"
    areaNotify = 22,      // "notify"
    areaFuPtcl = 23,      // key fuPtcl
    areaFuBllt = 24,      // key fuBllt
    areaFuSmoke = 25,     // key fuSmoke
    areaFuDebug = 26,     // key fuDebug
    areaFuMpc2 = 27,      // key fuMPC again, on texture 13
    areaFuBlst2 = 28,     // key fuBlst again
    areaFuGdgt2 = 29,     // key fuGdgt again
    areaDialog = 30,      // "dialog": frames, the page icon, cells of 16 x 16
    areaDialo2 = 31,      // "dialo2": the meters', integers' and slots' icons
    areaCursor = 32,      // "cursor"
    areaDebug = 33,       // "debug"
    areaItem2 = 34,       // key item2: the goods' icons
    areaLocalize = 35,    // "localize"
    areaFaces = 36,       // the talk window's faces
    areaFont0 = 37,       // the font0 image
    areaFont1 = 38,       // the font1 image
};
