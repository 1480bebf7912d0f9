/*
 * Builds project files byte by byte in memory, loads them through the service and checks the
 * result code and what the service then holds. Small helpers return the parts of a file, such as
 * the magic, a chunk or the end mark, and operator+ joins them, so a test line reads like the
 * layout of its file. The tests go from the number decoder through broken chunks, limits and event
 * order to old formats and a comparison of rendered samples. One service takes several loads
 * within a test, so a refused load after a good one also shows that the earlier project is gone.
 */
#include "music/test_fixture.h"

#include <cmath>

using namespace musictest;

namespace {

// Tags are exactly eight characters: the bound in the parameter is not checked by the compiler.
// The writer puts the body's size between tag and body.
zmw::Bytes chunk(const char tag[8], const zmw::Bytes& body) {
    zmw::Writer w;
    w.chunk(tag, body);
    return w.out;
}
zmw::Bytes operator+(zmw::Bytes a, const zmw::Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Keeps the first n bytes, to imitate a file that breaks off. n must not exceed the size, or
// resize would pad with zeros instead.
zmw::Bytes cut(zmw::Bytes b, size_t n) {
    b.resize(n);
    return b;
}
// The magic of a version 3 to 5 project with its program version and reserved words.
zmw::Bytes head(const char magic[16]) {
    zmw::Writer w;
    w.raw(magic, 16);
    w.u16(0);
    w.u16(0);
    return w.out;
}
zmw::Bytes v5Head() {
    return head("ZMMOSAICS-071119");
}
zmw::Bytes v4Head() {
    return head("ZMTUNE--20060930");
}
// Only the eight tag characters, with no size behind them as a chunk would have.
zmw::Bytes end() {
    return {'z', 'n', 'm', 'e', 'l', 'o', 'N', 'D'};
}
zmw::Bytes numUnit(int n) {
    zmw::Writer w;
    w.u16(n);
    w.u16(0);
    return chunk("num UNIT", w.out);
}
// repeat and last are given in clocks, though the service reports them as measures.
zmw::Bytes masterV5(int beatClock, int beatNum, float tempo, int repeat = 0, int last = 0) {
    zmw::Writer w;
    w.u16(beatClock);
    w.u8(beatNum);
    w.f32(tempo);
    w.i32(repeat);
    w.i32(last);
    return chunk("MasterV5", w.out);
}
// Each pair is the clock distance from the event before and a value, both written as varints. With
// announced left negative the header carries the true number of events; another count makes a
// header that disagrees with its data.
zmw::Bytes unitEvents(int unit, int kind, std::vector<std::pair<uint32_t, uint32_t>> events,
                      int announced = -1) {
    zmw::Writer w;
    w.u16(unit);
    w.u16(kind);
    w.u16(2);
    w.u16(0);
    w.i32(announced < 0 ? static_cast<int32_t>(events.size()) : announced);
    for (auto [d, v] : events) w.varint(d), w.varint(v);
    return chunk("evenUNIT", w.out);
}
// The first word is a type that the reader checks: 1 loads, while the 4 that a test below writes
// in its place is refused.
zmw::Bytes unitChunk(int group = 0) {
    zmw::Writer w;
    w.u16(1);
    w.u16(group);
    return chunk("znmlUNIT", w.out);
}

class Reader : public Player {
protected:
    // Events of the list in playing order as (clock, unit, kind, value).
    std::vector<std::tuple<int, int, int, int>> listed() {
        std::vector<std::tuple<int, int, int, int>> out;
        const znmlEvelist& ev = service.events();
        // i is a slot in the store and next leads to the following event, so counting i up need
        // not give playing order.
        for (int32_t i = ev.head(); i != znmlEvelist::none; i = ev.at(i).next)
            out.emplace_back(ev.at(i).clock, ev.at(i).unit, ev.at(i).kind, ev.at(i).value);
        return out;
    }
};

// ---- varints ----

TEST(VarInt, SevenBitsAByteLowestFirstAtMostFive) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool ok;
        uint32_t value;
    };
    // A set top bit means that another byte follows, and the other seven bits count: E5 8E 26 is
    // 101 + 14 * 128 + 38 * 16384 = 624485. Refused are a fifth byte that still has its top bit
    // set and input that ends inside a number.
    const Case cases[] = {
        {{0x00}, true, 0},
        {{0x7F}, true, 127},
        {{0x80, 0x01}, true, 128},
        {{0xE5, 0x8E, 0x26}, true, 624485},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, true, 0xFFFFFFFF},
        // The fifth byte gives only its low 4 bits: the rest would pass 32 bits.
        {{0x80, 0x80, 0x80, 0x80, 0x7F}, true, 0xF0000000},
        {{0x80, 0x80, 0x80, 0x80, 0x80}, false, 0},
        {{0x80, 0x80}, false, 0},
        {{}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        bytes.push_back(0x55); // what follows is not read
        znStream s;
        // The empty case still opens the one extra byte and then moves behind it, so that the read
        // starts with nothing left.
        if (c.bytes.empty())
            ASSERT_TRUE(s.openMemory(bytes.data(), 1) && s.seek(2, 0));
        else
            ASSERT_TRUE(s.openMemory(bytes.data(), static_cast<int32_t>(c.bytes.size())));
        znmlData d;
        // No case expects this value, so a read that reports success without storing a number is
        // caught.
        uint32_t v = 12345;
        EXPECT_EQ(d.readVarInt(&s, v), c.ok) << c.bytes.size() << " bytes";
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(s.position(), static_cast<int32_t>(c.bytes.size()));
        }
    }
    // Negative values and float bits are their 32-bit images.
    const uint8_t minusOne[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    znStream s;
    ASSERT_TRUE(s.openMemory(minusOne, 5));
    int32_t v = 0;
    EXPECT_TRUE(znmlData().readVarInt(&s, v));
    EXPECT_EQ(v, -1);
}

