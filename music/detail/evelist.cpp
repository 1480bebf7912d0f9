/*
 * Stores events as records in one array and threads a doubly linked list through them by index.
 * There are two ways in: insert queues records that settle later sorts and merges into the list,
 * while append stores them unlinked until linkLinear threads the array in store order. A third,
 * record, settles first and then places one event with a walk by link. A kind of 0 marks a free
 * record, so scans of the store up to used_ must skip those.
 */
#include "music/detail/evelist.h"

#include <algorithm>

// Indexed by event kind; the lower number comes first at one clock. A woice change (10) thus
// precedes a key (40), which precedes the note-on (50) at the same clock.
const uint8_t eventKindPriorities[16] = {0, 50, 40, 60, 70, 80, 30, 0, 0, 0, 0, 255, 10, 20, 90, 100};

namespace {
// A reservation no larger than this is made up front; beyond it the store grows as records come.
constexpr int64_t maxReservation = 1 << 20;
// Half of INT32_MAX keeps record indices, and the ranks made in settle, well inside int32_t.
constexpr int64_t maxRecords = INT32_MAX / 2;
} // namespace

// The count is only a hint: a negative one counts as 0, and a huge one is cut to maxReservation,
// since take can grow the store later. Existing events are lost even when the allocation fails.
bool znmlEvelist::alloc(int64_t n) {
    release();
    if (n < 0) n = 0;
    if (n > maxReservation) n = maxReservation;
    return n == 0 || records_.alloc(static_cast<size_t>(n));
}

void znmlEvelist::release() {
    records_.release();
    pending_.release();
    pendingCount_ = 0;
    used_ = 0;
    head_ = none;
}

// Zeroing the records sets each kind to 0, and resetting used_ lets take hand them out again from
// index 0.
void znmlEvelist::clearAll() {
    records_.zero();
    pendingCount_ = 0;
    used_ = 0;
    head_ = none;
}

// Growth may move the array, so callers take the index first and only then form a reference into
// records_. The size doubles from 64, which keeps the average cost of an insertion constant.
int32_t znmlEvelist::take() {
    if (static_cast<size_t>(used_) >= records_.size()) {
        if (used_ >= maxRecords) return none;
        size_t grown = records_.size() < 64 ? 64 : records_.size() * 2;
        if (grown > size_t(maxRecords)) grown = size_t(maxRecords);
        if (!records_.grow(grown)) return none;
    }
    return used_++;
}

// Scans the store and not the list, so duplicates still waiting for settle are counted too.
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

// Places the filled record `index` into the list by a walk from the head: before the first record
// of a later clock, or at one clock before the first of a higher priority; an event of the same unit
// and kind at that clock is replaced in its place.
void znmlEvelist::link(int32_t index) {
    // This reference stays valid because nothing in the walk grows the store.
    znmlEvent& e = records_[index];
    e.prev = e.next = none;
    const uint8_t priority = znmlEventPriority(e.kind);
    int32_t last = none;
    for (int32_t at = head_; at != none;) {
        znmlEvent& r = records_[at];
        const bool sameClock = r.clock == e.clock;
        // Equal kinds have equal priority, so a duplicate is met before the higher-priority test
        // below could stop the walk at that clock.
        if (sameClock && r.unit == e.unit && r.kind == e.kind) {
            e.prev = r.prev;
            e.next = r.next;
            (r.prev != none ? records_[r.prev].next : head_) = index;
            if (r.next != none) records_[r.next].prev = index;
            // The replaced record is freed only after its neighbours point to the new one; record
            // may reuse it later.
            r = znmlEvent{0, 0, 0, 0, none, none};
            return;
        }
        if (r.clock > e.clock || (sameClock && priority < znmlEventPriority(r.kind))) {
            e.prev = r.prev;
            e.next = at;
            (r.prev != none ? records_[r.prev].next : head_) = index;
            r.prev = index;
            return;
        }
        last = at;
        at = r.next;
    }
    // The walk ended without a place, so the event becomes the tail, or the head of an empty list.
    e.prev = last;
    (last != none ? records_[last].next : head_) = index;
}

bool znmlEvelist::insert(int32_t clock, uint8_t unit, uint8_t kind, int32_t value) {
    // Room in the queue is made before a record is taken, so a failure here leaves no stored event
    // that settle would not know of.
    if (static_cast<size_t>(pendingCount_) >= pending_.size()) {
        const size_t grown = pending_.size() < 64 ? 64 : pending_.size() * 2;
        if (!pending_.grow(grown)) return false;
    }
    const int32_t index = take();
    if (index == none) return false;
    records_[index] = znmlEvent{kind, unit, value, clock, none, none};
    pending_[static_cast<size_t>(pendingCount_++)] = index;
    return true;
}

