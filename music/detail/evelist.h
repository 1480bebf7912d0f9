#pragma once
// The event list of a project: records in a growable store, linked in playing order (ascending clock,
// then ascending kind priority at one clock). Links are indices, so the store may move. Inserted
// events are sorted into the list in one pass, so that no order of events in a file costs more
// than a sort.

#include "music/base.h"
#include "music/detail/core.h"

enum : uint8_t {
    znmlEventNone = 0,
    znmlEventNoteOn = 1,
    znmlEventKey = 2,
    znmlEventPanVolume = 3,
    znmlEventVelocity = 4,
    znmlEventVolume = 5,
    znmlEventPortamento = 6,
    znmlEventBeatClock = 7,
    znmlEventTempo = 8,
    znmlEventBeatNum = 9,
    znmlEventRepeat = 10,
    znmlEventLast = 11,
    znmlEventWoice = 12,
    znmlEventGroup = 13,
    znmlEventTuning = 14,
    znmlEventPanTime = 15,
};

extern const uint8_t eventKindPriorities[16];
inline uint8_t znmlEventPriority(uint8_t kind) {
    return kind < 16 ? eventKindPriorities[kind] : 0;
}

struct znmlEvent {
    uint8_t kind; // 0 = free record
    uint8_t unit;
    int32_t value;
    int32_t clock;
    int32_t prev; // -1 none
    int32_t next;
};

class znmlEvelist : public znmlData {
public:
    static constexpr int32_t none = -1;

    // Reserves room for n records; the store grows past it when a project needs more.
    bool alloc(int64_t n);
    void release();
    // Frees every record and empties the list, keeping the store.
    void clearAll();

    // Takes the event into the next record; it joins the list at the next settle, in the place that
    // inserting it into the list as it stood would give (a later event of the same unit, kind and
    // clock replaces the earlier one in its place).
    bool insert(int32_t clock, uint8_t unit, uint8_t kind, int32_t value);
    // Links every inserted event: ascending clock, at one clock ascending kind priority, events of
    // one priority in the order they came. False when the sorting room cannot be made.
    bool settle();
    // Adds an event at clock 0 in the first free record (settles first).
    bool record(uint8_t unit, uint8_t kind, int32_t value);
    // Stores an event in the next record, unlinked until linkLinear.
    bool append(int32_t clock, uint8_t unit, uint8_t kind, int32_t value);
    // Links every used record in store order (settles first).
    bool linkLinear();
    void shiftValue(uint8_t unit, int32_t delta);
    int64_t maxClock() const;

    int32_t head() const { return head_; }
    const znmlEvent& at(int32_t i) const { return records_[static_cast<size_t>(i)]; }
    int32_t used() const { return used_; }
    // Records in the list (linked or not, kind not 0); after a settle.
    int32_t count() const;
    bool hasEvent(uint8_t unit, uint8_t kind) const;

private:
    int32_t take(); // the next unused record, growing the store
    void link(int32_t index);

    znmlBuffer<znmlEvent> records_;
    znmlBuffer<int32_t> pending_; // inserted records not yet in the list, in arrival order
    int32_t pendingCount_ = 0;
    int32_t used_ = 0;
    int32_t head_ = none;
};
