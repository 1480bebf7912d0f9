#pragma once
// The game's achievements, from section "achieve": "achinum" rows "achi%02d" of name, kind and
// condition. An "int" achievement unlocks by itself in the first update in which its named
// integer meets the condition (name, operator, value written together: coins>=10); "flg" and
// "set" ones unlock only by name from a script. Every unlock is reported once to the platform
// service. Unlocks live in memory only, from game init to teardown.
//
// In a condition the name has 1 to 15 characters and ends at the first '<', '=' or '>'; the
// operator is one of ">=", ">", "<=", "<", "=="; the text after the operator's first character
// must be at least two characters long, so coins>05 and coins>=5 are accepted and coins>5 is not.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class vqCloud;
class vqIntegers;
class znCatalog;

struct vqAchievement {
    enum Flag : uint32_t { enabled = 0x01, unlocked = 0x02, newlyUnlocked = 0x10 };
    enum Kind : int32_t { byName = 1, byInteger = 2 };
    enum Comparison : int32_t { atLeast = 1, greater = 2, atMost = 3, less = 4, equal = 5 };

    // "achi-miji" for an unknown kind; a condition that does not parse records "achiu:%s".
    bool parse(const char* rowName, const char* kindText, const char* condition, const vqIntegers& integers);
    bool parseCompare(const char* condition, const vqIntegers& integers);
    bool holds(int32_t value) const;

    std::string name;
    uint32_t flags = 0;
    int32_t kind = 0;
    int32_t integer = -1; // index among the named integers
    int32_t comparison = 0;
    int32_t threshold = 0;
};

class vqAchievements {
public:
    static constexpr int32_t serviceLimit = 3000;

    // False without a service or when any row fails, and the list is then empty.
    bool load(const znCatalog& catalog, vqCloud* service, const vqIntegers& integers);
    // The list handed to the service; its answer (false without a service).
    bool applyToService();
    // Once per running update: unlocks the "int" achievements whose condition holds.
    void update();
    // "achon:x" for an unknown name; false also when already unlocked.
    bool unlockByName(const char* name);
    vqAchievement* find(const char* name) const;
    bool add(const char* name, const char* kind, const char* condition); // "achov" when full
    void release();

    int32_t count() const { return static_cast<int32_t>(items.size()); }
    bool isUnlocked(int32_t index) const;

    std::vector<std::unique_ptr<vqAchievement>> items;
    int32_t capacity = 0;
    vqCloud* cloud = nullptr;

private:
    void unlock(vqAchievement& item);

    const vqIntegers* integers_ = nullptr;
};
