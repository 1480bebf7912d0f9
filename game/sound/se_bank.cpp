#include "game/sound/se_bank.h"

#include "engine/audio/ogg_reader.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/wav_reader.h"
#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/log.h"
#include "engine/data/stream.h"
#include "engine/data/text_table.h"
#include "engine/platform/host.h"
#include "music/noise.h"

#include <cstring>
#include <new>

const vqSeName seNameTable[seBuiltinCount] = {
    {0, "airstep"},      {1, "appear"},      {2, "arms_beam"},   {3, "bbl_dead"},    {4, "blk_dead"},
    {5, "blk_dmg"},      {6, "blk_land"},    {7, "blst_fire"},   {8, "blst_weed"},   {9, "bom_burne"},
    {10, "bom_drop"},    {11, "boost"},      {12, "bubble_l"},   {13, "bubble_s"},   {14, "crab_jump"},
    {15, "crab_land"},   {16, "crow_s"},     {17, "dash"},       {18, "dbg_alert"},  {19, "destroy1"},
    {20, "destroy2"},    {21, "destroy3"},   {22, "disappear"},  {23, "discharge"},  {24, "dlg_cancel"},
    {25, "dlg_click1"},  {26, "dlg_click2"}, {27, "dlg_error"},  {28, "dlg_exclam"}, {29, "dlg_nod"},
    {30, "dlg_ok"},      {31, "dlg_pi0"},    {32, "dlg_pi1"},    {33, "dlg_quest"},  {34, "dlg_save"},
    {35, "dlg_select"},  {36, "dlg_tlk_df"}, {37, "dlg_tlk_l"},  {38, "dlg_tlk_m1"}, {39, "dlg_tlk_m2"},
    {40, "dlg_tlk_s"},   {41, "door_close"}, {42, "door_open"},  {43, "elecnoise"},  {44, "electric"},
    {45, "ene_call"},    {46, "ene_dead_L"}, {47, "ene_dead_m"}, {48, "ene_dead_s"}, {49, "ene_dmg_bos"},
    {50, "ene_dmg_L"},   {51, "ene_dmg_m"},  {52, "ene_dmg_s"},  {53, "ene_jump_L"}, {54, "ene_leaser"},
    {55, "ene_shot_s"},  {56, "ene_spring"}, {57, "eruption"},   {58, "evapor"},     {59, "fall_s"},
    {60, "fire_l"},      {61, "fire_s"},     {62, "hit_kiss"},   {63, "hit_wall"},   {64, "icepick"},
    {65, "inhale"},      {66, "jetpack"},    {67, "mpc_charge"}, {68, "mpc_dead"},   {69, "mpc_dmg"},
    {70, "mpc_drop"},    {71, "mpc_head"},   {72, "mpc_jump"},   {73, "mpc_ladder"}, {74, "mpc_land"},
    {75, "mpc_ripple"},  {76, "mpc_shot"},   {77, "mpc_smslt"},  {78, "mpc_spring"}, {79, "mpc_swim"},
    {80, "mpc_tread"},   {81, "mpc_walk0"},  {82, "mpc_walk1"},  {83, "no_damage"},  {84, "obtn_batt"},
    {85, "obtn_dot"},    {86, "obtn_item"},  {87, "obtn_life"},  {88, "obtn_money"}, {89, "plnt_dead"},
    {90, "plnt_dmg"},    {91, "quake"},      {92, "shutter"},    {93, "sign_fall"},  {94, "smoke"},
    {95, "snow"},        {96, "soil_land"},  {97, "splash_L"},   {98, "splash_M"},   {99, "splash_s"},
    {100, "stream"},     {101, "teleport"},  {102, "thunder"},   {103, "tire"},      {104, "translight"},
    {105, "wind_noise"}, {106, "wing_m"},
};

