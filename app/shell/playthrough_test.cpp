// The demo played headless by its input script (app/shell/playthrough/demo.input): the real game
// object and frame loop on the recording renderer, one update a frame. The script's waits are the
// checkpoints; a failing one names the line it wanted and what came instead. The log must then
// hold the route of app/shell/test_playthrough_route.h in order, and the game what the player
// has won on the way: each light in the bag when he brings it to the shrine, the credits rolled
// to their end, the title showing the slot he saved in.
#include "app/scenes/title_scene.h"
#include "app/shell/test_playthrough.h"
#include "app/shell/test_playthrough_route.h"
#include "engine/data/region.h"
#include "field/play/field.h"
#include "field/play/game_field.h"
#include "game/script/game_script.h"
#include "game/script/talk_parts.h"
#include "game/state/game_state.h"
#include "game/state/goods.h"
#include "ui/scene/scene.h"
#include "ui/text/message_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string demoScript = testSourceDir() + "/app/shell/playthrough/demo.input";

// Whether the item bag holds the goods of that name (the lights are items of the demo).
bool bagHolds(const char* name) {
    vqGoodsDef* goods = nullptr;
    return gItems && gItems->find(goods, name, false) && goods && gItems->has(goods->id);
}

TEST(Playthrough, TheDemoFromTheSplashToTheTitleAgain) {
    vqPlaythrough run;
    ASSERT_TRUE(run.start(demoScript)) << recorded();
    // Tessa's sections start with the light still in the bag; she takes it a page later.
    bool rolling = false, rolledToTheEnd = false;
    vqRouteChecks checks(
        run.player,
        {
            {"*[backGrove]", "the Sun Shell in the bag at the shrine", [] { return bagHolds("sunshell"); }},
            {"*[backCaves]", "the Moon Bell in the bag at the shrine", [] { return bagHolds("moonbell"); }},
            {"*[backRuins]", "the Star Seed in the bag at the shrine", [] { return bagHolds("starseed"); }},
            {"*[theEnd]", "the credits' section", [&] { return rolling = true; }},
        });
    run.checkOnTheWay(checks);
    // The roll ran to its end: it scrolled until its stop marker came into view.
    run.afterFrame = [&] {
        if (rolling && gField && gField->credits.loaded && gField->credits.state == vqCredits::creditsStopped)
            rolledToTheEnd = true;
    };
    const auto began = std::chrono::steady_clock::now();
    const int32_t frames = run.play(20000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const std::string log = run.log();
    ASSERT_EQ(run.player.state(), vqScriptPlayer::ended)
        << run.player.failure() << "\n(game state " << run.run.window->gameState << ", " << recorded()
        << ")\n"
        << log;
    EXPECT_EQ(static_cast<int32_t>(run.run.window->updateCount), frames) << "one update a frame";
    EXPECT_NE(log.find(",inscr end:" + std::to_string(run.player.updates()) + "\n"), std::string::npos);
    EXPECT_EQ(missingRouteStep(log, demoRoute), "") << log;
    EXPECT_EQ(checks.failed(), "");
    EXPECT_TRUE(rolledToTheEnd) << "the credits rolled to their end";
    // The title at the end shows the game as it was saved last, in slot 1 at the shrine (the first
    // save was in the harbour).
    ASSERT_NE(gScenes, nullptr);
    EXPECT_EQ(gScenes->entry.index, sceneAuto);
    const auto& title = *static_cast<const vqScene_auto*>(gScenes->scene(sceneAuto));
    EXPECT_EQ(title.previewSlot, 0);
    EXPECT_TRUE(title.preview.inUse()) << "a saved slot, not an empty one";
    EXPECT_STREQ(title.preview.displayName(), "The Shrine");
    EXPECT_GT(title.preview.playFrames, 0);
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_FALSE(errorRecorded()) << recorded();
    std::printf("the demo played in %d updates, %.1f s\n", frames, seconds);
}

// A script whose checkpoint does not come fails there, and its report names the line it wanted
// and the last lines that came instead.
TEST(Playthrough, AMissedCheckpointNamesWhatCameInstead) {
    vqPlaythrough run;
    run.run.host.writeFile("wrong.input", "until \"fld:00boot[ph:-]\" 900\nuntil \"fld:r09[ph:-]\" 120\n");
    ASSERT_TRUE(run.start(run.run.host.path("wrong.input"))) << recorded();
    run.play(2000);
    EXPECT_EQ(run.player.state(), vqScriptPlayer::failed);
    EXPECT_EQ(
        run.player.failure(),
        "until \"fld:r09[ph:-]\" not within 120 updates; came: ever load:00boot | *[INTRO] | scene[field]");
    EXPECT_NE(run.log().find(",inscr fail:2:until \"fld:r09[ph:-]\""), std::string::npos);
}

} // namespace

