#pragma once
// What the concrete scenes reach beyond themselves, in one record: the shell makes it from the
// services it owns (app/shell/game_services.h) and the start-up's, once game initialisation has
// made the field, and every scene is made with it and keeps it. No scene names a service by its
// global name. A service the record does not hold (a test's record, or a part of the game not made)
// is absent: the scene does without it, as it does where the game has none.
//
// The record lives as long as the scenes do. The restart makes the user flags anew and hands the
// new set to the record; nothing else in it changes while the scenes live.

#include "ui/scene/scene.h"

#include <cstdint>

class vqAchievements;
class vqAreaName;
class vqBgm;
class vqDramaStage;
class vqEventReader;
class vqFadeImage;
class vqField;
class vqFieldEvents;
class vqFieldOutside;
class vqFieldRequestSeam;
class vqFlags;
class vqFont;
class vqFrames;
class vqGoodsList;
class vqIntegers;
class vqLastTime;
class vqListCursor;
class vqMenuServices;
class vqSectionTexts;
class vqWorld;
class znFolder;
class znRegion;
struct vqDebugFlags;
struct vqListSettings;
struct vqScreenMetrics;
struct vqWorldLink;

struct vqSceneServices {
    // The screen and the interface: the fonts, frames and the lists' shared cursor, the two faders
    // (A over room play, B over the menus), the area banner, the debug switches, the lists'
    // settings and the key latch's new presses (256 by key code).
    const vqScreenMetrics* metrics = nullptr;
    vqFont* font0 = nullptr;
    vqFont* font1 = nullptr;
    vqFrames* frames = nullptr;
    vqListCursor* listCursor = nullptr;
    vqFadeImage* faderA = nullptr;
    vqFadeImage* faderB = nullptr;
    vqAreaName* areaName = nullptr;
    vqDebugFlags* debugFlags = nullptr;
    const vqListSettings* listSettings = nullptr;
    const uint8_t* keyPressed = nullptr;
    // The player's language and profile folder.
    znRegion* region = nullptr;
    znFolder* profileFolder = nullptr;
    // The game's state: the named integers, the goods lists, the achievements, the two flag sets
    // and the last-played time.
    vqIntegers* integers = nullptr;
    vqGoodsList* items = nullptr;
    vqGoodsList* equip = nullptr;
    vqGoodsList* artifacts = nullptr;
    vqAchievements* achievements = nullptr;
    vqFlags* globalFlags = nullptr;
    vqFlags* userFlags = nullptr;
    vqLastTime* lastTime = nullptr;
    // The events (the reader, the field's runner over it and the sections' first texts), the drama
    // stage, room play with what it reaches outside itself, the world with its link, and the
    // music.
    vqEventReader* eventReader = nullptr;
    vqFieldEvents* events = nullptr;
    vqSectionTexts* sectionTexts = nullptr;
    vqDramaStage* dramaStage = nullptr;
    vqField* field = nullptr;
    vqFieldOutside* fieldOutside = nullptr;
    vqWorld* world = nullptr;
    vqWorldLink* worldLink = nullptr;
    vqBgm* music = nullptr;
    // The scenes' own answers, made by the shell over the same services: what room play's exit
    // requests reach (field_requests.h) and what the menus run their events on (menu_services.h).
    vqFieldRequestSeam* requests = nullptr;
    vqMenuServices* menus = nullptr;

    // 1, 0 and 0 without the metrics.
    float stretch() const;
    float screenWidth() const;
    float screenHeight() const;
    // The debug switch "show info"; off without the switches.
    bool showInfo() const;
    // The key went down in this update; never without the latch.
    bool keyPressedNow(int32_t key) const;
};

// The base of the concrete scenes: the record they were made with.
class vqGameScene : public vqScene {
public:
    explicit vqGameScene(const vqSceneServices& given) : services(given) {}

    // The record's menu services, or the stand-in that runs nothing (menu_services.h).
    vqMenuServices& menus() const;

    const vqSceneServices& services;
};