// ---- the whole file ----

TEST_F(Reader, EveryMagicNamesItsVersion) {
    const std::pair<const char*, int> magics[] = {
        {"ZMMOSAICS-050608", 2}, {"ZMMOSAICS-060115", 3}, {"ZMMOSAICS-060930", 4}, {"ZMMOSAICS-071119", 5},
        {"ZMTUNE--20050608", 2}, {"ZMTUNE--20060115", 3}, {"ZMTUNE--20060930", 4}, {"ZMTUNE--20071119", 5}};
    for (auto [magic, version] : magics) {
        zmw::Writer w;
        w.raw(magic, 16);
        // From version 3 on, two 16-bit words follow the magic. Values other than zero show that
        // they do not affect the load.
        if (version >= 3) w.u16(7), w.u16(9);
        EXPECT_EQ(readBytes(service, w.out + end()), znmlOk) << magic;
        EXPECT_EQ(service.formatVersion(), version) << magic;
        EXPECT_TRUE(service.loaded());
    }
    // One digit off the last known magic, so a match on the leading characters alone would let it
    // through.
    zmw::Writer w;
    w.raw("ZMMOSAICS-071120", 16);
    EXPECT_EQ(readBytes(service, w.out + end()), znmlErrValue);
    EXPECT_FALSE(service.loaded());
}

