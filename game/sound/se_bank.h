#pragma once
// The sound-effect bank: 171 numbered slots. Slots 0..106 hold the built-in effects named by
// seNameTable, loaded in slices from the catalog's group "se" (noise designs or Ogg Vorbis files,
// as section "se" says); slots 107..170 take extra sounds that scripts load by name. Anyone marks a
// slot (play once, loop, stop) at any time during an update; the bank's update, once at the end of
// it, carries the marks out, so a slot starts at most once per update. Main thread only.

#include "ui/screen/sound_slots.h"

#include <cstdint>
#include <memory>

class znAudioUnit;
class znCatalog;
class znStream;
class znTextTable;

struct vqSeName {
    int32_t slot;
    const char* name;
};
// Slot n's row is row n (ui/screen/sound_slots.h names the slots).
extern const vqSeName seNameTable[seBuiltinCount];

// What the bank does with sound units. The real one decodes through the engine's sound bank and
// plays on its mixer; tests record the calls.
class vqSeUnits {
public:
    virtual ~vqSeUnits() = default;
    virtual bool init() = 0;
    virtual void release() = 0;
    // A new unit from the stream (kind: soundNoise or soundOgg), or false.
    virtual bool load(znAudioUnit*& out, znStream& stream, int32_t kind) = 0;
    virtual void play(znAudioUnit& unit, bool loop) = 0;
    virtual void stop(znAudioUnit& unit) = 0;    // at once, queued audio discarded
    virtual void endLoop(znAudioUnit& unit) = 0; // after the pass in progress
    virtual void setVolume(znAudioUnit& unit, float volume) = 0;
};

// The real units: the engine's sound bank with its WAV and Ogg readers and the noise front end.
std::unique_ptr<vqSeUnits> makeSeSoundBank();

class vqSe {
public:
    static constexpr int32_t slotCount = 171;
    static constexpr int32_t firstExtraSlot = seBuiltinCount;

    enum SlotState : int32_t {
        slotUnmarked = 0,
        slotIdle = 1,
        slotPlayOnce = 2,
        slotStartLoop = 3,
        slotStop = 4,
        slotEndLoop = 5,
        slotLooping = 6,
    };
    struct Slot {
        int32_t state = slotUnmarked;
        znAudioUnit* unit = nullptr; // carries the sound's name
        float volume = 1.0f;
        float appliedVolume = 1.0f;
    };

    // Null units: the real sound bank.
    explicit vqSe(std::unique_ptr<vqSeUnits> units = nullptr);
    ~vqSe();
    vqSe(const vqSe&) = delete;
    vqSe& operator=(const vqSe&) = delete;

    bool init();
    // Section "se" and its csv_mode; the load position back to 0.
    bool readList(const znCatalog& catalog);
    // Loads list entries for at most 0.1 s; gives 107 and the load position.
    bool loadStep(int32_t& total, int32_t& done);
    // Carries the marks out; once per running update, after the scenes.
    void update();

    // The slot whose sound has this name (extras included), else "inv-se:%s" and -1.
    int32_t find(const char* name);
    bool playIndex(int32_t slot);
    bool play(const char* name);
    bool loop(const char* name);
    bool stopLoop(const char* name);
    bool setVolume(const char* name, float volume);
    void stopAll();
    void resetVolumes();
    // se/<name>.ogg when the catalog has it, else se/<name>.zmnoise.
    bool loadExtra(const char* name);
    void dropExtras();
    void release();

    bool mute = false;

    bool ready() const { return ready_; }
    const Slot& slot(int32_t index) const { return slots_[index]; }
    Slot& slotAt(int32_t index) { return slots_[index]; }
    int32_t loadPosition() const { return loadPosition_; }
    int32_t nextExtraSlot() const { return nextExtra_; }

private:
    bool loadSound(int32_t slot, const char* name, int32_t kind);
    bool typeOf(int32_t entry, const char*& type);
    bool loadEntry(int32_t entry);

    bool ready_ = false;
    std::unique_ptr<vqSeUnits> units_;
    Slot* slots_ = nullptr;
    const znCatalog* catalog_ = nullptr;
    bool linear_ = false;
    std::unique_ptr<znTextTable> list_;
    int32_t loadPosition_ = 0;
    int32_t nextExtra_ = firstExtraSlot;
};
