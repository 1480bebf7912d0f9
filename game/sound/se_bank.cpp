/*
 * Turns requests for sound effects into marks on slots and carries them out later in one pass. The
 * calls go init, readList, then loadStep until done equals total; each step takes an entry's type
 * from the list and has loadSound put a named unit into the slot. After that, find matches names
 * against the loaded units, the marking calls write just the slot's state or wanted volume, and
 * update hands these to vqSeUnits. Extra sounds share loadSound but take their slot from
 * nextExtra_. The slots own their units.
 */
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

// Loading and the linear list both index this table by slot number, so a new sound needs its row
// at the same position as its enum value.
constexpr vqSeName seNameTable[seBuiltinCount] = {
    {seAirstep, "airstep"},       {seAppear, "appear"},
    {seArmsBeam, "arms_beam"},    {seBblDead, "bbl_dead"},
    {seBlkDead, "blk_dead"},      {seBlkDmg, "blk_dmg"},
    {seBlkLand, "blk_land"},      {seBlstFire, "blst_fire"},
    {seBlstWeed, "blst_weed"},    {seBomBurne, "bom_burne"},
    {seBomDrop, "bom_drop"},      {seBoost, "boost"},
    {seBubbleL, "bubble_l"},      {seBubbleS, "bubble_s"},
    {seCrabJump, "crab_jump"},    {seCrabLand, "crab_land"},
    {seCrowS, "crow_s"},          {seDash, "dash"},
    {seDbgAlert, "dbg_alert"},    {seDestroy1, "destroy1"},
    {seDestroy2, "destroy2"},     {seDestroy3, "destroy3"},
    {seDisappear, "disappear"},   {seDischarge, "discharge"},
    {seDlgCancel, "dlg_cancel"},  {seDlgClick1, "dlg_click1"},
    {seDlgClick2, "dlg_click2"},  {seDlgError, "dlg_error"},
    {seDlgExclam, "dlg_exclam"},  {seDlgNod, "dlg_nod"},
    {seDlgOk, "dlg_ok"},          {seDlgPi0, "dlg_pi0"},
    {seDlgPi1, "dlg_pi1"},        {seDlgQuest, "dlg_quest"},
    {seDlgSave, "dlg_save"},      {seDlgSelect, "dlg_select"},
    {seDlgTlkDf, "dlg_tlk_df"},   {seDlgTlkL, "dlg_tlk_l"},
    {seDlgTlkM1, "dlg_tlk_m1"},   {seDlgTlkM2, "dlg_tlk_m2"},
    {seDlgTlkS, "dlg_tlk_s"},     {seDoorClose, "door_close"},
    {seDoorOpen, "door_open"},    {seElecnoise, "elecnoise"},
    {seElectric, "electric"},     {seEneCall, "ene_call"},
    {seEneDeadL, "ene_dead_L"},   {seEneDeadM, "ene_dead_m"},
    {seEneDeadS, "ene_dead_s"},   {seEneDmgBos, "ene_dmg_bos"},
    {seEneDmgL, "ene_dmg_L"},     {seEneDmgM, "ene_dmg_m"},
    {seEneDmgS, "ene_dmg_s"},     {seEneJumpL, "ene_jump_L"},
    {seEneLeaser, "ene_leaser"},  {seEneShotS, "ene_shot_s"},
    {seEneSpring, "ene_spring"},  {seEruption, "eruption"},
    {seEvapor, "evapor"},         {seFallS, "fall_s"},
    {seFireL, "fire_l"},          {seFireS, "fire_s"},
    {seHitKiss, "hit_kiss"},      {seHitWall, "hit_wall"},
    {seIcepick, "icepick"},       {seInhale, "inhale"},
    {seJetpack, "jetpack"},       {seMpcCharge, "mpc_charge"},
    {seMpcDead, "mpc_dead"},      {seMpcDmg, "mpc_dmg"},
    {seMpcDrop, "mpc_drop"},      {seMpcHead, "mpc_head"},
    {seMpcJump, "mpc_jump"},      {seMpcLadder, "mpc_ladder"},
    {seMpcLand, "mpc_land"},      {seMpcRipple, "mpc_ripple"},
    {seMpcShot, "mpc_shot"},      {seMpcSmslt, "mpc_smslt"},
    {seMpcSpring, "mpc_spring"},  {seMpcSwim, "mpc_swim"},
    {seMpcTread, "mpc_tread"},    {seMpcWalk0, "mpc_walk0"},
    {seMpcWalk1, "mpc_walk1"},    {seNoDamage, "no_damage"},
    {seObtnBatt, "obtn_batt"},    {seObtnDot, "obtn_dot"},
    {seObtnItem, "obtn_item"},    {seObtnLife, "obtn_life"},
    {seObtnMoney, "obtn_money"},  {sePlntDead, "plnt_dead"},
    {sePlntDmg, "plnt_dmg"},      {seQuake, "quake"},
    {seShutter, "shutter"},       {seSignFall, "sign_fall"},
    {seSmoke, "smoke"},           {seSnow, "snow"},
    {seSoilLand, "soil_land"},    {seSplashL, "splash_L"},
    {seSplashM, "splash_M"},      {seSplashS, "splash_s"},
    {seStream, "stream"},         {seTeleport, "teleport"},
    {seThunder, "thunder"},       {seTire, "tire"},
    {seTranslight, "translight"}, {seWindNoise, "wind_noise"},
    {seWingM, "wing_m"},
};
// Every row at the position of its slot, so that the name of slot n is row n's.
static_assert([] {
    // Runs at compile time: a row out of place stops the build instead of loading a sound into the
    // wrong slot.
    for (int32_t i = 0; i < seBuiltinCount; ++i)
        if (seNameTable[i].slot != i) return false;
    return true;
}());