TEST_F(Reader, ChunkErrorsGiveTheirCodes) {
    zmw::Writer od;
    od.u16(0), od.u16(0), od.f32(40), od.f32(2), od.u32(0);
    zmw::Writer dl;
    dl.u16(3), dl.u16(0), dl.f32(33), dl.f32(3);
    // Index 3 is one past the units 0 to 2 that its case makes with numUnit(3).
    zmw::Writer assign;
    assign.u16(3), assign.u16(0), assign.text("x", 16);
    zmw::Writer master;
    master.u16(3), master.u16(0), master.i32(1);
    master.varint(8), master.varint(480), master.varint(zmw::floatBits(100));
    zmw::Writer oldUnit;
    oldUnit.text("old", 16), oldUnit.u16(1), oldUnit.u16(0);
    zmw::Writer badType;
    badType.u16(4), badType.u16(0);
    // The cases without end() break off on purpose. A MasterV5 chunk cut to 10 bytes keeps its tag
    // and half of the four size bytes, so no size can be read. The event chunk that announces 3
    // events holds one and must run out at the second; the letters of an end mark behind it are
    // all below 0x80 and could pass for the missing varints.
    const std::pair<zmw::Bytes, int> cases[] = {
        {v5Head() + chunk("antiOPER", {}) + end(), znmlErrAntiOper},
        {v5Head() + chunk("whatever", {}) + end(), znmlErrUnknownCount},
        {v4Head() + chunk("UNIT====", oldUnit.out) + end(), znmlErrOldChunk},
        {v4Head() + chunk("END=====", {}), znmlErrOldChunk},
        {v5Head() + numUnit(51) + end(), znmlErrNewer},
        {v5Head() + numUnit(3) + chunk("assiUNIT", assign.out) + end(), znmlErrValue},
        {v5Head() + chunk("effeDELA", dl.out) + end(), znmlErrValue},
        {v5Head() + chunk("effeOVER", od.out) + end(), znmlErrValue},
        {v4Head() + chunk("evenMAST", master.out) + end(), znmlErrEvents},
        {v4Head() + unitChunk() + unitEvents(0, 16, {{0, 1}}) + end(), znmlErrValue},
        {v4Head() + unitChunk() + unitEvents(0, 1, {{0, 1}}, 3), znmlErrEvents},
        {v4Head() + chunk("znmlUNIT", badType.out) + end(), znmlErrValue},
        {v5Head(), znmlErrRead},
        {v5Head() + cut(masterV5(480, 4, 120), 10), znmlErrRead},
    };
    int i = 0;
    for (const auto& [bytes, code] : cases) {
        EXPECT_EQ(readBytes(service, bytes), code) << "case " << i++;
        EXPECT_FALSE(service.loaded());
        // Some cases fail after units were made, such as the one with numUnit(3), so a zero count
        // shows that a failed load drops what it had already read.
        EXPECT_EQ(service.unitCount(), 0);
    }
}

TEST_F(Reader, UnitsBeyondFiftyAreRefused) {
    zmw::Bytes units;
    for (int i = 0; i < 50; ++i) units = units + unitChunk();
    EXPECT_EQ(readBytes(service, v4Head() + units + end()), znmlOk);
    EXPECT_EQ(service.unitCount(), 50);
    // The fifty-first unit chunk is a value error, while too high a count in "num UNIT" gives
    // znmlErrNewer, as it does for 51 on its own.
    EXPECT_EQ(readBytes(service, v4Head() + units + unitChunk() + end()), znmlErrValue);
    // "num UNIT" after unit chunks must not pass fifty either.
    EXPECT_EQ(readBytes(service, v5Head() + unitChunk() + numUnit(50) + end()), znmlErrNewer);
    // "num UNIT" adds to the units already there: 1 + 49 fills the table exactly, where 1 + 50 was
    // one too many.
    EXPECT_EQ(readBytes(service, v5Head() + unitChunk() + numUnit(49) + end()), znmlOk);
    EXPECT_EQ(service.unitCount(), 50);
}