bool znmlEvelist::settle() {
    if (pendingCount_ == 0) return true;
    // Every listed record keeps its place before the newcomers: its rank is its place in the list,
    // a newcomer's rank is its arrival after them.
    int32_t listed = 0;
    for (int32_t at = head_; at != none; at = records_[at].next) ++listed;
    const size_t n = size_t(listed) + size_t(pendingCount_);
    struct Item {
        int32_t record;
        int32_t rank;
    };
    znmlBuffer<Item> items;
    // On failure the queue is still intact, so settle can be called again.
    if (!items.alloc(n)) return false;
    size_t k = 0;
    for (int32_t at = head_; at != none; at = records_[at].next, ++k) items[k] = {at, int32_t(k)};
    for (int32_t i = 0; i < pendingCount_; ++i, ++k) items[k] = {pending_[size_t(i)], int32_t(k)};
    pendingCount_ = 0;

    // Events of one unit, kind and clock: the last one stays, in the place of the first.
    std::sort(items.data(), items.data() + n, [this](const Item& a, const Item& b) {
        // Sorting by clock, unit and kind brings duplicates together. Ranks are unique, so
        // std::sort, which is not stable, still gives one definite order.
        const znmlEvent &x = records_[a.record], &y = records_[b.record];
        if (x.clock != y.clock) return x.clock < y.clock;
        if (x.unit != y.unit) return x.unit < y.unit;
        if (x.kind != y.kind) return x.kind < y.kind;
        return a.rank < b.rank;
    });
    size_t kept = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        const znmlEvent& first = records_[items[i].record];
        while (j < n && records_[items[j].record].clock == first.clock &&
               records_[items[j].record].unit == first.unit && records_[items[j].record].kind == first.kind)
            ++j;
        // With duplicates of ranks 3, 7 and 9, the records of ranks 3 and 7 are freed here, and
        // the record of rank 9 is kept under rank 3.
        for (size_t d = i; d + 1 < j; ++d) records_[items[d].record] = znmlEvent{0, 0, 0, 0, none, none};
        items[kept++] = {items[j - 1].record, items[i].rank};
        i = j;
    }

    // The first sort grouped by unit, which is not playing order; this one restores it, with the
    // rank deciding between equal priorities.
    std::sort(items.data(), items.data() + kept, [this](const Item& a, const Item& b) {
        const znmlEvent &x = records_[a.record], &y = records_[b.record];
        if (x.clock != y.clock) return x.clock < y.clock;
        const uint8_t px = znmlEventPriority(x.kind), py = znmlEventPriority(y.kind);
        if (px != py) return px < py;
        return a.rank < b.rank;
    });
    head_ = kept ? items[0].record : none;
    for (size_t i = 0; i < kept; ++i) {
        znmlEvent& e = records_[items[i].record];
        e.prev = i ? items[i - 1].record : none;
        e.next = i + 1 < kept ? items[i + 1].record : none;
    }
    return true;
}

bool znmlEvelist::record(uint8_t unit, uint8_t kind, int32_t value) {
    // Queued events must be linked first, so that link compares the new event with all of them and
    // replaces a duplicate.
    if (!settle()) return false;
    int32_t index = none;
    for (int32_t i = 0; i < used_; ++i)
        if (records_[i].kind == 0) {
            index = i;
            break;
        }
    if (index == none) index = take();
    if (index == none) return false;
    records_[index] = znmlEvent{kind, unit, value, 0, none, none};
    link(index);
    return true;
}

bool znmlEvelist::append(int32_t clock, uint8_t unit, uint8_t kind, int32_t value) {
    const int32_t index = take();
    if (index == none) return false;
    records_[index] = znmlEvent{kind, unit, value, clock, none, none};
    return true;
}

bool znmlEvelist::linkLinear() {
    // Settling first removes duplicates among inserted events and empties the queue. Appended
    // events are not checked for duplicates, and clocks play no part in the order made below.
    if (!settle()) return false;
    head_ = none;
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
    return true;
}

void znmlEvelist::shiftValue(uint8_t unit, int32_t delta) {
    for (int32_t i = 0; i < used_; ++i) {
        znmlEvent& e = records_[i];
        if (e.kind != znmlEventKey || e.unit != unit || e.clock < 0) continue;
        // The sum is made in 64 bits so that it cannot overflow, then held to 0..0xBFFF: 0xBF00 +
        // 0x200 = 0xC100 becomes 0xBFFF.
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
        // For these two kinds the value is a length, so a note at clock 480 with value 240 ends at
        // 720. The other kinds count by their clock alone.
        if (e.kind == znmlEventNoteOn || e.kind == znmlEventPortamento) end += e.value;
        if (end > best) best = end;
    }
    return best;
}