namespace {

// One slice of loading, in the host clock's 100 ns units.
constexpr uint64_t sliceTicks = 1000000;

class vqSeSoundBank : public vqSeUnits {
public:
    bool init() override {
        // The chain stops at the first refusal, so release may run here with the later parts not
        // initialised.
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
        // A unit without a voice has nothing to stop. Stopping alone would leave the queued
        // buffers in place, and the next play would begin with the rest of the old sound, hence
        // the flush.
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
    // The first row with the key wins. A missing row and a row without a value both give an empty
    // string, which loadEntry treats as nothing to load, so a keyed list may leave sounds out.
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

// The argument is tested before it is moved from, so units_ is set in either case and the methods
// can use it without a check.
vqSe::vqSe(std::unique_ptr<vqSeUnits> units) : units_(units ? std::move(units) : makeSeSoundBank()) {}

vqSe::~vqSe() {
    release();
}

bool vqSe::init() {
    if (ready_) return false;
    // A plain array owned by this class; release deletes it. The allocation gives null instead of
    // throwing, so that the failure can be recorded like other errors.
    slots_ = new (std::nothrow) Slot[slotCount];
    if (!slots_) {
        errorSet("** znMEM **");
        return false;
    }
    list_ = std::make_unique<znTextTable>();
    if (!units_->init()) {
        // ready_ is still false here, so the stopAll inside release does nothing, and just the
        // empty slots and the list are freed.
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
    // Kept by address for loadStep and loadExtra, so the catalog must stay alive as long as either
    // may be called.
    catalog_ = &catalog;
    loadPosition_ = 0;
    const char* mode = nullptr;
    if (!catalog.loadIni(*list_, "se", true) || !list_->getCell(mode, 1, "csv_mode")) return false;
    // Any other mode counts as keyed. In a linear list the position decides and the name is a
    // check; in a keyed list the name decides and the order is free.
    linear_ = std::strcmp(mode, "linear") == 0;
    return true;
}

bool vqSe::typeOf(int32_t entry, const char*& type) {
    const char* name = seNameTable[entry].name;
    if (!linear_) {
        type = keyedValue(*list_, name);
        return true;
    }
    // Row 0 is the csv_mode line, so entry 5 is read from row 6.
    const int32_t r = entry + 1;
    const znTextTableRow* row = r < list_->rowCount ? &list_->rows[r] : nullptr;
    const char* rowName = row && row->cellCount >= 1 && row->cells[0] ? row->cells[0] : "";
    // A row that is absent, has no value or names another sound fails the load. An absent row
    // prints an empty name, as in "se003:!=bbl_dead"; one without a value prints the same name
    // twice.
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
    // A type other than "zmn" or "ogg", such as "none" or the empty string, loads nothing and
    // still counts as success.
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
    // Both results are set before the checks, so the caller can show progress even when the call
    // is refused.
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
        // Moves on after a success only: a failed entry stays the current one, and another call
        // tries it again.
        ++loadPosition_;
        // The clock is read after the entry, so a call loads at least one however slow it is. At
        // 40 ms each, the third brings the time to 120 ms and ends the slice.
        if (hostClock().time100ns() - began >= sliceTicks) break;
    }
    logPrintf("ldv[%d+%d]", start, loadPosition_ - start);
    done = loadPosition_;
    return ok;
}

bool vqSe::loadSound(int32_t slot, const char* name, int32_t kind) {
    if (slot >= slotCount || !name || !catalog_) return false;
    // A negative slot asks for the next extra one. The name must then be new among built-in and
    // extra sounds alike, since find returns the first match and a second unit of that name could
    // not be reached.
    if (slot < 0) {
        for (int32_t i = 0; i < slotCount; ++i) {
            if (slots_[i].unit && slots_[i].unit->name() && std::strcmp(slots_[i].unit->name(), name) == 0) {
                errorSet("extse:%s", name);
                return false;
            }
        }
        // With slots 107 to 170 there is room for 64 extras; the next one finds nextExtra_ at 171.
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
    // The stream belongs to this method and goes before the result is looked at, so neither
    // outcome leaks it. A unit that loaded but could not take its name is deleted below.
    deleteStream(stream);
    if (!ok) {
        delete unit;
        return false;
    }
    Slot& s = slots_[slot];
    // The slot is filled already when a list is read and loaded a second time. The old unit has to
    // be silenced before it is deleted; the slot's state and wanted volume carry over to the new
    // one.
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
        // Volume goes first, so a sound marked in the same update starts at its new level. Without
        // a unit the wanted volume waits in the slot.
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
            // The state advances even when muted. Clearing mute later does not start the loop by
            // itself, since loop leaves a looping slot alone; it takes a stopLoop, an update and a
            // new loop.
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
        // Names come from the loaded units and not from seNameTable, so a built-in sound that the
        // list gives no type is not found.
        if (unit && unit->name() && std::strcmp(unit->name(), name) == 0) return i;
    }
    errorSet("inv-se:%s", name);
    return -1;
}

bool vqSe::playIndex(int32_t slot) {
    if (!ready_ || slot < 0 || slot >= slotCount) return false;
    // Replaces whatever state the slot had, a looping one included. A slot without a unit accepts
    // the mark too, and update just clears it.
    slots_[slot].state = slotPlayOnce;
    return true;
}

bool vqSe::play(const char* name) {
    // An unknown name gives -1, which playIndex refuses.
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
    // A loop that has not reached update yet is cancelled without touching the unit; one that is
    // running needs a real stop. In other states, a pending single play included, nothing changes
    // and the result is still true.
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
        // Acts at once instead of leaving marks, and drops the starts that were still waiting for
        // update.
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
    // The catalog is asked first, so a name with neither file returns false without using up a
    // slot.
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
        // Back to slotUnmarked and full volume, so the next extra in this slot inherits nothing.
        // Slots reserved by failed loads become available again as well.
        s = Slot{};
    }
    nextExtra_ = firstExtraSlot;
}

void vqSe::release() {
    if (slots_) {
        // Needs ready_ still set, which is why that flag is cleared last. The units are then
        // deleted before the sound bank that made them is released.
        stopAll();
        for (int32_t i = 0; i < slotCount; ++i) delete slots_[i].unit;
        delete[] slots_;
        slots_ = nullptr;
    }
    // units_ itself is kept, so init can be called again. A second release, as from the
    // destructor, finds no slots and skips them.
    if (units_) units_->release();
    list_.reset();
    catalog_ = nullptr;
    ready_ = false;
}