TEST_F(Reader, TimingMustBePositive) {
    // Each row spoils one value of the good set 480, 4, 120. NaN has its own row because it
    // compares false with every number, so a test for tempo <= 0 alone would accept it; infinity
    // would slip through the same test.
    const std::tuple<int, int, float> bad[] = {{0, 4, 120},  {480, 0, 120}, {480, 4, 0},
                                               {480, 4, -5}, {480, 4, NAN}, {480, 4, INFINITY}};
    for (auto [clock, num, tempo] : bad)
        EXPECT_EQ(readBytes(service, v5Head() + masterV5(clock, num, tempo) + end()), znmlErrValue)
            << clock << " " << num << " " << tempo;
    // The same through master events.
    zmw::Writer m;
    m.u16(3), m.u16(0), m.i32(1), m.varint(7), m.varint(0), m.varint(0);
    EXPECT_EQ(readBytes(service, v4Head() + chunk("evenMAST", m.out) + end()), znmlErrValue);
    // A measure is 96 * 3 = 288 clocks, so 576 and 1440 come back as measures 2 and 5. There are
    // no events here, and the number of measures follows the last measure.
    EXPECT_EQ(readBytes(service, v5Head() + masterV5(96, 3, 90, 96 * 3 * 2, 96 * 3 * 5) + end()), znmlOk);
    EXPECT_EQ(service.master().beatClock, 96);
    EXPECT_EQ(service.master().repeatMeasure, 2);
    EXPECT_EQ(service.master().lastMeasure, 5);
    EXPECT_EQ(service.master().measureCount, 5);
}

TEST_F(Reader, MeasuresFitTheLatestEvent) {
    // Without a master chunk a measure is the default 4 * 480 = 1920 clocks. The event starts at
    // 9000 and lasts 1000, and its end at 10000 lies in the sixth measure; the start alone would
    // need only five.
    EXPECT_EQ(readBytes(service, v4Head() + unitChunk() + unitEvents(0, 1, {{9000, 1000}}) + end()), znmlOk);
    EXPECT_EQ(service.master().measureCount, 6);
}

TEST_F(Reader, ShortAndOversizedPayloadsAreRefusedBeforeAllocating) {
    // Writes the header by hand instead of through chunk(), so that the announced size can differ
    // from the bytes that are really there.
    auto text = [](uint32_t size, size_t present) {
        zmw::Writer w;
        w.raw("textNAME", 8);
        w.u32(size);
        for (size_t i = 0; i < present; ++i) w.u8('a');
        return w.out;
    };
    EXPECT_EQ(readBytes(service, v5Head() + text(5, 5) + end()), znmlOk);
    // The five bytes are stored without a terminator, so this comparison also needs the reader to
    // put one behind them.
    EXPECT_STREQ(service.text().name.data(), "aaaaa");
    // Only 3 bytes are there for either size. The first is just below the largest signed 32-bit
    // value, and the second turns into -16 when taken as signed, so a check for "too large" on a
    // signed size would miss it.
    EXPECT_EQ(readBytes(service, v5Head() + text(0x7FFFFFF0, 3) + end()), znmlErrRead);
    EXPECT_EQ(readBytes(service, v5Head() + text(0xFFFFFFF0, 3) + end()), znmlErrRead);
    // A chunk size that would seek backwards or past the end ends the count pass.
    zmw::Writer back;
    back.raw("effeDELA", 8);
    // As a signed value this is -12, the length of tag and size together: a seek by it would land
    // on the same chunk again and the pass would go round forever.
    back.u32(0xFFFFFFF4);
    EXPECT_EQ(readBytes(service, v5Head() + back.out + end()), znmlErrRead);

    zmw::Woice pcm = dcWoice(1, 10);
    zmw::Bytes c = zmw::writeWoiceChunk(pcm);
    // The offset skips the 8 tag bytes and the 4 size bytes and then goes 20 into the body. Low
    // byte first, the four bytes make 0x7FFFFFFF, far more than the chunk holds. The ogg chunk
    // below gets the same treatment at offset 24 of its body.
    c[8 + 4 + 20] = 0xFF, c[8 + 4 + 21] = 0xFF, c[8 + 4 + 22] = 0xFF, c[8 + 4 + 23] = 0x7F; // data bytes
    EXPECT_EQ(readBytes(service, v5Head() + c + end()), znmlErrRead);

    zmw::Woice ogg;
    ogg.kind = zmw::WoiceKind::ogg;
    ogg.data = {1, 2, 3, 4};
    c = zmw::writeWoiceChunk(ogg);
    c[8 + 4 + 24] = 0xFF, c[8 + 4 + 25] = 0xFF, c[8 + 4 + 26] = 0xFF, c[8 + 4 + 27] = 0x7F;
    EXPECT_EQ(readBytes(service, v5Head() + c + end()), znmlErrRead);
    ogg.data.clear();
    EXPECT_EQ(readBytes(service, v5Head() + zmw::writeWoiceChunk(ogg) + end()), znmlErrOldUnit);
}

