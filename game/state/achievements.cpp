/*
 * Reads achievements from a catalog table, decides when they are earned and reports them to the
 * cloud service. A load turns each row into an item, either tied by a comparison to one of the
 * game's integers or waiting to be unlocked by name. Updates test the first kind against current
 * values, and both routes end in the same unlock step, which marks the item before telling the
 * service. The service and the integers are borrowed by pointer, so they must outlive their use
 * here.
 */
#include "game/state/achievements.h"

#include "engine/data/catalog.h"
#include "engine/data/error.h"
#include "engine/data/text_table.h"
#include "game/state/cloud.h"
#include "game/state/integers.h"
#include "ui/screen/config_values.h"

#include <cstdio>
#include <cstring>

// Splits a condition at its first comparison character. With "gold>=50" that is index 4: "gold" is
// looked up as an integer, and the threshold is read from index 6, after the two-character
// operator.
bool vqAchievement::parseCompare(const char* condition, const vqIntegers& integers) {
    if (!condition || !*condition) return false;
    const size_t length = std::strlen(condition);
    const size_t at = std::strcspn(condition, "<=>");
    // The name may take 15 characters at most, which leaves room for the terminator in the 16-byte
    // array.
    bool ok = at < length && at >= 1 && at <= 15 && length - (at + 1) >= 2;
    char integerName[16] = {};
    if (ok) {
        std::memcpy(integerName, condition, at);
        // Blanks become terminators, so "gold >= 50" looks up "gold".
        for (char& c : integerName)
            if (c == ' ' || c == '\t') c = '\0';
        ok = integers.indexOf(integerName, integer);
    }
    size_t operatorLength = 1;
    if (ok) {
        const char op = condition[at], next = condition[at + 1];
        if (op == '>' && next == '=') {
            comparison = atLeast, operatorLength = 2;
        } else if (op == '>') {
            comparison = greater;
        } else if (op == '<' && next == '=') {
            comparison = atMost, operatorLength = 2;
        } else if (op == '<') {
            comparison = less;
        } else if (op == '=' && next == '=') {
            comparison = equal, operatorLength = 2;
        } else {
            // A single "=" is refused; equality has to be written "==".
            ok = false;
        }
    }
    if (!ok) {
        errorSet("achiu:%s", condition);
        return false;
    }
    threshold = parseIntValue(condition + at + operatorLength);
    return true;
}

bool vqAchievement::parse(const char* rowName, const char* kindText, const char* condition,
                          const vqIntegers& integers) {
    const char* k = kindText ? kindText : "";
    if (std::strcmp(k, "int") == 0) {
        kind = byInteger;
        if (!parseCompare(condition, integers)) return false;
    } else if (std::strcmp(k, "flg") == 0 || std::strcmp(k, "set") == 0) {
        kind = byName;
    } else {
        errorSet("achi-miji");
        return false;
    }
    name = rowName ? rowName : "";
    // Set last, so an item whose parsing failed is never enabled.
    flags |= enabled;
    return true;
}

bool vqAchievement::holds(int32_t value) const {
    switch (comparison) {
    case atLeast:
        return value >= threshold;
    case greater:
        return value > threshold;
    case atMost:
        return value <= threshold;
    case less:
        return value < threshold;
    case equal:
        return value == threshold;
    default:
        return false;
    }
}

// All or nothing: one missing cell or bad row empties the list again. A count of zero or less
// loads successfully with no items.
bool vqAchievements::load(const znCatalog& catalog, vqCloud* service, const vqIntegers& integers) {
    release();
    if (!service) return false;
    znTextTable table;
    int32_t wanted = 0;
    bool ok = catalog.loadIni(table, "achieve", true) && iniGetInt(table, "achinum", wanted);
    if (ok) {
        capacity = wanted > 0 ? wanted : 0;
        cloud = service;
        // Needed before the loop, because add resolves conditions through this pointer.
        integers_ = &integers;
    }
    for (int32_t i = 0; ok && i < capacity; ++i) {
        char key[16];
        // Keys have at least two digits: achi00, achi07, achi120.
        std::snprintf(key, sizeof key, "achi%02d", i);
        const char *name = nullptr, *kind = nullptr, *condition = nullptr;
        ok = table.getCell(name, 1, key) && table.getCell(kind, 2, key) && table.getCell(condition, 3, key) &&
             add(name, kind, condition);
    }
    table.release();
    if (!ok) release();
    return ok;
}

bool vqAchievements::applyToService() {
    if (!cloud) return false;
    std::vector<const vqAchievement*> list;
    for (const auto& item : items) list.push_back(item.get());
    return cloud->applyUnits(list.data(), count(), serviceLimit);
}

void vqAchievements::unlock(vqAchievement& item) {
    item.flags |= vqAchievement::unlocked | vqAchievement::newlyUnlocked;
    if (cloud) cloud->setOn(item.name.c_str());
}

void vqAchievements::update() {
    if (!integers_) return;
    for (const auto& item : items) {
        if (!(item->flags & vqAchievement::enabled) || (item->flags & vqAchievement::unlocked) ||
            item->kind != vqAchievement::byInteger)
            continue;
        // The index was resolved at load, so it is checked against the present count before use.
        if (item->integer < 0 || item->integer >= integers_->count()) continue;
        if (item->holds(integers_->items[item->integer]->value)) unlock(*item);
    }
}

// True only for the call that unlocks the item. An unknown name sets an error, while an item
// already unlocked just returns false. The kind is not checked, so integer items can be unlocked
// this way too.
bool vqAchievements::unlockByName(const char* name) {
    vqAchievement* item = find(name);
    if (!item) {
        errorSet("achon:x");
        return false;
    }
    if (item->flags & vqAchievement::unlocked) return false;
    unlock(*item);
    return true;
}

vqAchievement* vqAchievements::find(const char* name) const {
    if (!name) return nullptr;
    // With duplicate names the first loaded item wins.
    for (const auto& item : items)
        if ((item->flags & vqAchievement::enabled) && item->name == name) return item.get();
    return nullptr;
}

bool vqAchievements::add(const char* name, const char* kind, const char* condition) {
    if (count() >= capacity) {
        errorSet("achov");
        return false;
    }
    auto item = std::make_unique<vqAchievement>();
    if (!integers_ || !item->parse(name, kind, condition, *integers_)) return false;
    items.push_back(std::move(item));
    return true;
}

void vqAchievements::release() {
    items.clear();
    // With no capacity, add refuses everything until the next load.
    capacity = 0;
}

bool vqAchievements::isUnlocked(int32_t index) const {
    return index >= 0 && index < count() && (items[index]->flags & vqAchievement::unlocked);
}
