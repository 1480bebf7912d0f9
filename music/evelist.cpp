/*
 * Keeps events in one growable array and threads them by prev and next indices into a list ordered
 * by clock and, within a clock, by kind priority. A record of kind 0 is an empty slot that the
 * scans skip. insert() and record() place a new record through link() at once, while append() only
 * stores it, so linkLinear() has to follow and takes storage order as list order. The links are
 * indices, so they stay valid when the array grows.
 */
#include "music/evelist.h"

const uint8_t eventKindPriorities[16] = {0, 50, 40, 60, 70, 80, 30, 0, 0, 0, 0, 255, 10, 20, 90, 100};

namespace {
// A reservation no larger than this is made up front; beyond it the store grows as records come.
constexpr int64_t maxReservation = 1 << 20;
constexpr int64_t maxRecords = INT32_MAX / 2;
} // namespace

// The count is only a reservation: a negative one counts as 0, 0 succeeds without storage, and
// take() grows the array past it on demand.
bool znmlEvelist::alloc(int64_t n) {
    release();
    if (n < 0) n = 0;
    if (n > maxReservation) n = maxReservation;
    return n == 0 || records_.alloc(static_cast<size_t>(n));
}

void znmlEvelist::release() {
    records_.release();
    used_ = 0;
    head_ = hint_ = none;
}

void znmlEvelist::clearAll() {
    records_.zero();
    used_ = 0;
    head_ = hint_ = none;
}

// Hands out the next index at the end, growing to 64 slots first and then doubling, so 64 becomes
// 128. At the record cap or after a failed grow it returns none and leaves used_ unchanged.
int32_t znmlEvelist::take() {
    if (static_cast<size_t>(used_) >= records_.size()) {
        if (used_ >= maxRecords) return none;
        size_t grown = records_.size() < 64 ? 64 : records_.size() * 2;
        if (grown > size_t(maxRecords)) grown = size_t(maxRecords);
        if (!records_.grow(grown)) return none;
    }
    return used_++;
}

int32_t znmlEvelist::count() const {
    int32_t n = 0;
    for (int32_t i = 0; i < used_; ++i)
        if (records_[i].kind) ++n;
    return n;
}

bool znmlEvelist::hasEvent(uint8_t unit, uint8_t kind) const {
    for (int32_t i = 0; i < used_; ++i)
        if (records_[i].kind == kind && records_[i].unit == unit) return true;
    return false;
}

// Places the filled record `index` into the list; `start` is where the walk begins.
void znmlEvelist::link(int32_t index, int32_t start) {
    znmlEvent& e = records_[index];
    e.prev = e.next = none;
    // Only a strictly earlier clock goes straight to the front; an equal one must take the walk,
    // where priority and replacement are decided.
    if (head_ == none || e.clock < records_[head_].clock) {
        e.next = head_;
        if (head_ != none) records_[head_].prev = index;
        head_ = index;
        return;
    }
    const uint8_t priority = znmlEventPriority(e.kind);
    int32_t at = start == none ? head_ : start;
    int32_t last = none;
    auto insertBefore = [&](int32_t r) {
        znmlEvent& b = records_[r];
        e.prev = b.prev;
        e.next = r;
        if (b.prev != none)
            records_[b.prev].next = index;
        else
            head_ = index;
        b.prev = index;
    };
    while (at != none) {
        znmlEvent& r = records_[at];
        if (r.clock < e.clock) {
            last = at;
            at = r.next;
            continue;
        }
        if (r.clock > e.clock) {
            insertBefore(at);
            return;
        }
        // Same clock.
        if (r.unit == e.unit && r.kind == e.kind) {
            // The new event replaces the old one in its place.
            e.prev = r.prev;
            e.next = r.next;
            if (r.prev != none)
                records_[r.prev].next = index;
            else
                head_ = index;
            if (r.next != none) records_[r.next].prev = index;
            // Cleared last, since its links were copied above. The hole has kind 0, so record()
            // can reuse it.
            r = znmlEvent{0, 0, 0, 0, none, none};
            return;
        }
        // Smaller priorities stand first within a clock, and a tie goes behind the records already
        // there.
        if (priority >= znmlEventPriority(r.kind)) {
            last = at;
            at = r.next;
            continue;
        }
        insertBefore(at);
        return;
    }
    // Append after the last record.
    e.prev = last;
    if (last != none) records_[last].next = index;
}

bool znmlEvelist::insert(int32_t clock, uint8_t unit, uint8_t kind, int32_t value) {
    const int32_t index = take();
    if (index == none) return false;
    records_[index] = znmlEvent{kind, unit, value, clock, none, none};
    // The hint is the record inserted last; it helps only when it lies at or before the new clock,
    // and the walk backs up to the first record of that clock so that order and replacement hold.
    int32_t start = none;
    // record() can replace and empty the hinted slot, hence the test of its kind.
    if (hint_ != none && records_[hint_].kind != 0 && records_[hint_].clock <= clock) {
        start = hint_;
        while (records_[start].prev != none && records_[records_[start].prev].clock == records_[start].clock)
            start = records_[start].prev;
    }
    link(index, start);
    hint_ = index;
    return true;
}

// Stores an event at clock 0, filling the first empty slot before taking a new one.
bool znmlEvelist::record(uint8_t unit, uint8_t kind, int32_t value) {
    int32_t index = none;
    for (int32_t i = 0; i < used_; ++i)
        if (records_[i].kind == 0) {
            index = i;
            break;
        }
    if (index == none) index = take();
    if (index == none) return false;
    records_[index] = znmlEvent{kind, unit, value, 0, none, none};
    link(index, none);
    return true;
}

bool znmlEvelist::append(int32_t clock, uint8_t unit, uint8_t kind, int32_t value) {
    const int32_t index = take();
    if (index == none) return false;
    records_[index] = znmlEvent{kind, unit, value, clock, none, none};
    return true;
}

// Compares no clocks, so the records must have been appended in playing order.
void znmlEvelist::linkLinear() {
    head_ = hint_ = none;
    int32_t last = none;
    for (int32_t i = 0; i < used_; ++i) {
        znmlEvent& e = records_[i];
        if (!e.kind) continue;
        e.prev = last;
        e.next = none;
        if (last != none)
            records_[last].next = i;
        else
            head_ = i;
        last = i;
    }
}

void znmlEvelist::shiftValue(uint8_t unit, int32_t delta) {
    for (int32_t i = 0; i < used_; ++i) {
        znmlEvent& e = records_[i];
        if (e.kind != znmlEventKey || e.unit != unit || e.clock < 0) continue;
        // Summed in 64 bits so that a large delta cannot wrap before the clamp: 0xB000 + 0x2000
        // gives 0xD000, held at 0xBFFF.
        int64_t v = int64_t(e.value) + delta;
        e.value = static_cast<int32_t>(v < 0 ? 0 : v > 0xBFFF ? 0xBFFF : v);
    }
}

int64_t znmlEvelist::maxClock() const {
    int64_t best = 0;
    for (int32_t i = 0; i < used_; ++i) {
        const znmlEvent& e = records_[i];
        if (!e.kind) continue;
        int64_t end = e.clock;
        // For these kinds the value is a length in clocks, so a note at 480 with value 240 reaches
        // 720.
        if (e.kind == znmlEventNoteOn || e.kind == znmlEventPortamento) end += e.value;
        if (end > best) best = end;
    }
    return best;
}