TEST_F(Reader, PcmHeadersAreChecked) {
    struct Case {
        int channels, bits, rate, code;
    };
    for (const Case& c : {Case{0, 16, 44100, znmlErrValue}, Case{3, 16, 44100, znmlErrValue},
                          Case{1, 12, 44100, znmlErrPcmCopy}, Case{1, 0, 44100, znmlErrPcmCopy},
                          Case{1, 16, 0, znmlErrValue}, Case{2, 8, 8000, znmlOk}}) {
        zmw::Woice w = dcWoice(1, 10);
        w.channels = c.channels;
        w.bits = c.bits;
        w.rate = c.rate;
        EXPECT_EQ(readBytes(service, v5Head() + zmw::writeWoiceChunk(w) + end()), c.code)
            << c.channels << " " << c.bits << " " << c.rate;
    }
    // Bytes that make no whole frame are passed over and the next chunk reads.
    zmw::Woice odd = dcWoice(1, 10);
    odd.data.push_back(7);
    EXPECT_EQ(readBytes(service, v5Head() + zmw::writeWoiceChunk(odd) + numUnit(2) + end()), znmlOk);
    EXPECT_EQ(service.woice(0).voices[0].pcm.body, 10);
    EXPECT_EQ(service.unitCount(), 2);
}

TEST_F(Reader, WoicesBeyondAHundredAreRefused) {
    zmw::Bytes woices;
    const zmw::Bytes one = zmw::writeWoiceChunk(dcWoice(1, 2));
    for (int i = 0; i < 100; ++i) woices = woices + one;
    EXPECT_EQ(readBytes(service, v5Head() + woices + end()), znmlOk);
    EXPECT_EQ(service.woiceCount(), 100);
    EXPECT_EQ(readBytes(service, v5Head() + woices + one + end()), znmlErrWoices);
}

TEST_F(Reader, EffectsTakeTheirSettings) {
    zmw::Writer dl;
    dl.u16(1), dl.u16(9), dl.f32(20), dl.f32(4);
    zmw::Writer od;
    od.u16(0), od.u16(12), od.f32(80), od.f32(3), od.u32(0);
    ASSERT_EQ(readBytes(service, v5Head() + chunk("effeDELA", dl.out) + chunk("effeOVER", od.out) + end()),
              znmlOk);
    // Groups 9 and 12 lie above the last group, 6, and such a group is not refused but becomes 0,
    // while the delay's unit is kept as written.
    EXPECT_EQ(service.delay(0).group, 0);
    EXPECT_EQ(service.delay(0).unit, 1);
    EXPECT_EQ(service.overDrive(0).group, 0);
    zmw::Bytes four;
    // Four delays and two overdrives fill their tables, so the fifth delay and the third overdrive
    // below must be refused.
    for (int i = 0; i < 4; ++i) four = four + chunk("effeDELA", dl.out);
    EXPECT_EQ(readBytes(service, v5Head() + four + end()), znmlOk);
    EXPECT_EQ(readBytes(service, v5Head() + four + chunk("effeDELA", dl.out) + end()), znmlErrValue);
    EXPECT_EQ(readBytes(service, v5Head() + chunk("effeOVER", od.out) + chunk("effeOVER", od.out) +
                                     chunk("effeOVER", od.out) + end()),
              znmlErrValue);
}

// ---- the event list ----

