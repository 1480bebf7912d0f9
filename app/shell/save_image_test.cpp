// A save written by an earlier build loads in this one: the folder app/shell/save_image holds the
// save folder as the game left it after a new game in slot 2 was played (7 coins, user flag 44,
// item 3, bit 5 of the room, the player 24 pixels right of where the game put it) and saved there.
// The writer plays and saves that game again and copies the save folder to a folder of your
// choice: ZN_WRITE_SAVE_IMAGE=<folder> test_shell --gtest_also_run_disabled_tests
// --gtest_filter=SaveImage.DISABLED_WriteImage.
#include "app/shell/test_game_profiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string imageFolder() {
    const char* root = std::getenv("ZN_SOURCE_DIR");
    return std::string(root ? root : ".") + "/app/shell/save_image";
}

// The files of the image, as the game named them in its save folder.
std::vector<std::string> imageFiles() {
    std::ifstream list(imageFolder() + "/files.txt");
    std::vector<std::string> names;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

class SaveImage : public GameProfiles {
protected:
    void SetUp() override {
        if (!std::getenv("ZN_WRITE_SAVE_IMAGE")) {
            const std::vector<std::string> names = imageFiles();
            ASSERT_FALSE(names.empty()) << "no image in " << imageFolder();
            for (const std::string& name : names) {
                std::ifstream in(imageFolder() + "/" + name, std::ios::binary);
                ASSERT_TRUE(in) << name;
                run.host.writeFile("save/" + name, std::string(std::istreambuf_iterator<char>(in),
                                                               std::istreambuf_iterator<char>()));
            }
        }
        GameProfiles::SetUp();
    }
};

TEST_F(SaveImage, DISABLED_WriteImage) {
    const char* out = std::getenv("ZN_WRITE_SAVE_IMAGE");
    ASSERT_NE(out, nullptr) << "the folder to write to";
    newGameInSlot2();
    play();
    ASSERT_TRUE(gScenes->selectNamed(sceneSlots, false, "AfterSave", nullptr, vqScene_slots::modeSave));
    update();
    slots().saveToSlot(2);
    update();
    ASSERT_TRUE(hasRecord("profile2"));
    std::ofstream list(std::string(out) + "/files.txt");
    for (const std::string& name : run.host.entries("save")) {
        std::ofstream file(std::string(out) + "/" + name, std::ios::binary);
        const std::string bytes = record(name);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        list << name << "\n";
    }
}

TEST_F(SaveImage, LoadsAfterTheChange) {
    EXPECT_EQ(gProfiles->currentSlot(), 2) << "profidx names slot 2";
    ASSERT_TRUE(continueOnTitle()) << recorded();
    EXPECT_EQ(title().previewSlot, 2);
    EXPECT_STREQ(gScenes->entry.name, "IN");
    const State s = state();
    EXPECT_EQ(s.coins, 7);
    EXPECT_TRUE(s.flag);
    EXPECT_TRUE(s.item);
    EXPECT_TRUE(s.roomBit);
    EXPECT_EQ(s.room, "00title");
    // The new game put the player at the room's "pos1"; the play moved it 24 pixels right.
    vqFieldUnit* marker = nullptr;
    ASSERT_TRUE(gField->npc.findByName(marker, "pos1"));
    EXPECT_EQ(s.x, marker->homeX + 24);
    EXPECT_EQ(s.y, marker->homeY);
}

} // namespace