namespace {

// One slice of loading, in the host clock's 100 ns units.
constexpr uint64_t sliceTicks = 1000000;

class vqSeSoundBank : public vqSeUnits {
public:
    bool init() override {
        if (!bank_.init() || !noise_.init() || !ogg_.init()) {
            release();
            return false;
        }
        bank_.attachReaders(&wav_, &noise_, &ogg_);
        return true;
    }
    void release() override {
        bank_.release();
        ogg_.destroy();
    }
    bool load(znAudioUnit*& out, znStream& stream, int32_t kind) override {
        return bank_.loadSound(out, stream, kind);
    }
    void play(znAudioUnit& unit, bool loop) override { unit.play(loop); }
    void stop(znAudioUnit& unit) override {
        if (znMixVoice* v = unit.voice()) {
            v->stop();
            v->flush();
        }
    }
    void endLoop(znAudioUnit& unit) override {
        if (znMixVoice* v = unit.voice()) v->exitLoop();
    }
    void setVolume(znAudioUnit& unit, float volume) override {
        if (znMixVoice* v = unit.voice()) v->setVolume(volume);
    }

private:
    znwXAudio2Bank bank_;
    znWavReader wav_;
    znmeloNoise noise_;
    znOggReader ogg_;
};

// The value of the row keyed `key`, without recording anything for a missing one.
const char* keyedValue(const znTextTable& table, const char* key) {
    for (int32_t r = 0; r < table.rowCount; ++r) {
        const znTextTableRow& row = table.rows[r];
        if (row.cellCount >= 1 && row.cells[0] && std::strcmp(row.cells[0], key) == 0)
            return row.cellCount >= 2 && row.cells[1] ? row.cells[1] : "";
    }
    return "";
}

} // namespace

std::unique_ptr<vqSeUnits> makeSeSoundBank() {
    return std::make_unique<vqSeSoundBank>();
}

vqSe::vqSe(std::unique_ptr<vqSeUnits> units) : units_(units ? std::move(units) : makeSeSoundBank()) {}

vqSe::~vqSe() {
    release();
}

bool vqSe::init() {
    if (ready_) return false;
    slots_ = new (std::nothrow) Slot[slotCount];
    if (!slots_) {
        errorSet("** znMEM **");
        return false;
    }
    list_ = std::make_unique<znTextTable>();
    if (!units_->init()) {
        release();
        return false;
    }
    nextExtra_ = firstExtraSlot;
    loadPosition_ = 0;
    mute = false;
    ready_ = true;
    return true;
}

bool vqSe::readList(const znCatalog& catalog) {
    if (!ready_) return false;
    catalog_ = &catalog;
    loadPosition_ = 0;
    const char* mode = nullptr;
    if (!catalog.loadIni(*list_, "se", true) || !list_->getCell(mode, 1, "csv_mode")) return false;
    linear_ = std::strcmp(mode, "linear") == 0;
    return true;
}

bool vqSe::typeOf(int32_t entry, const char*& type) {
    const char* name = seNameTable[entry].name;
    if (!linear_) {
        type = keyedValue(*list_, name);
        return true;
    }
    const int32_t r = entry + 1;
    const znTextTableRow* row = r < list_->rowCount ? &list_->rows[r] : nullptr;
    const char* rowName = row && row->cellCount >= 1 && row->cells[0] ? row->cells[0] : "";
    if (!row || row->cellCount < 2 || std::strcmp(rowName, name) != 0) {
        errorSet("se%03d:%s!=%s", entry, rowName, name);
        return false;
    }
    type = row->cells[1] ? row->cells[1] : "";
    return true;
}

bool vqSe::loadEntry(int32_t entry) {
    const char* type = nullptr;
    if (!typeOf(entry, type)) return false;
    const char* name = seNameTable[entry].name;
    if (std::strcmp(type, "zmn") == 0 && !loadSound(entry, name, soundNoise)) {
        errorSet("%s.zmnoise", name);
        return false;
    }
    if (std::strcmp(type, "ogg") == 0 && !loadSound(entry, name, soundOgg)) {
        errorSet("%s.ogg", name);
        return false;
    }
    return true;
}

bool vqSe::loadStep(int32_t& total, int32_t& done) {
    total = seBuiltinCount;
    done = loadPosition_;
    if (!ready_ || !catalog_) return false;
    const int32_t start = loadPosition_;
    const uint64_t began = hostClock().time100ns();
    bool ok = true;
    while (loadPosition_ < seBuiltinCount) {
        if (!loadEntry(loadPosition_)) {
            ok = false;
            break;
        }
        ++loadPosition_;
        if (hostClock().time100ns() - began >= sliceTicks) break;
    }
    logPrintf("ldv[%d+%d]", start, loadPosition_ - start);
    done = loadPosition_;
    return ok;
}