TEST_F(Reader, EventsOfOneClockAreLinkedByPriority) {
    // Note, key and woice chunks in that file order still play woice, key, note.
    ASSERT_EQ(readBytes(service, v4Head() + unitChunk() + unitEvents(0, 1, {{0, 480}}) +
                                     unitEvents(0, 2, {{0, 0x6100}}) + end()),
              znmlOk);
    const auto list = listed();
    // The unit chunk itself brings two events at clock 0, the woice and the group; the other two
    // are the note and the key written above.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(std::get<2>(list[0]), zmw::evWoice);
    EXPECT_EQ(std::get<2>(list[1]), zmw::evGroup);
    EXPECT_EQ(std::get<2>(list[2]), zmw::evKey);
    EXPECT_EQ(std::get<2>(list[3]), zmw::evNote);
}

TEST_F(Reader, ALaterEventOfTheSameUnitAndKindReplacesTheEarlier) {
    ASSERT_EQ(readBytes(service, v4Head() + unitChunk() + unitEvents(0, 4, {{100, 20}}) +
                                     unitEvents(0, 4, {{100, 90}}) + end()),
              znmlOk);
    const auto list = listed();
    // Two of the three come with the unit chunk, so the pair at clock 100 left a single event,
    // with the later value 90.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2], std::make_tuple(100, 0, 4, 90));
    EXPECT_EQ(service.events().count(), 3);
}

// Works on the list directly, without a file. The arguments of insert are clock, unit, kind and
// value, and the values 1 to 5 number the events in order of arrival, so the expected list shows
// where each one went.
TEST(Evelist, AClockThatGoesDownIsStillPlacedInOrder) {
    znmlEvelist ev;
    ASSERT_TRUE(ev.alloc(4));
    ASSERT_TRUE(ev.insert(0, 0, 1, 1));
    ASSERT_TRUE(ev.insert(1000, 0, 1, 2));
    ASSERT_TRUE(ev.insert(500, 0, 1, 3)); // below the event before it
    ASSERT_TRUE(ev.insert(1000, 0, 12, 4));
    ASSERT_TRUE(ev.insert(1000, 1, 1, 5)); // the store grows past its reservation
    ASSERT_TRUE(ev.settle());
    std::vector<int> values;
    int last = -1;
    for (int32_t i = ev.head(); i != znmlEvelist::none; i = ev.at(i).next) {
        EXPECT_GE(ev.at(i).clock, last);
        last = ev.at(i).clock;
        values.push_back(ev.at(i).value);
    }
    // At clock 1000 the event of kind 12 goes before those of kind 1 although it came later, and
    // of the two of kind 1, unit 0 stays ahead of unit 1.
    EXPECT_EQ(values, (std::vector<int>{1, 3, 4, 2, 5}));
}

