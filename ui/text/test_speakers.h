/*
 * Answers come straight from three public maps that the test fills, so each call reflects what
 * they hold at that moment.
 */
#pragma once
// The speaker seam answered from tables: unit-type rows by kind and type id, and speakers by the
// address the test gives them. Installs itself for its lifetime.

#include "ui/text/speakers.h"

#include <map>
#include <string>
#include <utility>

class znTableSpeakers : public zniSpeakers {
public:
    znTableSpeakers() { speakersSet(this); }
    ~znTableSpeakers() override { speakersSet(nullptr); }
    // A copy's destructor would uninstall the original while it is still in use.
    znTableSpeakers(const znTableSpeakers&) = delete;
    znTableSpeakers& operator=(const znTableSpeakers&) = delete;

    // The pointer is into the stored string, so it lasts only until that row is changed or erased.
    const char* typeRowName(int32_t kind, int32_t typeId) override {
        const auto it = rows.find({kind, typeId});
        return it == rows.end() ? nullptr : it->second.c_str();
    }
    bool findType(int32_t kind, const char* name, int32_t& typeId, int32_t& damageClass) override {
        // Keys are in ascending order, so of rows {2, 5} and {2, 9} with the same name, 5 wins.
        for (const auto& [key, rowName] : rows)
            if (key.first == kind && rowName == name) {
                typeId = key.second;
                const auto it = damageClasses.find(key);
                // A row without a damage class is still found, with class 0.
                damageClass = it == damageClasses.end() ? 0 : it->second;
                return true;
            }
        return false;
    }
    bool place(const vqFieldUnit* speaker, vqSpeakerPlace& out) override {
        // The address is only compared, never dereferenced.
        const auto it = places.find(speaker);
        if (it == places.end()) return false;
        out = it->second;
        return true;
    }

    std::map<std::pair<int32_t, int32_t>, std::string> rows;
    std::map<std::pair<int32_t, int32_t>, int32_t> damageClasses;
    std::map<const vqFieldUnit*, vqSpeakerPlace> places;
};
