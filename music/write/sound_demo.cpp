// The demo package's sound effects and music, made from code so that the bytes are reproducible
// (the Ogg encoder uses a fixed serial).

#include "music/write/sound_demo.h"

#include "music/write/demo.h"
#include "music/write/game_tunes.h"

#include <cmath>
#include <cstdint>

namespace zmw {

namespace {

constexpr double twoPi = 6.283185307179586;

// One unit: a wave, an optional pitch bend and volume wobble, under an envelope (ms, percent).
NoiseUnit unit(std::vector<std::pair<int, int>> envelope, NoiseWave main, std::optional<NoiseWave> bend = {},
               std::optional<NoiseWave> wobble = {}, std::optional<int> pan = {}) {
    NoiseUnit u;
    u.envelope = std::move(envelope);
    u.main = main;
    u.frequencyModulator = bend;
    u.volumeModulator = wobble;
    u.pan = pan;
    return u;
}

NoiseWave wave(int type, double hz, double volume = 100, bool reverse = false) {
    return NoiseWave{type, reverse, hz, volume, 0};
}

NoiseDesign design(int32_t milliseconds, std::vector<NoiseUnit> units) {
    NoiseDesign d;
    d.samples = 44100 * milliseconds / 1000;
    d.units = std::move(units);
    return d;
}

// A sweep over the whole sound: a falling saw at one cycle per sound bends the pitch from high to
// low (reversed: low to high); `depth` is the bend in percent.
NoiseWave sweep(int32_t milliseconds, double depth, bool rising) {
    return wave(2, 1000.0 / milliseconds, depth, rising);
}

std::vector<std::pair<std::string, NoiseDesign>> noiseEffects() {
    return {
        // 24: down-going blip.
        {"dlg_cancel",
         design(130, {unit({{0, 90}, {20, 80}, {130, 0}}, wave(3, 620, 60), sweep(130, 40, false))})},
        // 27: low stuttering buzz.
        {"dlg_error",
         design(260, {unit({{0, 90}, {200, 70}, {260, 0}}, wave(10, 150, 45), {}, wave(3, 22, 100))})},
        // 29: a short dry tick.
        {"dlg_nod", design(45, {unit({{0, 100}, {45, 0}}, wave(7, 1250, 90))})},
        // 30: up-going bright blip.
        {"dlg_ok",
         design(110, {unit({{0, 90}, {80, 70}, {110, 0}}, wave(6, 880, 55), sweep(110, 45, true))})},
        // 31, 32: plain beeps a fifth apart.
        {"dlg_pi0", design(70, {unit({{0, 80}, {60, 80}, {70, 0}}, wave(1, 1000, 80))})},
        {"dlg_pi1", design(70, {unit({{0, 80}, {60, 80}, {70, 0}}, wave(1, 1500, 80))})},
        // 33: two sines rising together, a question.
        {"dlg_quest", design(220, {unit({{0, 70}, {220, 0}}, wave(1, 660, 70), sweep(220, 30, true)),
                                   unit({{0, 50}, {220, 0}}, wave(1, 990, 50), sweep(220, 30, true))})},
        // 35: a thin narrow-pulse click.
        {"dlg_select", design(55, {unit({{0, 90}, {55, 0}}, wave(11, 740, 70))})},
        // 36..40: typing voices, very short and each its own pitch and colour.
        {"dlg_tlk_df", design(35, {unit({{0, 80}, {35, 0}}, wave(10, 440, 60))})},
        {"dlg_tlk_l", design(40, {unit({{0, 90}, {40, 0}}, wave(7, 220, 90))})},
        {"dlg_tlk_m1", design(35, {unit({{0, 80}, {35, 0}}, wave(13, 330, 60))})},
        {"dlg_tlk_m2", design(35, {unit({{0, 80}, {35, 0}}, wave(14, 392, 60))})},
        {"dlg_tlk_s", design(30, {unit({{0, 80}, {30, 0}}, wave(11, 660, 60))})},
        // The sounds of room play. 3: a bubble popping, a quick rising sine.
        {"bbl_dead", design(90, {unit({{0, 90}, {90, 0}}, wave(1, 700, 80), sweep(90, 60, true))})},
        // 4: a block breaking apart, stepped noise falling away over a low square.
        {"blk_dead",
         design(280, {unit({{0, 100}, {40, 70}, {280, 0}}, wave(8, 3000, 80), sweep(280, 70, false)),
                      unit({{0, 60}, {120, 0}}, wave(3, 110, 50))})},
        // 5: a block knocked, a short dull thud of smooth noise.
        {"blk_dmg", design(80, {unit({{0, 100}, {80, 0}}, wave(4, 900, 90))})},
        // 19, 20: explosions, a small bright one and a long rumbling one.
        {"destroy1",
         design(320, {unit({{0, 100}, {60, 60}, {320, 0}}, wave(8, 5000, 90), sweep(320, 80, false))})},
        {"destroy2", design(600, {unit({{0, 100}, {150, 70}, {600, 0}}, wave(4, 1500, 100),
                                       sweep(600, 60, false), wave(1, 14, 40))})},
        // The sounds of the room units. 1: something appearing, a rising shimmer of two sines.
        {"appear",
         design(300, {unit({{0, 0}, {80, 70}, {300, 0}}, wave(1, 880, 70), sweep(300, 40, true)),
                      unit({{0, 0}, {120, 50}, {300, 0}}, wave(1, 1320, 50), {}, wave(1, 18, 40))})},
        // 6: a block landing, a heavy thud of smooth noise over a low square.
        {"blk_land", design(160, {unit({{0, 100}, {160, 0}}, wave(4, 600, 90)),
                                  unit({{0, 70}, {90, 0}}, wave(3, 70, 60))})},
        // 11: a boost, a quick rising sweep of a bright square.
        {"boost", design(200, {unit({{0, 80}, {200, 0}}, wave(6, 300, 60), sweep(200, 80, true))})},
        // 12, 13: bubbles, a large low blub and a small high one.
        {"bubble_l", design(140, {unit({{0, 80}, {140, 0}}, wave(1, 260, 80), sweep(140, 50, true))})},
        {"bubble_s", design(80, {unit({{0, 70}, {80, 0}}, wave(1, 620, 70), sweep(80, 50, true))})},
        // 28: an exclamation, bright blips chopped by a square.
        {"dlg_exclam", design(160, {unit({{0, 80}, {160, 40}}, wave(11, 1200, 45), {}, wave(3, 12.5, 100))})},
        // 41, 42: a door, closing with a falling grind and opening with a rising one.
        {"door_close",
         design(260, {unit({{0, 70}, {220, 60}, {260, 0}}, wave(8, 900, 60), sweep(260, 50, false)),
                      unit({{180, 0}, {190, 90}, {260, 0}}, wave(3, 90, 60))})},
        {"door_open",
         design(260, {unit({{0, 60}, {240, 70}, {260, 0}}, wave(8, 700, 60), sweep(260, 50, true))})},
        // 43: an electric buzz, a pulse under a fast wobble.
        {"elecnoise", design(240, {unit({{0, 60}, {240, 0}}, wave(10, 110, 60), {}, wave(3, 50, 80))})},
        // 59: a small fall, a short falling whistle.
        {"fall_s", design(180, {unit({{0, 60}, {180, 0}}, wave(1, 1400, 60), sweep(180, 60, false))})},
        // 61: a small flame, a crackle of stepped noise.
        {"fire_s", design(220, {unit({{0, 70}, {220, 0}}, wave(8, 2200, 70), {}, wave(8, 40, 60))})},
        // 64: an ice pick, a hard high click and its ring.
        {"icepick", design(200, {unit({{0, 100}, {20, 0}}, wave(8, 9000, 80)),
                                 unit({{0, 60}, {200, 0}}, wave(1, 3100, 50))})},
        // 65: a long breath in, noise swelling.
        {"inhale",
         design(500, {unit({{0, 0}, {450, 60}, {500, 0}}, wave(4, 3000, 60), sweep(500, 30, true))})},
        // 91: the ground quaking, a long low rumble.
        {"quake", design(700, {unit({{0, 100}, {500, 70}, {700, 0}}, wave(4, 120, 100), {}, wave(1, 7, 50)),
                               unit({{0, 60}, {700, 0}}, wave(3, 45, 50))})},
        // 92: a shutter, a run of quick ticks.
        {"shutter", design(300, {unit({{0, 70}, {300, 0}}, wave(8, 4000, 60), {}, wave(3, 25, 100))})},
        // 93: a sign falling over, a falling whoosh ending in a clack.
        {"sign_fall",
         design(320, {unit({{0, 40}, {260, 70}, {280, 0}}, wave(4, 2000, 60), sweep(280, 60, false)),
                      unit({{260, 0}, {270, 90}, {320, 0}}, wave(8, 1500, 80))})},
        // 96: landing on soil, a soft dull puff.
        {"soil_land", design(110, {unit({{0, 80}, {110, 0}}, wave(4, 250, 80))})},
        // 104: light passing through, a high shimmer rising and fading.
        {"translight", design(450, {unit({{0, 0}, {150, 60}, {450, 0}}, wave(7, 1760, 60),
                                         sweep(450, 30, true), wave(1, 14, 40))})},
        // 46..48: enemies dying, large to small: lower, longer and falling further.
        {"ene_dead_L",
         design(480, {unit({{0, 90}, {100, 80}, {480, 0}}, wave(5, 180, 70), sweep(480, 70, false)),
                      unit({{0, 50}, {200, 0}}, wave(8, 1800, 50))})},
        {"ene_dead_m", design(300, {unit({{0, 90}, {300, 0}}, wave(3, 360, 60), sweep(300, 65, false))})},
        {"ene_dead_s", design(180, {unit({{0, 90}, {180, 0}}, wave(10, 620, 60), sweep(180, 60, false))})},
        // 49: the boss hit, a low pulse that wobbles.
        {"ene_dmg_bos", design(220, {unit({{0, 100}, {220, 0}}, wave(9, 120, 55), {}, wave(3, 30, 100))})},
        // 50..52: enemies hit, large to small: each higher and shorter.
        {"ene_dmg_L", design(120, {unit({{0, 100}, {120, 0}}, wave(10, 200, 80), sweep(120, 30, false))})},
        {"ene_dmg_m", design(90, {unit({{0, 100}, {90, 0}}, wave(10, 340, 75), sweep(90, 30, false))})},
        {"ene_dmg_s", design(60, {unit({{0, 100}, {60, 0}}, wave(11, 560, 70), sweep(60, 30, false))})},
        // The player's own. 68: the player dying, a long falling wail over a low drone.
        {"mpc_dead",
         design(900, {unit({{0, 90}, {600, 70}, {900, 0}}, wave(7, 660, 80), sweep(900, 75, false)),
                      unit({{0, 60}, {900, 0}}, wave(3, 80, 50), {}, wave(1, 4, 40))})},
        // 70: dropping through a floor, a short falling whoosh.
        {"mpc_drop", design(120, {unit({{0, 70}, {120, 0}}, wave(4, 3500, 60), sweep(120, 60, false))})},
        // 71: the head bumping a ceiling, a dull falling bonk.
        {"mpc_head", design(90, {unit({{0, 90}, {90, 0}}, wave(3, 160, 60), sweep(90, 40, false))})},
        // 72: the jump, a rising chirp.
        {"mpc_jump",
         design(150, {unit({{0, 80}, {110, 60}, {150, 0}}, wave(6, 520, 60), sweep(150, 50, true))})},
        // 74: the player landing, a soft low puff.
        {"mpc_land", design(70, {unit({{0, 80}, {70, 0}}, wave(4, 400, 70))})},
        // 80: stomping on an enemy, a falling springy square over a thud.
        {"mpc_tread", design(150, {unit({{0, 90}, {150, 0}}, wave(6, 520, 60), sweep(150, 60, false)),
                                   unit({{0, 90}, {50, 0}}, wave(4, 800, 90))})},
        // 78: a spring, a sine boinging under a quick vibrato.
        {"mpc_spring",
         design(320, {unit({{0, 80}, {320, 0}}, wave(1, 240, 80), wave(1, 22, 30), wave(1, 11, 30))})},
        // 81, 82: the two footsteps, short ticks of noise a step apart in pitch.
        {"mpc_walk0", design(25, {unit({{0, 50}, {25, 0}}, wave(8, 2500, 45))})},
        {"mpc_walk1", design(25, {unit({{0, 50}, {25, 0}}, wave(8, 3400, 45))})},
        // 83: a hit that does no harm, a metallic clink of two high tones.
        {"no_damage", design(140, {unit({{0, 80}, {140, 0}}, wave(3, 1800, 40)),
                                   unit({{0, 60}, {90, 0}}, wave(1, 2700, 60))})},
        // 85..87: pickups: a coin's two notes, an item's rising pair, the life's slow warble.
        {"obtn_dot", design(260, {unit({{0, 60}, {55, 60}, {0, 0}}, wave(6, 988, 60)),
                                  unit({{55, 0}, {0, 70}, {200, 0}}, wave(6, 1319, 70))})},
        {"obtn_item",
         design(260, {unit({{0, 80}, {130, 60}, {260, 0}}, wave(7, 780, 80), sweep(260, 30, true)),
                      unit({{0, 60}, {260, 0}}, wave(7, 1170, 50), sweep(260, 30, true))})},
        {"obtn_life", design(360, {unit({{0, 80}, {300, 60}, {360, 0}}, wave(7, 520, 80),
                                        sweep(360, 35, true), wave(1, 12, 40))})},
        // 89, 90: a plant dying, a wobbling triangle sagging; a plant hit, a short rustle.
        {"plnt_dead",
         design(320, {unit({{0, 80}, {320, 0}}, wave(7, 300, 80), sweep(320, 50, false), wave(1, 9, 60))})},
        {"plnt_dmg", design(70, {unit({{0, 80}, {70, 0}}, wave(13, 420, 60)),
                                 unit({{0, 50}, {50, 0}}, wave(4, 2500, 40))})},
        // 95: snow, a quiet breathy swish swelling and fading.
        {"snow", design(450, {unit({{0, 0}, {180, 50}, {450, 0}}, wave(4, 6000, 50), {}, wave(1, 5, 30))})},
        // 106: a wing beat, a soft swish swelling and falling away.
        {"wing_m",
         design(110, {unit({{0, 0}, {40, 60}, {110, 0}}, wave(4, 4500, 60), sweep(110, 30, false))})},
        // The rest of the table, for the units and the events that name them.
        // 0: a jump in the air, a soft rising whoosh.
        {"airstep", design(160, {unit({{0, 0}, {40, 60}, {120, 0}}, wave(4, 5000, 60), sweep(160, 40, true))})},
        // 2: a beam, a buzzing pulse under a wobble.
        {"arms_beam", design(300, {unit({{0, 80}, {300, 0}}, wave(9, 880, 60), wave(1, 30, 6), wave(3, 60, 60))})},
        // 7, 8: a blaster shot, and a shot cutting through weeds.
        {"blst_fire", design(140, {unit({{0, 90}, {140, 0}}, wave(10, 1600, 60), sweep(140, 70, false)),
                                   unit({{0, 60}, {40, 0}}, wave(8, 8000, 50))})},
        {"blst_weed", design(120, {unit({{0, 80}, {120, 0}}, wave(8, 6000, 60), {}, wave(8, 60, 60))})},
        // 9, 10: a fuse burning; a bomb falling with a whistle and landing with a thud.
        {"bom_burne", design(600, {unit({{0, 50}, {500, 50}, {100, 0}}, wave(8, 7000, 50), {}, wave(8, 30, 80))})},
        {"bom_drop", design(400, {unit({{0, 50}, {320, 50}, {0, 0}}, wave(1, 1600, 60), sweep(320, 50, false)),
                                  unit({{320, 0}, {0, 90}, {80, 0}}, wave(4, 500, 90))})},
        // 14, 15: a small creature hopping up, and its clack on landing.
        {"crab_jump", design(120, {unit({{0, 70}, {120, 0}}, wave(13, 400, 60), sweep(120, 40, true))})},
        {"crab_land", design(70, {unit({{0, 80}, {70, 0}}, wave(3, 260, 50), sweep(70, 30, false)),
                                  unit({{0, 60}, {15, 0}}, wave(8, 5000, 50))})},
        // 16: a bird's caw, a rough falling pulse with a flutter.
        {"crow_s", design(260, {unit({{0, 0}, {30, 70}, {230, 0}}, wave(10, 700, 60), sweep(260, 25, false),
                                     wave(1, 40, 60))})},
        // 17: a dash, a quick falling whoosh.
        {"dash", design(180, {unit({{0, 0}, {30, 70}, {150, 0}}, wave(4, 6000, 70), sweep(180, 50, false))})},
        // 18: an alarm, two tones in turn.
        {"dbg_alert", design(400, {unit({{0, 60}, {380, 60}, {20, 0}}, wave(6, 880, 50), wave(3, 5, 10))})},
        // 21: a big explosion, a long low roar over a burst.
        {"destroy3", design(900, {unit({{0, 100}, {200, 80}, {700, 0}}, wave(4, 900, 100), sweep(900, 50, false),
                                       wave(1, 9, 40)),
                                  unit({{0, 80}, {300, 0}}, wave(8, 4000, 70))})},
        // 22: something vanishing, a falling shimmer.
        {"disappear", design(300, {unit({{0, 70}, {300, 0}}, wave(1, 1320, 70), sweep(300, 40, false)),
                                   unit({{0, 50}, {300, 0}}, wave(1, 880, 50), {}, wave(1, 18, 40))})},
        // 23: a discharge, a zap of chopped noise over a low buzz.
        {"discharge", design(250, {unit({{0, 90}, {250, 0}}, wave(8, 3000, 80), {}, wave(3, 70, 90)),
                                   unit({{0, 60}, {150, 0}}, wave(10, 120, 60))})},
        // 25, 26: two clicks a step apart.
        {"dlg_click1", design(25, {unit({{0, 90}, {25, 0}}, wave(3, 2000, 60))})},
        {"dlg_click2", design(25, {unit({{0, 90}, {25, 0}}, wave(3, 1500, 60))})},
        // 44: an electric hum.
        {"electric", design(600, {unit({{0, 50}, {560, 50}, {40, 0}}, wave(10, 100, 60), {}, wave(8, 120, 60))})},
        // 45: an enemy's cry, a rising triangle with a tremble.
        {"ene_call", design(300, {unit({{0, 0}, {40, 70}, {260, 0}}, wave(7, 500, 70), sweep(300, 30, true),
                                       wave(1, 25, 50))})},
        // 53: a big enemy leaping, a low rising square.
        {"ene_jump_L", design(220, {unit({{0, 80}, {220, 0}}, wave(3, 150, 60), sweep(220, 50, true))})},
        // 54: an enemy's laser, a thin falling pulse that buzzes.
        {"ene_leaser", design(350, {unit({{0, 70}, {350, 0}}, wave(11, 2400, 60), sweep(350, 30, false),
                                         wave(3, 40, 50))})},
        // 55: an enemy's small shot, a spit.
        {"ene_shot_s", design(120, {unit({{0, 80}, {120, 0}}, wave(10, 900, 60), sweep(120, 50, false)),
                                    unit({{0, 50}, {30, 0}}, wave(4, 4000, 50))})},
        // 56: an enemy's spring, a slower, lower boing than the player's.
        {"ene_spring", design(260, {unit({{0, 70}, {260, 0}}, wave(7, 180, 80), wave(1, 16, 30), wave(1, 8, 30))})},
        // 57: an eruption, a rumble swelling under a hiss.
        {"eruption", design(980, {unit({{0, 0}, {200, 90}, {780, 0}}, wave(4, 200, 100), {}, wave(1, 5, 50)),
                                   unit({{0, 0}, {300, 60}, {700, 0}}, wave(8, 6000, 50))})},
        // 58: water turning to steam, a falling hiss.
        {"evapor", design(500, {unit({{0, 0}, {80, 60}, {420, 0}}, wave(8, 11000, 60), sweep(500, 20, false))})},
        // 60: a large flame, a roar that flickers.
        {"fire_l", design(500, {unit({{0, 80}, {500, 0}}, wave(4, 1200, 90), {}, wave(8, 25, 70)),
                                unit({{0, 50}, {300, 0}}, wave(8, 4000, 50))})},
        // 62: a light smack and a sparkle after it.
        {"hit_kiss", design(160, {unit({{0, 80}, {40, 0}}, wave(4, 2500, 70)),
                                  unit({{20, 0}, {0, 50}, {140, 0}}, wave(1, 1760, 50), sweep(140, 20, true))})},
        // 63: a thump on a wall.
        {"hit_wall", design(90, {unit({{0, 100}, {90, 0}}, wave(4, 700, 90)), unit({{0, 60}, {60, 0}}, wave(3, 90, 60))})},
        // 66: a jet, a steady roar.
        {"jetpack", design(500, {unit({{0, 60}, {450, 60}, {50, 0}}, wave(4, 2500, 80), {}, wave(8, 40, 40))})},
        // 67: the player charging, a rising whine.
        {"mpc_charge", design(700, {unit({{0, 20}, {650, 70}, {50, 0}}, wave(9, 300, 60), sweep(700, 60, true))})},
        // 69: the player hurt, a sharp falling pulse and a slap of noise.
        {"mpc_dmg", design(260, {unit({{0, 100}, {260, 0}}, wave(9, 700, 50), sweep(260, 60, false), wave(3, 30, 80)),
                                 unit({{0, 70}, {60, 0}}, wave(8, 5000, 60))})},
        // 73: a step on a ladder, a short wooden tap.
        {"mpc_ladder", design(40, {unit({{0, 70}, {40, 0}}, wave(1, 800, 70), sweep(40, 10, false)),
                                   unit({{0, 40}, {15, 0}}, wave(8, 3000, 40))})},
        // 75: ripples on water, a sine trembling.
        {"mpc_ripple", design(250, {unit({{0, 60}, {250, 0}}, wave(1, 500, 60), wave(1, 30, 3), wave(1, 20, 60))})},
        // 76: the player's shot, a bright falling blip.
        {"mpc_shot", design(110, {unit({{0, 80}, {110, 0}}, wave(6, 1200, 60), sweep(110, 60, false))})},
        // 77: a somersault, a whoosh that turns over.
        {"mpc_smslt", design(300, {unit({{0, 0}, {150, 60}, {150, 0}}, wave(4, 3000, 60), sweep(300, 40, true),
                                        wave(1, 10, 60))})},
        // 79: a swimming stroke, a swish and a bubble.
        {"mpc_swim", design(220, {unit({{0, 0}, {60, 50}, {160, 0}}, wave(4, 1500, 60), sweep(220, 30, true)),
                                  unit({{0, 40}, {120, 0}}, wave(1, 400, 40), sweep(120, 50, true))})},
        // 84: a battery, a rising electronic stutter.
        {"obtn_batt", design(300, {unit({{0, 70}, {300, 0}}, wave(6, 660, 60), sweep(300, 40, true), wave(3, 20, 100))})},
        // 88: money, two high bright notes.
        {"obtn_money", design(300, {unit({{0, 60}, {60, 60}, {0, 0}}, wave(7, 1568, 70)),
                                    unit({{60, 0}, {0, 70}, {240, 0}}, wave(7, 2093, 70), {}, wave(1, 20, 30))})},
        // 94: a puff of smoke.
        {"smoke", design(300, {unit({{0, 0}, {50, 50}, {250, 0}}, wave(4, 3000, 50))})},
        // 97..99: splashes, large to small.
        {"splash_L", design(600, {unit({{0, 100}, {100, 70}, {500, 0}}, wave(8, 5000, 80), sweep(600, 30, false)),
                                  unit({{0, 80}, {200, 0}}, wave(4, 600, 80))})},
        {"splash_M", design(400, {unit({{0, 90}, {70, 60}, {330, 0}}, wave(8, 6000, 70), sweep(400, 30, false)),
                                  unit({{0, 60}, {140, 0}}, wave(4, 900, 60))})},
        {"splash_s", design(220, {unit({{0, 80}, {220, 0}}, wave(8, 8000, 60), sweep(220, 30, false)),
                                  unit({{0, 40}, {60, 0}}, wave(1, 700, 50), sweep(60, 40, true))})},
        // 101: a teleport, two sines rising in a warble.
        {"teleport", design(700, {unit({{0, 0}, {100, 70}, {600, 0}}, wave(1, 440, 70), sweep(700, 70, true),
                                       wave(3, 16, 80)),
                                  unit({{0, 0}, {200, 40}, {500, 0}}, wave(1, 1320, 40), sweep(700, 70, true))})},
        // 102: thunder, a crack and a rolling rumble.
        {"thunder", design(950, {unit({{0, 100}, {60, 40}, {890, 0}}, wave(8, 6000, 90)),
                                 unit({{0, 0}, {100, 100}, {850, 0}}, wave(4, 150, 100), {}, wave(1, 3, 60))})},
        // 103: a tyre squeaking.
        {"tire", design(300, {unit({{0, 60}, {300, 0}}, wave(7, 1200, 60), sweep(300, 15, false), wave(1, 35, 60))})},
        // 105: a soft swish of air; the manual turns its pages with it.
        {"wind_noise", design(260, {unit({{0, 0}, {90, 55}, {170, 0}}, wave(4, 4000, 60), sweep(260, 25, true))})},
        // Outside the table: a bell-like chime that scripts load with ldSE.
        {"chime", design(700, {unit({{0, 80}, {700, 0}}, wave(1, 1320, 70)),
                               unit({{0, 50}, {400, 0}}, wave(1, 1760, 50), {}, wave(1, 6, 20))})},
    };
}

// Two seconds of running water in stereo: noise through a slowly wandering one-pole low-pass. The
// last 0.1 s fades into the first, so that the loop has no seam.
Bytes streamLoop() {
    const int rate = 44100, frames = 2 * rate, blend = rate / 10;
    std::vector<double> ch[2] = {std::vector<double>(frames + blend), std::vector<double>(frames + blend)};
    uint32_t seed = 0x2468ACE1u;
    for (int c = 0; c < 2; ++c) {
        double low = 0;
        for (int i = 0; i < frames + blend; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double white = (static_cast<int32_t>(seed >> 8) % 20000) / 10000.0 - 1.0;
            const double cut = 0.08 + 0.05 * std::sin(twoPi * i / rate * (0.7 + 0.3 * c));
            low += cut * (white - low);
            ch[c][i] = low;
        }
    }
    std::vector<int16_t> s(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
            double v = ch[c][i];
            if (i < blend) v = v * i / blend + ch[c][frames + i] * (blend - i) / blend;
            const long x = std::lround(v * 42000);
            s[2 * i + c] = static_cast<int16_t>(x > 32767 ? 32767 : x < -32767 ? -32767 : x);
        }
    return encodeOgg(s, 2, rate, 0.3f);
}

// Half a second of a rising C major arpeggio of soft bells.
Bytes saveChime() {
    const int rate = 44100, frames = rate / 2;
    std::vector<int16_t> s(frames);
    const double notes[3] = {523.25, 659.26, 783.99};
    for (int i = 0; i < frames; ++i) {
        double v = 0;
        for (int n = 0; n < 3; ++n) {
            const int start = n * rate / 10;
            if (i < start) continue;
            const double t = double(i - start) / rate;
            v += std::sin(twoPi * notes[n] * t) * std::exp(-t * 7) * 0.3;
            v += std::sin(twoPi * notes[n] * 2 * t) * std::exp(-t * 12) * 0.08;
        }
        s[i] = static_cast<int16_t>(std::lround(v * 32000));
    }
    return encodeOgg(s, 1, rate, 0.4f);
}

} // namespace

std::vector<DemoFile> demoSoundEffects() {
    std::vector<DemoFile> out;
    for (auto& [name, d] : noiseEffects()) out.push_back({"se", name, "zmnoise", writeNoise(d)});
    out.push_back({"se", "stream", "ogg", streamLoop()});
    out.push_back({"se", "dlg_save", "ogg", saveChime()});
    return out;
}

std::vector<DemoFile> demoMusic() {
    std::vector<DemoFile> out = {{"bgm", "demo", "zmmop", writeProject(demoTune(), 5)},
                                 {"bgm", "fanfare", "zmmop", writeProject(fanfareTune(), 5)}};
    for (const GameTune& g : gameTunes())
        out.push_back({"bgm", g.tune.name, "zmmop", g.faults ? Bytes{} : writeProject(g.tune, 5)});
    return out;
}

} // namespace zmw