bool vqSe::loadSound(int32_t slot, const char* name, int32_t kind) {
    if (slot >= slotCount || !name || !catalog_) return false;
    if (slot < 0) {
        for (int32_t i = 0; i < slotCount; ++i) {
            if (slots_[i].unit && slots_[i].unit->name() && std::strcmp(slots_[i].unit->name(), name) == 0) {
                errorSet("extse:%s", name);
                return false;
            }
        }
        if (nextExtra_ >= slotCount) {
            errorSet("ovseres");
            return false;
        }
        slot = nextExtra_++; // kept even when the load fails
    }
    znStream* stream = nullptr;
    if (!catalog_->open(stream, "se", name, kind == soundOgg ? "ogg" : "zmnoise")) return false;
    znAudioUnit* unit = nullptr;
    bool ok = units_->load(unit, *stream, kind);
    if (ok) ok = unit->setName(name);
    deleteStream(stream);
    if (!ok) {
        delete unit;
        return false;
    }
    Slot& s = slots_[slot];
    if (s.unit) units_->stop(*s.unit);
    delete s.unit;
    s.unit = unit;
    // The new unit starts at full volume: the slot's volume is given to it at the next update.
    s.appliedVolume = 1.0f;
    return true;
}

void vqSe::update() {
    if (!ready_) return;
    for (int32_t i = 0; i < slotCount; ++i) {
        Slot& s = slots_[i];
        if (s.unit && s.volume != s.appliedVolume) {
            s.appliedVolume = s.volume;
            units_->setVolume(*s.unit, s.volume);
        }
        switch (s.state) {
        case slotPlayOnce:
            if (!mute && s.unit) units_->play(*s.unit, false);
            s.state = slotIdle;
            break;
        case slotStartLoop:
            if (!mute && s.unit) units_->play(*s.unit, true);
            s.state = slotLooping;
            break;
        case slotStop:
            if (s.unit) units_->stop(*s.unit);
            s.state = slotIdle;
            break;
        case slotEndLoop:
            if (s.unit) units_->endLoop(*s.unit);
            s.state = slotIdle;
            break;
        default:
            break;
        }
    }
}

int32_t vqSe::find(const char* name) {
    if (!ready_ || !name) return -1;
    for (int32_t i = 0; i < slotCount; ++i) {
        const znAudioUnit* unit = slots_[i].unit;
        if (unit && unit->name() && std::strcmp(unit->name(), name) == 0) return i;
    }
    errorSet("inv-se:%s", name);
    return -1;
}

bool vqSe::playIndex(int32_t slot) {
    if (!ready_ || slot < 0 || slot >= slotCount) return false;
    slots_[slot].state = slotPlayOnce;
    return true;
}

bool vqSe::play(const char* name) {
    return playIndex(find(name));
}

bool vqSe::loop(const char* name) {
    const int32_t i = find(name);
    if (i < 0) return false;
    if (slots_[i].state != slotLooping) slots_[i].state = slotStartLoop;
    return true;
}

bool vqSe::stopLoop(const char* name) {
    const int32_t i = find(name);
    if (i < 0) return false;
    if (slots_[i].state == slotStartLoop)
        slots_[i].state = slotIdle;
    else if (slots_[i].state == slotLooping)
        slots_[i].state = slotStop;
    return true;
}

bool vqSe::setVolume(const char* name, float volume) {
    const int32_t i = find(name);
    if (i < 0) return false;
    slots_[i].volume = volume;
    return true;
}

void vqSe::stopAll() {
    if (!ready_) return;
    for (int32_t i = 0; i < slotCount; ++i) {
        if (slots_[i].unit) units_->stop(*slots_[i].unit);
        slots_[i].state = slotIdle;
    }
}

void vqSe::resetVolumes() {
    if (!ready_) return;
    for (int32_t i = 0; i < slotCount; ++i) {
        Slot& s = slots_[i];
        // The unit hears of it too: a unit left at the old volume would stay there, since the
        // update only gives a volume that differs from the applied one.
        if (s.unit && s.appliedVolume != 1.0f) units_->setVolume(*s.unit, 1.0f);
        s.volume = s.appliedVolume = 1.0f;
    }
}

bool vqSe::loadExtra(const char* name) {
    if (!ready_ || !catalog_ || !name) return false;
    if (catalog_->exists("se", name, "ogg")) return loadSound(-1, name, soundOgg);
    if (catalog_->exists("se", name, "zmnoise")) return loadSound(-1, name, soundNoise);
    return false;
}

void vqSe::dropExtras() {
    if (!ready_) return;
    for (int32_t i = firstExtraSlot; i < slotCount; ++i) {
        Slot& s = slots_[i];
        if (s.unit) units_->stop(*s.unit);
        delete s.unit;
        s = Slot{};
    }
    nextExtra_ = firstExtraSlot;
}

void vqSe::release() {
    if (slots_) {
        stopAll();
        for (int32_t i = 0; i < slotCount; ++i) delete slots_[i].unit;
        delete[] slots_;
        slots_ = nullptr;
    }
    if (units_) units_->release();
    list_.reset();
    catalog_ = nullptr;
    ready_ = false;
}