TEST_F(Reader, AClockThatWrapsBackStaysInOrder) {
    // The distances add up to clocks 1000, 4000 and 2000: the third wraps around 32 bits and acts
    // as -2000, so its event must be linked between the other two.
    ASSERT_EQ(readBytes(service, v4Head() + unitChunk() +
                                     unitEvents(0, 4, {{1000, 1}, {3000, 2}, {0xFFFFF830u /* -2000 */, 3}}) +
                                     end()),
              znmlOk);
    const auto list = listed();
    int last = INT32_MIN;
    for (auto& e : list) {
        EXPECT_GE(std::get<0>(e), last);
        last = std::get<0>(e);
    }
    // The three events written here and the two from the unit chunk: putting one further back must
    // not lose any.
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(Reader, UncountedEventsFitTheStore) {
    // Unit chunks add two events each that the count pass never sees; version 1 reserves 10000.
    zmw::Tune t;
    for (int u = 0; u < 50; ++u) {
        t.units.push_back({"", 0});
        t.woices.push_back(dcWoice(1, 2));
    }
    // No two events share a clock, so none replaces another and the expected count is exact. 12000
    // is also more than version 1 reserves, so its store has to grow.
    for (int i = 0; i < 12000; ++i) t.events.push_back({i * 10, i % 50, zmw::evVelocity, 100});
    for (int version : {1, 4}) {
        ASSERT_EQ(readBytes(service, zmw::writeProject(t, version)), znmlOk) << version;
        // Each of the 50 units adds two events in both versions, and version 1 ends up with one
        // more for each unit.
        EXPECT_EQ(service.events().count(), 12000 + 100 + (version == 1 ? 50 : 0)) << version;
    }
}

// ---- old files ----

TEST_F(Reader, OldFilesAreFixedUp) {
    zmw::Woice a = dcWoice(1, 4);
    a.basicKey = 0x4600;
    zmw::Woice b = levelWoice({10});
    b.tuning = 2.0f; // a voice-file header tuning is the old tuning
    zmw::Tune t;
    t.units = {{"", 0}, {"", 0}};
    t.woices = {a, b};
    t.events = {{0, 0, zmw::evKey, 0x6000}};
    zmw::Bytes bytes = zmw::writeProject(t, 3);
    // Undo the writer's compensation: the stored key is 0x6000.
    ASSERT_EQ(readBytes(service, bytes), znmlOk);
    EXPECT_STREQ(service.woice(1).name, "voice_01");
    // Both start false so that a missing event fails the test; checks inside the loop alone would
    // pass when the event is not there at all.
    bool tuning = false, keyOfUnit1 = false;
    for (auto& [clock, unit, kind, value] : listed()) {
        if (kind == zmw::evKey && unit == 0) {
            EXPECT_EQ(value, 0x6000);
        }
        if (kind == zmw::evKey && unit == 1) keyOfUnit1 = value == 0x6000;
        // Event values are integers, and a tuning is kept as the bits of its float, so 2.0f is
        // compared as its 32-bit image.
        if (kind == zmw::evTuning && unit == 1) tuning = value == static_cast<int>(zmw::floatBits(2.0f));
    }
    EXPECT_TRUE(keyOfUnit1);
    EXPECT_TRUE(tuning);
    // A unit without a key event gets 0x6000, shifted by its woice's basic key.
    ASSERT_EQ(readBytes(service, head("ZMMOSAICS-060115") + unitChunk() + zmw::writeWoiceChunk(a) + end()),
              znmlOk);
    const auto fixed = listed();
    // The woice and group events of the unit chunk, and the key event that the reader added. The
    // basic key 0x4600 moved that key up by 0x100.
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed[2], std::make_tuple(0, 0, int(zmw::evKey), 0x6100));
    // An old file with fewer woices than units cannot be fixed.
    t.woices.pop_back();
    EXPECT_EQ(readBytes(service, zmw::writeProject(t, 3)), znmlErrOldKeys);
    // Version 1 reads without a count pass.
    t.woices.push_back(a);
    EXPECT_EQ(readBytes(service, zmw::writeProject(t, 1)), znmlOk);
    EXPECT_EQ(service.formatVersion(), 1);
}

TEST_F(Reader, EveryTruncationFailsAndLeavesNothing) {
    // The tune holds sampled, voice and noise woices, an envelope, two units, events, both effects
    // and a name, so that the cuts fall inside many kinds of data.
    zmw::Tune t = oneUnit(100, dcWoice(500, 20));
    t.woices.push_back(levelWoice({20, 30}));
    t.woices[1].voice.units[0].envelope = zmw::VoiceEnvelope{100, {{5, 128}, {5, 60}}, {3, 0}};
    zmw::Woice n;
    n.kind = zmw::WoiceKind::noise;
    n.noise.samples = 100;
    n.noise.units = {zmw::NoiseUnit{{{0, 100}}, 10, zmw::NoiseWave{4, false, 440, 100, 0}, {}, {}}};
    t.woices.push_back(n);
    t.units.push_back({"u1", 2});
    t.events.push_back({0, 0, zmw::evNote, 480});
    t.delays = {{0, 1, 30, 2}};
    t.overDrives = {{1, 80, 1.5f}};
    t.name = "song";
    for (int version : {1, 3, 4, 5}) {
        const zmw::Bytes bytes = zmw::writeProject(t, version);
        ASSERT_FALSE(bytes.empty());
        // The whole file has to load first: then a failure below is due to the cut alone, and the
        // first cut has a loaded project to clear away.
        ASSERT_EQ(readBytes(service, bytes), znmlOk) << version;
        // Tries each length from the empty file to one byte short of the whole. This cut is a
        // length and hides the helper of the same name.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            const zmw::Bytes part(bytes.begin(), bytes.begin() + cut);
            ASSERT_NE(readBytes(service, part), znmlOk) << version << " cut " << cut;
            ASSERT_FALSE(service.loaded());
            ASSERT_EQ(service.woiceCount(), 0);
            ASSERT_EQ(service.events().count(), 0);
        }
    }
}