namespace {

// Whether the talk window's lines hold `expected`, line by line (the empty ones left out), each
// compared as a message line keeps it.
bool talkShows(const std::vector<std::string>& expected) {
    if (!gEventTalk) return false;
    const vqMsgText& text = gEventTalk->text;
    size_t at = 0;
    for (int32_t i = 0; i < text.allocatedLines; ++i) {
        const vqMsgLine& line = text.lines[i];
        if (line.count == 0) continue;
        if (at >= expected.size()) return false;
        vqMsgLine want;
        if (!want.allocate(line.capacity)) return false;
        want.setText(expected[at++].c_str());
        if (want.count != line.count || !std::equal(line.chars, line.chars + line.count, want.chars)) return false;
    }
    return at == expected.size();
}

// The first area in each of the nine languages: the same way through the harbour, the shrine and
// Whisper Grove, with no error; back at the shrine Tessa's first words on the Sun Shell are the
// language's own file's (s01@CODE.zneve, section backGrove, its first page).
struct FirstArea {
    const char* code;
    std::vector<std::string> backGrove;
};

// Named by its code in the test's report.
void PrintTo(const FirstArea& language, std::ostream* out) {
    *out << language.code;
}

class PlaythroughFirstArea : public ::testing::TestWithParam<FirstArea> {};

TEST_P(PlaythroughFirstArea, InItsLanguage) {
    const FirstArea& language = GetParam();
    vqPlaythrough run;
    run.run.region.index = languageIndexOfCode(language.code);
    ASSERT_GE(run.run.region.index, 0);
    ASSERT_TRUE(run.start(testSourceDir() + "/app/shell/playthrough/first_area.input")) << recorded();
    const int32_t frames = run.play(12000);
    const std::string log = run.log();
    ASSERT_EQ(run.player.state(), vqScriptPlayer::ended) << run.player.failure() << "\n" << log;
    for (const char* line : {",fld:00title[ph:-]\n", ",*[Pim]\n", ",fld:s01[ph:-]\n", ",*[TessaFirst]\n",
                             ",fld:g01[ph:-]\n", ",fld:g02[ph:-]\n", ",*[g02Take]\n", ",*[backGrove]\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_TRUE(talkShows(language.backGrove));
    EXPECT_EQ(log.find("Err:"), std::string::npos) << log;
    EXPECT_FALSE(errorRecorded()) << recorded();
    std::printf("the first area played in %s in %d updates\n", language.code, frames);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PlaythroughFirstArea,
    ::testing::Values(FirstArea{"en", {"The Sun Shell! Its warm", "light is home again."}},
                      FirstArea{"ja", {"太陽の貝！", "暖かな光が戻りました。"}},
                      FirstArea{"zh-Hans", {"太阳贝！", "温暖的光回来了。"}},
                      FirstArea{"fr", {"Le Coquillage du Soleil !", "Sa chaude lumière est revenue."}},
                      FirstArea{"it", {"La Conchiglia del Sole! La", "sua luce calda è tornata."}},
                      FirstArea{"de", {"Die Sonnenmuschel! Ihr", "warmes Licht ist zurück."}},
                      FirstArea{"es", {"¡La Concha del Sol! Su luz", "cálida ha vuelto."}},
                      FirstArea{"pt", {"A Concha do Sol! Sua luz", "quente voltou."}},
                      FirstArea{"ru", {"Солнечная ракушка! Её тёплый", "свет снова дома."}}),
    [](const ::testing::TestParamInfo<FirstArea>& row) {
        std::string name = row.param.code;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

} // namespace
