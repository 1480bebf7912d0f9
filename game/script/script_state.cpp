#include "game/script/script_state.h"

#include "engine/data/error.h"
#include "game/script/event_reader.h"
#include "game/state/achievements.h"
#include "game/state/flags.h"
#include "game/state/goods.h"
#include "game/state/integers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

enum class Service { none, rooms, userFlags, globalFlags, integers, items, equip, achievements };

// Which service a game-state row acts on, by the first letters of its code.
Service serviceOf(const vqScriptCommandRow& row) {
    const char* code = row.code;
    if (std::memcmp(code, "flgG", 4) == 0) return Service::rooms;
    if (std::memcmp(code, "flg", 3) == 0) return Service::userFlags;
    if (std::memcmp(code, "gpf", 3) == 0) return Service::globalFlags;
    if (std::memcmp(code, "int", 3) == 0) return Service::integers;
    if (std::memcmp(code, "inv", 3) == 0) return Service::items;
    if (std::memcmp(code, "equ", 3) == 0) return Service::equip;
    if (std::memcmp(code, "achi", 4) == 0) return Service::achievements;
    return Service::none;
}

const vqGoodsDef* namedGoods(const vqScriptGameState& state, const char* name) {
    for (vqGoodsList* list : {state.items.get(), state.equip.get()}) {
        vqGoodsDef* found = nullptr;
        if (list && list->find(found, name, false) && found->defined()) return found;
    }
    return nullptr;
}

// The flag argument as a room bit or a user flag; false when it names neither.
struct FlagArgument {
    int32_t number = 0;
    bool roomBit = false;
};
bool resolveFlag(vqEventReader& reader, const char* text, FlagArgument& out) {
    return reader.resolveUnitId(out.number, text, out.roomBit);
}

// flgC: the user flags first .. first + count - 1 cleared. Only 2 .. flag count - 1 can change, so
// the run is cut to them and a huge count costs nothing.
void clearRun(vqFlags& flags, int32_t first, int32_t count) {
    if (count < 1) return;
    const int64_t from = std::max<int64_t>(first, 2);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(first) + count - 1, flags.flagCount() - 1);
    for (int64_t n = from; n <= to; ++n) flags.clear(static_cast<int32_t>(n));
}

// flgF: the first clear user flag of the run set. A number below 1 or beyond the set counts as
// clear and is "set", which the set refuses; the run therefore ends within the set.
bool fillRun(vqFlags& flags, int32_t first, int32_t count) {
    if (count >= 1) {
        const int64_t end = static_cast<int64_t>(first) + count;
        for (int64_t n = first; n < end; ++n) {
            if (n >= 1 && n <= INT32_MAX && flags.isSet(static_cast<int32_t>(n))) continue;
            if (n >= INT32_MIN && n <= INT32_MAX) flags.set(static_cast<int32_t>(n));
            return true;
        }
    }
    errorSet("flgf:%d,%d", first, count);
    return false;
}

} // namespace

bool scriptUserFlag(const vqScriptGameState& state, int32_t n) {
    return state.userFlags && n >= 1 && state.userFlags->isSet(n);
}

void scriptSetUserFlag(const vqScriptGameState& state, int32_t n, bool on) {
    if (!state.userFlags) return;
    if (on)
        state.userFlags->set(n);
    else
        state.userFlags->clear(n);
}

int32_t scriptUserFlagCount(const vqScriptGameState& state) {
    return state.userFlags ? state.userFlags->flagCount() : 0;
}

bool scriptGoodsText(const vqScriptGameState& state, const char* name, char* out, int32_t size) {
    if (out && size > 0) out[0] = '\0';
    const vqGoodsDef* goods = namedGoods(state, name);
    if (!goods || !out || size <= 0 || goods->text.size() >= static_cast<size_t>(size)) return false;
    std::memcpy(out, goods->text.c_str(), goods->text.size() + 1);
    return true;
}

bool scriptGoodsIcon(const vqScriptGameState& state, const char* name, znRectF& out) {
    const vqGoodsDef* goods = namedGoods(state, name);
    if (!goods) return false;
    out = goods->icon;
    return true;
}

bool scriptStateServes(const vqScriptGameState& state, const vqScriptCommandRow& row) {
    switch (serviceOf(row)) {
    case Service::rooms:
        return true; // the seam's world group
    case Service::userFlags:
        return static_cast<bool>(state.userFlags);
    case Service::globalFlags:
        return static_cast<bool>(state.globalFlags);
    case Service::integers:
        return static_cast<bool>(state.integers);
    case Service::items:
        return static_cast<bool>(state.items);
    case Service::equip:
        return static_cast<bool>(state.equip);
    case Service::achievements:
        return static_cast<bool>(state.achievements);
    default:
        return false;
    }
}

bool runStateCommand(const vqScriptGameState& state, vqScriptSeam& world, vqScriptCommand& command,
                     vqEventReader& reader) {
    if (!command.entry || !scriptStateServes(state, *command.entry)) return false;
    const auto is = [&](const char* code) { return std::memcmp(command.entry->code, code, 4) == 0; };
    const char* name = command.text(0);

    // A bit of another room: the world records its own errors, and the event goes on.
    if (is("flgG")) {
        world.setNamedRoomBit(name, command.number(1), std::strcmp(command.text(2), "on") == 0);
        return true;
    }

    // User flags and room bits.
    vqFlags* flags = state.userFlags.get();
    if (is("flgC")) {
        clearRun(*flags, command.number(0), command.number(1));
        return true;
    }
    if (is("flgF")) return fillRun(*flags, command.number(0), command.number(1));
    if (is("flgI")) {
        flags->clearAll();
        return true;
    }
    if (is("flgM") || is("flgP") || is("flgR")) {
        FlagArgument flag;
        if (!resolveFlag(reader, name, flag)) {
            if (is("flgP")) errorSet("invf:%s", name);
            return false;
        }
        if (flag.roomBit)
            world.setRoomBit(flag.number, is("flgP") || (is("flgR") && !world.roomBit(flag.number)));
        else if (is("flgP"))
            flags->set(flag.number);
        else if (is("flgM"))
            flags->clear(flag.number);
        else
            flags->toggle(flag.number);
        return true;
    }

    // Global flags; an unknown name records the flag set's own key and the event goes on.
    if (is("gpfM")) {
        clearGlobalFlag(*state.globalFlags, name);
        return true;
    }
    if (is("gpfP")) {
        setGlobalFlag(*state.globalFlags, name);
        return true;
    }

    // Named integers: an unknown name is the command's error.
    if (is("intA")) {
        reader.setLastAddedAmount(command.number(1));
        return state.integers->addTo(name, command.number(1));
    }
    if (is("intS")) return state.integers->set(name, command.number(1));

    // Goods: the lists record their own keys, and a failure does not stop the event.
    vqGoodsList* list = serviceOf(*command.entry) == Service::items ? state.items.get() : state.equip.get();
    if (is("invP") || is("equP"))
        list->addByName(name);
    else if (is("invM") || is("equM"))
        list->removeByName(name);
    else if (is("invR") || is("equR"))
        list->define(command.number(0), command.text(1), command.text(2));
    else if (is("equS"))
        setEquipCounters(*state.equip, name, command.number(1), command.number(2));
    else if (is("achi"))
        state.achievements->unlockByName(name);
    else
        return false;
    return true;
}