// ---- one tune, three formats ----

TEST_F(Player, VersionsFiveFourAndOneRenderAlike) {
    zmw::Tune t;
    t.tempo = 140;
    t.repeatMeasure = 0;
    // The fourth unit plays the bass's woice, named at clock 0, and not its own.
    t.units = {{"lead", 0}, {"bass", 1}, {"hat", 2}, {"twin", 0}};
    t.woices = {levelWoice({40, 20}), rampWoice(3000), dcWoice(2000, 50, 1), dcWoice(9000, 4000)};
    // Old formats shift a unit's key by the basic key of its woice. An unusual one here shows
    // whether the bass and the twin, which both play this woice, keep their pitch in those
    // versions.
    t.woices[1].basicKey = 0x3900;
    t.delays = {{0, 0, 40, 4}};
    t.overDrives = {{1, 70, 2}};
    for (int beat = 0; beat < 16; ++beat) {
        t.events.push_back({beat * 480, 0, zmw::evNote, 240});
        t.events.push_back({beat * 480, 0, zmw::evKey, 0x6000 + (beat % 4) * 512});
        t.events.push_back({beat * 480 + 240, 2, zmw::evNote, 60});
        if (beat % 2 == 0) t.events.push_back({beat * 480, 1, zmw::evNote, 720});
        t.events.push_back({beat * 480, 1, zmw::evPanVolume, 32 + beat * 4});
    }
    t.events.push_back({0, 0, zmw::evVelocity, 120});
    t.events.push_back({0, 1, zmw::evVolume, 90});
    t.events.push_back({0, 2, zmw::evPanTime, 80});
    t.events.push_back({0, 3, zmw::evWoice, 1});
    for (int beat = 1; beat < 16; beat += 4) t.events.push_back({beat * 480, 3, zmw::evNote, 400});
    std::vector<std::vector<int16_t>> renders;
    znmlPrepare p;
    // Bit 0 is clear, so playback does not loop; otherwise the loop that renders until the service
    // stops would not end.
    p.flags = 0;
    // Version 5 comes first because renders[0] is the reference for the others.
    for (int version : {5, 4, 3, 2, 1}) {
        ASSERT_TRUE(load(t, version, &p)) << version;
        std::vector<int16_t> all;
        while (!service.isStopped()) {
            const auto f = render(4096);
            all.insert(all.end(), f.begin(), f.end());
        }
        renders.push_back(all);
    }
    // Sixteen beats at tempo 140 last about 6.9 seconds, so a much shorter result means that
    // playback stopped early.
    ASSERT_GT(renders[0].size(), 100000u);
    for (size_t i = 1; i < renders.size(); ++i) {
        ASSERT_EQ(renders[i].size(), renders[0].size()) << "render " << i;
        // Looks for the first sample that differs instead of comparing whole vectors, so that a
        // failure reports one position and not hundreds of thousands of values.
        size_t first = 0;
        while (first < renders[0].size() && renders[i][first] == renders[0][first]) ++first;
        EXPECT_EQ(first, renders[0].size()) << "render " << i << " differs at sample " << first;
    }
    // Five silent renders would also be equal, so the reference must contain sound.
    int nonzero = 0;
    for (int16_t v : renders[0]) nonzero += v != 0;
    EXPECT_GT(nonzero, 10000);
}

} // namespace
