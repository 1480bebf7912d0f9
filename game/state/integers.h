#pragma once
// The game's named counters, defined by section "integer" (the player's life and its maximum
// among them). Every change clamps the value into its limits: below the minimum it becomes the
// minimum, then above the effective maximum (the linked integer's value when one is linked) it
// becomes that maximum, so the maximum wins when the limits cross. Sums are taken in 64 bits.
//
// Stored form, at the open record's position (little-endian):
//   u8 count, then per integer in table order: u8 name length (1..31), the name, int32 value
// A read first sets every value to 0 (clamped); an integer the record lacks keeps that, and
// values read before a failure stay. Since the count is one byte, a section of more than 255
// integers is refused at load.

#include "game/state/number_view.h"
#include "ui/draw/texture_slots.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class vqRecordIo;
class znCatalog;
struct vqStateScreen;

struct vqInteger {
    static constexpr size_t maxNameLength = 31;

    int32_t effectiveMaximum() const { return linkedMaximum ? linkedMaximum->value : maximum; }
    void clampTo(int64_t v);

    std::string name;
    int32_t value = 0;
    int32_t minimum = 0;
    int32_t initial = 0;
    int32_t maximum = 0;
    vqNumberView view;
    // Its value replaces this one's maximum (the player's life follows its maximum).
    vqInteger* linkedMaximum = nullptr;
};

class vqIntegers {
public:
    static constexpr int32_t maxCount = 255;
    static constexpr int32_t iconImageArea = areaDialo2;
    enum Layer : int32_t { layerZero = 0, layerCamp = 1, layerStatus = 2 };

    bool load(const znCatalog& catalog, const vqStateScreen& screen);
    void release();

    // "int-ov:%s" when full or for a name missing or of 32 bytes or more, "int-ext:%s" when taken.
    bool add(const char* name, int32_t minimum, int32_t initial, int32_t maximum);
    bool find(const char* name, vqInteger*& out) const; // "int-nf:%s"
    bool indexOf(const char* name, int32_t& out) const; // "intget:%s"
    bool exists(const char* name) const;
    bool get(int32_t* out, const char* name) const;
    bool set(const char* name, int32_t value);
    bool addTo(const char* name, int32_t delta);
    bool setAt(int32_t index, int32_t value);
    void zeroAll();
    // Every value back to its initial value, unclamped (a new game and the restart).
    void resetToInitial();
    // Links the maximum of `name` to the value of `maximumName`; false unless both exist.
    bool linkMaximum(const char* name, const char* maximumName);

    bool writeSlot(vqRecordIo& io) const;
    bool readSlot(vqRecordIo& io); // "inv-int"
    // What readSlot would accept, without taking it or recording anything.
    bool checkSlot(vqRecordIo& io) const;

    int32_t count() const { return static_cast<int32_t>(items.size()); }

    int32_t iconArea = -1; // iconImageArea once loaded
    std::vector<std::unique_ptr<vqInteger>> items;
    int32_t capacity = 0;

private:
    // The stored form, each integer handed to `take` as it is read; false at the first refusal.
    bool parseSlot(vqRecordIo& io, const std::function<bool(const char*, int32_t)>& take) const;

    float screenWidth_ = 320, screenHeight_ = 240;
};
