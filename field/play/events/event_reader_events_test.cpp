// Room play's seam over an event reader draws the windows of its own reader, whichever reader the
// game's name points at.
#include "field/play/events/event_seam.h"

#include "game/script/event_reader.h"
#include "game/script/game_script.h"
#include "game/script/test_script.h"
#include "ui/draw/draw_context.h"

#include <gtest/gtest.h>

namespace {

using scripttest::vqScriptRig;

// Both readers load the same script, but only one is run until its text shows, while the global
// points at the other. The calls recorded by each talk double then tell which reader drew.
TEST(FieldEventsOfReader, TheTalkWindowDrawnIsItsOwnReaders) {
    vqScriptRig own, other;
    ASSERT_TRUE(own.make({{"talk", "*[T]\nHello<nodE\n"}}));
    ASSERT_TRUE(other.make({{"talk", "*[T]\nHello<nodE\n"}}));
    vqEventReader* const saved = gEventReader;
    gEventReader = &other.reader;
    ASSERT_TRUE(own.reader.loadFile("talk", false) && own.reader.switchFile("talk"));
    ASSERT_TRUE(own.reader.startSection("T", 2, nullptr));
    own.run(30);
    ASSERT_NE(own.reader.talkFlags() & talkShown, 0) << "the text is shown";

    vqFieldEventsOfReader events(&own.reader);
    vqDraw context;
    // Calls recorded while the script ran would otherwise count as the draw under test.
    own.talk.calls.clear();
    events.drawWindows(context, {0, 0, 320, 240});
    EXPECT_TRUE(own.talk.called("draw shown"));
    EXPECT_FALSE(other.talk.called("draw shown") || other.talk.called("draw")) << "not the game's reader";

    // The global still points at the other reader here, so falling back to it would show up in
    // that reader's calls.
    vqFieldEventsOfReader none;
    none.drawWindows(context, {0, 0, 320, 240});
    EXPECT_FALSE(other.talk.called("draw")) << "without a reader nothing is drawn";
    gEventReader = saved;
}

} // namespace
