// Reading a project: a count pass over the chunks, then the read pass, the old-file fix-ups and
// the measure fit.

#include "music/service.h"

#include "music/detail/project.h"

#include <cmath>
#include <cstdio>

namespace {
// Turns a byte stream into a loaded project: master timing, units, woices, effects, texts and an
// event list. The read entry point clears the service, then the stream is walked twice, because
// event storage is allocated from the first walk's count before the second one fills it, so the
// stream must be able to seek. Chunk handlers take their own fields and append to arrays and
// counters kept in the service, which lets later chunks refer by index to units and woices read
// before them. The version found in the magic selects the event path and the fix-ups. Any error
// code ends the read and clears the project again.
enum ChunkCode {
    chunkUnknown = 0,
    chunkAntiOper = 1,
    chunkProject = 2,
    chunkOldUnit = 3,
    chunkOldPcm = 4,
    chunkOldEvent = 5,
    chunkOldEnd = 6,
    chunkUnit = 7,
    chunkMasterEvents = 8,
    chunkUnitEvents = 9,
    chunkNumUnit = 10,
    chunkMasterV5 = 11,
    chunkEventV5 = 12,
    chunkPcm = 13,
    chunkVoice = 14,
    chunkNoise = 15,
    chunkOgg = 16,
    chunkDelay = 17,
    chunkOverDrive = 18,
    chunkName = 19,
    chunkComment = 20,
    chunkUnitName = 21,
    chunkWoiceName = 22,
    chunkEnd = 23,
};

// Indexed by ChunkCode, so both must keep the same order and length. Entry 0 stands for
// chunkUnknown and is not a tag that can be compared.
constexpr const char* chunkTags[] = {
    "",         "antiOPER", "PROJECT=", "UNIT====", "matePCM=", "EVENT===", "END=====", "znmlUNIT",
    "evenMAST", "evenUNIT", "num UNIT", "MasterV5", "Event V5", "matePCM ", "mateZMV ", "mateZMN ",
    "mateOGGV", "effeDELA", "effeOVER", "textNAME", "textCOMM", "assiUNIT", "assiWOIC", "znmeloND"};

// The tag is 8 raw bytes without a terminator, hence memcmp and not a string compare. The search
// starts at 1 because entry 0 is an empty string, shorter than the 8 bytes compared.
int chunkCode(const char tag[8]) {
    for (int i = 1; i <= chunkEnd; ++i)
        if (std::memcmp(tag, chunkTags[i], 8) == 0) return i;
    return chunkUnknown;
}

// The text is 16 characters, compared without its terminator. Two families of magic share one
// version scale, so the rest of the reader looks at the version alone.
struct Magic {
    const char* text;
    int version;
};
const Magic magics[] = {{"ZMMOSAICS-050227", 1}, {"ZMMOSAICS-050608", 2}, {"ZMMOSAICS-060115", 3},
                        {"ZMMOSAICS-060930", 4}, {"ZMMOSAICS-071119", 5}, {"ZMTUNE--20050608", 2},
                        {"ZMTUNE--20060115", 3}, {"ZMTUNE--20060930", 4}, {"ZMTUNE--20071119", 5}};

#pragma pack(push, 1)
// Read straight from the stream as 12 bytes, so the field order and the packing are the file
// layout. One header covers a run of events that all belong to one unit and have one kind.
struct UnitEventHeader {
    uint16_t unit, kind, dataKind, reserved;
    int32_t count;
};
struct MasterEventHeader {
    uint16_t dataKind, reserved;
    int32_t count;
};
// Packing matters here: with natural alignment a padding byte would follow beatNum and the size
// would be 16, not the 15 that the chunk must have.
struct MasterV5 {
    int16_t beatClock;
    int8_t beatNum;
    float tempo;
    int32_t repeatClock;
    int32_t lastClock;
};
// Layout of the version 1 project chunk. The name fills up to 16 bytes and has no terminator when
// it uses them all.
struct ProjectV1 {
    char name[16];
    float tempo;
    uint16_t beatClock, beatNum;
    uint8_t unused[12];
};
#pragma pack(pop)
static_assert(sizeof(MasterV5) == 15 && sizeof(ProjectV1) == 36);

// Both passes use this test, so a header that the count pass accepts is not refused later by the
// read pass.
bool validUnitEventHeader(const UnitEventHeader& h) {
    return h.kind <= 15 && h.dataKind == 2 && h.reserved == 0;
}

// Clocks add as 32-bit patterns, as stored.
int32_t addClock(int32_t clock, uint32_t delta) {
    // Unsigned addition wraps where signed overflow would be undefined. A large delta can thus
    // step back: clock 100 plus 0xFFFFFFFF gives 99.
    return static_cast<int32_t>(static_cast<uint32_t>(clock) + delta);
}
} // namespace

// Grows measureCount to cover the given clock and never shrinks it for a smaller one. With
// beatClock 480 and beatNum 4, clock 1921 rounds up to 5 beats and then to 2 measures, while 1920
// gives exactly 1. The repeat and last measures are checked afterwards, against the new count.
void znmlMaster::fitMeasures(int64_t clock) {
    // Both values are divisors below; without this return a zero would divide by zero.
    if (beatClock <= 0 || beatNum <= 0) return;
    // Rounds towards positive infinity for either sign of a, given a positive b. Integer division
    // truncates towards zero, which is already the upper side for negative numbers, so only the
    // other branch adds b - 1.
    auto ceilDiv = [](int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); };
    const int64_t measures = ceilDiv(ceilDiv(clock, beatClock), beatNum);
    if (measures >= measureCount) measureCount = znmlSat32(measures);
    // A repeat point at or past the end falls back to the first measure, so repeatMeasure stays
    // below a positive measureCount.
    if (repeatMeasure >= measureCount) repeatMeasure = 0;
    if (lastMeasure > measureCount) lastMeasure = measureCount;
}

// Leaves the stream at the first chunk tag and sets version_, which later steps depend on. It runs
// once in each pass. An unknown magic leaves version_ at 0 and returns znmlErrValue.
int znmlService::readVersion(void* stream) {
    char magic[16];
    if (!readBytes(stream, magic, 16)) return znmlErrRead;
    version_ = 0;
    for (const Magic& m : magics)
        if (std::memcmp(magic, m.text, 16) == 0) version_ = m.version;
    if (!version_) return znmlErrValue;
    // From version 3 on, four more bytes follow the magic. Their values are not used, but they
    // must be consumed or the next read would take them for part of a chunk tag.
    if (version_ >= 3) {
        uint16_t programVersion, reserved;
        if (!readValue(stream, programVersion) || !readValue(stream, reserved)) return znmlErrRead;
    }
    return znmlOk;
}

// Walks the chunks only to find how many event records to allocate; it creates no units, woices or
// events. Event chunks are parsed record by record because their numbers have variable length, and
// most others are skipped by their size field.
int znmlService::countEvents(void* stream, int64_t& count) {
    count = 0;
    int code = readVersion(stream);
    if (code != znmlOk) return code;
    // Version 1 files are not scanned at all: they get a fixed allowance. That is also why their
    // old chunk tags do not meet the refusal in the loop below.
    if (version_ == 1) {
        count = 10000;
        return znmlOk;
    }
    for (;;) {
        char tag[8];
        uint32_t size;
        if (!readBytes(stream, tag, 8)) return znmlErrRead;
        const int chunk = chunkCode(tag);
        // Relies on the enum order: codes 2 to 6 are the old chunks, accepted only in version 1
        // files, which have returned by now.
        if (chunk >= chunkProject && chunk <= chunkOldEnd) return znmlErrOldChunk;
        if (chunk == chunkUnknown) return znmlErrUnknownCount;
        if (chunk == chunkEnd) {
            // Versions 2 and 3 later go through the fix-ups, which can record key and tuning
            // events that are not in the file. This allowance makes room beyond the events
            // counted.
            if (version_ == 2 || version_ == 3) count += 200;
            return znmlOk;
        }
        if (!readValue(stream, size)) return znmlErrRead;
        switch (chunk) {
        case chunkMasterEvents: {
            MasterEventHeader h;
            if (!readValue(stream, h)) return znmlErrRead;
            if (h.dataKind != 3 || h.reserved != 0) {
                // The header has already been consumed, so only the rest of the chunk is skipped.
                // The subtraction is done in 64 bits because an unsigned one would wrap for a size
                // below 8. The read pass refuses such a header with znmlErrValue.
                if (!skip(stream, int64_t(size) - int64_t(sizeof h))) return znmlErrRead;
                break;
            }
            for (int32_t i = 0; i < h.count; ++i) {
                uint32_t kind, delta, value;
                if (!readVarInt(stream, kind) || !readVarInt(stream, delta) || !readVarInt(stream, value))
                    return znmlErrEvents;
                ++count;
            }
            break;
        }
        case chunkUnitEvents: {
            UnitEventHeader h;
            if (!readValue(stream, h)) return znmlErrRead;
            if (!validUnitEventHeader(h)) return znmlErrValue;
            // A negative count runs no iterations, so it adds nothing to the total.
            for (int32_t i = 0; i < h.count; ++i) {
                uint32_t delta, value;
                if (!readVarInt(stream, delta) || !readVarInt(stream, value)) return znmlErrEvents;
                ++count;
            }
            break;
        }
        case chunkMasterV5:
            if (size == 15) count += 5;
            if (!skip(stream, size)) return znmlErrRead;
            break;
        case chunkEventV5: {
            int32_t n;
            if (!readValue(stream, n)) return znmlErrRead;
            int64_t got = 0;
            bool whole = true;
            for (int32_t i = 0; i < n; ++i) {
                uint32_t delta, value;
                uint8_t unit, kind;
                if (!readVarInt(stream, delta) || !readValue(stream, unit) || !readValue(stream, kind) ||
                    !readVarInt(stream, value)) {
                    whole = false;
                    break;
                }
                ++got;
            }
            // Counting stops at the end of the stream; the read pass reports it.
            if (!whole) return znmlErrRead;
            count += got;
            break;
        }
        default:
            if (!skip(stream, size)) return znmlErrRead;
            break;
        }
    }
}

// Needs init() to have run. The previous project is gone as soon as reading starts, even if the
// new one fails. loaded_ is set only after every step has succeeded, and a failure clears whatever
// was partly built.
int znmlService::read(void* stream) {
    if (!initialised_) return znmlErrNotInit;
    stopped_ = true;
    clearProject();
    const int code = readProject(stream);
    if (code != znmlOk) {
        clearProject();
        return code;
    }
    loaded_ = true;
    return znmlOk;
}

int znmlService::readProject(void* stream) {
    int64_t count = 0;
    int code = countEvents(stream, count);
    if (code != znmlOk) return code;
    // The second pass starts from the magic again, so the stream must go back to its beginning. A
    // stream without a seek callback cannot be read.
    if (!io.seek || !io.seek(stream, 0, 0)) return znmlErrRead;
    if (!events_->alloc(count)) return znmlErrMemory;
    code = readVersion(stream);
    if (code != znmlOk) return code;
    events_->clearAll();
    code = readChunks(stream);
    if (code != znmlOk) return code;
    // Events of unit chunks and "evenUNIT" join the list here; version 5 plays in file order.
    if (!(version_ >= 5 ? events_->linkLinear() : events_->settle())) return znmlErrMemory;
    // The fix-ups pair each unit with the woice of the same number, so they must wait until all
    // chunks have been read. Naming comes last and replaces names that the file gave to woices.
    if (version_ <= 3) {
        if ((code = fixOldWoiceKeys()) != znmlOk) return code;
        if ((code = fixOldTuning()) != znmlOk) return code;
        nameOldWoices();
    }
    // lastMeasure was obtained by dividing a clock by the measure length, so this product does not
    // exceed that clock. The song is then fitted to the later of this point and the latest event.
    const int64_t last = int64_t(master_->lastMeasure) * master_->beatClock * master_->beatNum;
    const int64_t latest = events_->maxClock();
    master_->fitMeasures(latest > last ? latest : last);
    return znmlOk;
}

// Dispatches each chunk to its reader until an end tag appears; running out of data before that is
// an error. Readers run in file order, so chunks that refer to a unit or woice by index must come
// after the chunk that made it.
int znmlService::readChunks(void* stream) {
    for (;;) {
        char tag[8];
        if (!readBytes(stream, tag, 8)) return znmlErrRead;
        const int chunk = chunkCode(tag);
        int code = znmlOk;
        uint32_t size = 0;
        // End tags are handled before the size is read, so a file may stop right after the tag.
        if (chunk == chunkEnd || chunk == chunkOldEnd) return znmlOk;
        if (chunk == chunkUnknown) return znmlErrValue;
        if (chunk == chunkAntiOper) return znmlErrAntiOper;
        if (!readValue(stream, size)) return chunk == chunkOldUnit ? znmlErrOldUnit : znmlErrRead;
        switch (chunk) {
        case chunkProject:
            code = readProjectV1(stream);
            break;
        case chunkOldUnit:
            code = readUnit(stream, true);
            break;
        case chunkUnit:
            code = readUnit(stream, false);
            break;
        case chunkOldEvent:
            code = readUnitEvents(stream, true);
            break;
        case chunkUnitEvents:
            code = readUnitEvents(stream, false);
            break;
        case chunkMasterEvents:
            code = readMasterEvents(stream);
            break;
        case chunkMasterV5:
            code = readMasterV5(stream, size);
            break;
        case chunkEventV5:
            code = readEventV5(stream);
            break;
        case chunkNumUnit:
            code = readNumUnit(stream, size);
            break;
        case chunkOldPcm:
        case chunkPcm:
            code = readWoice(stream, znmlWoicePcm);
            break;
        case chunkVoice:
            code = readWoice(stream, znmlWoiceVoice);
            break;
        case chunkNoise:
            code = readWoice(stream, znmlWoiceNoise);
            break;
        case chunkOgg:
            code = readWoice(stream, znmlWoiceOgg);
            break;
        case chunkDelay:
            code = readDelay(stream);
            break;
        case chunkOverDrive:
            code = readOverDrive(stream);
            break;
        case chunkName:
            code = readText(stream, size, false);
            break;
        case chunkComment:
            code = readText(stream, size, true);
            break;
        case chunkUnitName:
            code = readAssign(stream, size, false);
            break;
        case chunkWoiceName:
            code = readAssign(stream, size, true);
            break;
        default:
            code = znmlErrValue;
            break;
        }
        // The size field of most chunks is not trusted: each reader reads its fields.
        if (code != znmlOk) return code;
    }
}

// Every master chunk variant ends here, so the checks on timing values stand in one place. Nothing
// is stored unless all of them pass.
int znmlService::setMaster(int32_t beatClock, int32_t beatNum, float tempo, int64_t repeatClock,
                           int64_t lastClock) {
    // Tempo, beat clock and beat num divide the timing: they must be positive numbers.
    if (beatClock <= 0 || beatNum <= 0 || !(tempo > 0) || !std::isfinite(tempo)) return znmlErrValue;
    const int64_t measure = int64_t(beatClock) * beatNum;
    master_->beatClock = beatClock;
    master_->beatNum = beatNum;
    master_->tempo = tempo;
    // Clocks become whole measures, rounded down: with 480 clocks and 4 beats a measure is 1920,
    // so repeat clock 3840 gives measure 2 and 3839 gives measure 1. Negative clocks, possible
    // after wrapping, become measure 0 below.
    const int64_t repeat = repeatClock / measure, last = lastClock / measure;
    master_->repeatMeasure = znmlSat32(repeat > 0 ? repeat : 0);
    master_->lastMeasure = znmlSat32(last > 0 ? last : 0);
    return znmlOk;
}

int znmlService::readMasterV5(void* stream, uint32_t size) {
    if (size != 15) return znmlErrValue;
    MasterV5 m;
    if (!readValue(stream, m)) return znmlErrRead;
    return setMaster(m.beatClock, m.beatNum, m.tempo, m.repeatClock, m.lastClock);
}

// Folds the master events into one set of timing values and hands them to setMaster(). The
// starting values, 480 clocks, 4 beats and tempo 120, remain for whatever the chunk leaves out. If
// a kind occurs twice, the later event wins.
int znmlService::readMasterEvents(void* stream) {
    MasterEventHeader h;
    if (!readValue(stream, h)) return znmlErrRead;
    if (h.dataKind != 3 || h.reserved != 0) return znmlErrValue;
    int32_t beatClock = 480, beatNum = 4;
    float tempo = 120.0f;
    int32_t clock = 0, repeatClock = 0, lastClock = 0;
    for (int32_t i = 0; i < h.count; ++i) {
        uint32_t kind, delta;
        int32_t value;
        if (!readVarInt(stream, kind) || !readVarInt(stream, delta) || !readVarInt(stream, value))
            return znmlErrEvents;
        clock = addClock(clock, delta);
        switch (kind) {
        case znmlEventBeatClock:
        case znmlEventTempo:
        case znmlEventBeatNum:
            // There is one beat clock, beat count and tempo for the whole project, so these events
            // are accepted only at clock 0.
            if (clock != 0) return znmlErrEvents;
            if (kind == znmlEventBeatClock) beatClock = value;
            if (kind == znmlEventBeatNum) beatNum = value;
            // The tempo travels as the bit pattern of a float inside an integer, so the bits are
            // copied; a numeric conversion would give a wrong tempo.
            if (kind == znmlEventTempo) std::memcpy(&tempo, &value, 4);
            break;
        case znmlEventRepeat:
        case znmlEventLast:
            // For repeat and last, the position is the event's clock and the value carries
            // nothing, so it must be 0.
            if (value != 0) return znmlErrEvents;
            (kind == znmlEventRepeat ? repeatClock : lastClock) = clock;
            break;
        default:
            return znmlErrValue;
        }
    }
    return setMaster(beatClock, beatNum, tempo, repeatClock, lastClock);
}

int znmlService::readProjectV1(void* stream) {
    ProjectV1 p;
    if (!readValue(stream, p)) return znmlErrRead;
    // This layout has no repeat or last position, so both are passed as 0. A zero beat clock or
    // beat count is refused by setMaster().
    const int code = setMaster(p.beatClock, p.beatNum, p.tempo, 0, 0);
    if (code != znmlOk) return code;
    size_t n = 0;
    while (n < 16 && p.name[n]) ++n;
    if (!text_->name.alloc(n + 1)) return znmlErrMemory;
    std::memcpy(text_->name.data(), p.name, n);
    text_->nameLength = static_cast<int32_t>(n);
    return znmlOk;
}

// Returns false both when the table is full and when memory runs out. Callers that need to tell
// the two apart check maxUnits first. On success the new unit is always the last one, at
// unitCount_ - 1.
bool znmlService::addUnit(znmlUnit*& out) {
    out = nullptr;
    if (unitCount_ >= maxUnits) return false;
    auto* u = new (std::nothrow) znmlUnit;
    if (!u) return false;
    u->io = io;
    units_[unitCount_++] = u;
    out = u;
    return true;
}

// Both layouts give a type and a group, but the old one starts with a 16-byte name and allows only
// type 1, while the newer one allows types 1 to 3 and gets its name from a separate chunk.
int znmlService::readUnit(void* stream, bool old) {
    uint16_t type, group;
    if (old) {
        char name[16];
        if (!readBytes(stream, name, 16) || !readValue(stream, type) || !readValue(stream, group))
            return znmlErrOldUnit;
        if (type != 1) return znmlErrOldUnit;
        if (unitCount_ >= maxUnits) return znmlErrValue;
        znmlUnit* u;
        if (!addUnit(u)) return znmlErrMemory;
        size_t n = 0;
        while (n < 16 && name[n]) ++n;
        std::memset(u->name, 0, sizeof u->name);
        std::memcpy(u->name, name, n);
    } else {
        if (!readValue(stream, type) || !readValue(stream, group)) return znmlErrRead;
        if (type < 1 || type > 3) return znmlErrValue;
        if (unitCount_ >= maxUnits) return znmlErrValue;
        znmlUnit* u;
        if (!addUnit(u)) return znmlErrMemory;
    }
    const uint8_t index = static_cast<uint8_t>(unitCount_ - 1);
    // The group and woice settings become events at clock 0. Groups above 6 are held at 6, so 9
    // becomes 6. Unit n starts with woice n, the same pairing that the old-file fix-ups use.
    if (!events_->insert(0, index, znmlEventGroup, group < 6 ? group : 6) ||
        !events_->insert(0, index, znmlEventWoice, index))
        return znmlErrMemory;
    return znmlOk;
}

// Makes a number of plain units at once, without the group and woice events that unit chunks add.
// The size must be 4, for the two 16-bit fields. Too many units gives znmlErrNewer, and a negative
// count gives znmlErrValue.
int znmlService::readNumUnit(void* stream, uint32_t size) {
    if (size != 4) return znmlErrValue;
    int16_t count, reserved;
    if (!readValue(stream, count) || !readValue(stream, reserved)) return znmlErrRead;
    if (count > maxUnits) return znmlErrNewer;
    if (count < 0 || reserved != 0) return znmlErrValue;
    // Units already made by unit chunks count too.
    if (unitCount_ + count > maxUnits) return znmlErrNewer;
    for (int i = 0; i < count; ++i) {
        znmlUnit* u;
        if (!addUnit(u)) return znmlErrMemory;
    }
    return znmlOk;
}

// Each delta is added to the running clock of this chunk, which starts again at 0 for every chunk.
// That is why the events are inserted and not appended: runs for different units and kinds overlap
// in time.
int znmlService::readUnitEvents(void* stream, bool old) {
    UnitEventHeader h;
    if (!readValue(stream, h)) return znmlErrRead;
    if (!validUnitEventHeader(h)) return znmlErrValue;
    int32_t clock = 0;
    for (int32_t i = 0; i < h.count; ++i) {
        uint32_t delta;
        int32_t value;
        if (!readVarInt(stream, delta) || !readVarInt(stream, value)) return znmlErrEvents;
        clock = addClock(clock, delta);
        // Kind 0 marks a free record: such an event has no meaning and is passed over.
        if (h.kind != 0 &&
            !events_->insert(clock, static_cast<uint8_t>(h.unit), static_cast<uint8_t>(h.kind), value))
            return znmlErrMemory;
        // In the old layout a delta counts from the end of a note or portamento, whose value is
        // its length. Two notes with delta 0 and value 480 land at clocks 0 and 480; in the newer
        // layout both would land at 0.
        if (old && (h.kind == znmlEventNoteOn || h.kind == znmlEventPortamento))
            clock = addClock(clock, static_cast<uint32_t>(value));
    }
    return znmlOk;
}

// One stream of events for all units, sharing one clock, so records can be appended in file order.
int znmlService::readEventV5(void* stream) {
    int32_t count;
    if (!readValue(stream, count)) return znmlErrRead;
    int32_t clock = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t delta;
        uint8_t unit, kind;
        int32_t value;
        if (!readVarInt(stream, delta) || !readValue(stream, unit) || !readValue(stream, kind) ||
            !readVarInt(stream, value))
            return znmlErrEvents;
        // The clock moves even for a kind 0 record that is then dropped. With deltas 100 and 50,
        // the second event lands at 150 whether or not the first was kept.
        clock = addClock(clock, delta);
        if (kind != 0 && !events_->append(clock, unit, kind, value)) return znmlErrMemory;
    }
    return znmlOk;
}

// The woice enters the table only after its data has been read whole. Until then this method owns
// it and must delete it on failure, so woiceCount_ never includes a half-read one.
int znmlService::readWoice(void* stream, int kind) {
    if (woiceCount_ >= maxWoices) return znmlErrWoices;
    auto* w = new (std::nothrow) znmlWoice(io);
    if (!w) return znmlErrMemory;
    int code;
    switch (kind) {
    case znmlWoicePcm:
        code = w->readPcm(stream);
        break;
    case znmlWoiceVoice:
        code = w->readVoice(stream);
        break;
    case znmlWoiceNoise:
        code = w->readNoise(stream);
        break;
    default:
        code = w->readOgg(stream);
        break;
    }
    if (code != znmlOk) {
        delete w;
        return code;
    }
    woices_[woiceCount_++] = w;
    return znmlOk;
}

// Only the unit code and the table limit can refuse a delay. A group above 6 is moved to 0, unlike
// the group of a unit, which is held at 6.
int znmlService::readDelay(void* stream) {
    uint16_t unit, group;
    float rate, frequency;
    if (!readValue(stream, unit) || !readValue(stream, group) || !readValue(stream, rate) ||
        !readValue(stream, frequency))
        return znmlErrRead;
    if (unit > 2) return znmlErrValue;
    if (delayCount_ >= maxDelays) return znmlErrValue;
    auto* d = new (std::nothrow) znmlDelay;
    if (!d) return znmlErrMemory;
    d->io = io;
    d->unit = unit;
    d->group = group > 6 ? 0 : group;
    d->rate = rate;
    d->frequency = frequency;
    delays_[delayCount_++] = d;
    return znmlOk;
}

int znmlService::readOverDrive(void* stream) {
    uint16_t reserved, group;
    float cut, amplification;
    uint32_t reserved2;
    if (!readValue(stream, reserved) || !readValue(stream, group) || !readValue(stream, cut) ||
        !readValue(stream, amplification) || !readValue(stream, reserved2))
        return znmlErrRead;
    if (reserved != 0 || reserved2 != 0) return znmlErrValue;
    // The ranges are written as negated positive tests so that NaN is refused too: it fails every
    // comparison, and cut < 50.0f would let it pass.
    if (!(cut >= 50.0f && cut <= 99.9f) || !(amplification >= 0.1f && amplification <= 8.0f))
        return znmlErrValue;
    if (overDriveCount_ >= maxOverDrives) return znmlErrValue;
    // The group indexes the group sums: one outside them is group 0, as for delays.
    overDrives_[overDriveCount_]->group = group > 6 ? 0 : group;
    overDrives_[overDriveCount_]->cut = cut;
    overDrives_[overDriveCount_]->amplification = amplification;
    overDrives_[overDriveCount_]->on = true;
    ++overDriveCount_;
    return znmlOk;
}

int znmlService::readText(void* stream, uint32_t size, bool comment) {
    // The chunk size is the text length.
    const int32_t length = static_cast<int32_t>(size);
    // A size of 2^31 or more turns negative in the conversion and is refused here.
    if (length < 0) return znmlErrValue;
    const int64_t left = bytesLeft(stream);
    // Compares with the rest of the stream before allocating, so a short file with a huge length
    // does not cause a huge allocation. A negative result from bytesLeft() turns this check off.
    if (left >= 0 && length > left) return znmlErrRead;
    znmlBuffer<char>& buffer = comment ? text_->comment : text_->name;
    if (!buffer.alloc(static_cast<size_t>(length) + 1)) return znmlErrMemory;
    if (!readBytes(stream, buffer.data(), length)) {
        buffer.release();
        return znmlErrRead;
    }
    (comment ? text_->commentLength : text_->nameLength) = length;
    return znmlOk;
}

// The size is 20: two 16-bit fields and a 16-byte name. The index must be below the current count,
// so a name chunk placed before its unit or woice is an error.
int znmlService::readAssign(void* stream, uint32_t size, bool woice) {
    if (size != 20) return znmlErrValue;
    uint16_t index, reserved;
    char name[16];
    if (!readValue(stream, index) || !readValue(stream, reserved) || !readBytes(stream, name, 16))
        return znmlErrRead;
    if (reserved != 0) return znmlErrValue;
    if (woice) {
        if (index >= woiceCount_) return znmlErrValue;
        woices_[index]->setName(name, 16);
    } else {
        if (index >= unitCount_) return znmlErrValue;
        size_t n = 0;
        while (n < 16 && name[n]) ++n;
        // Clearing the whole field first removes the tail of a longer earlier name.
        std::memset(units_[index]->name, 0, sizeof units_[index]->name);
        std::memcpy(units_[index]->name, name, n);
    }
    return znmlOk;
}

// Moves each unit's pitch by the basic key of its woice, relative to 0x4500: a basic key of 0x4800
// gives a shift of 0x300, and 0x4500 gives none. It needs a woice for every unit, since unit n
// uses woice n.
int znmlService::fixOldWoiceKeys() {
    if (woiceCount_ < unitCount_) return znmlErrOldKeys;
    for (int n = 0; n < unitCount_; ++n) {
        const uint8_t unit = static_cast<uint8_t>(n);
        // A unit without any key event first gets one with 0x6000, and this must happen before the
        // shift is applied.
        if (!events_->hasEvent(unit, znmlEventKey) && !events_->record(unit, znmlEventKey, 0x6000))
            return znmlErrOldKeys;
        events_->shiftValue(unit, znmlSat32(int64_t(woices_[n]->basicKey) - 0x4500));
    }
    return znmlOk;
}

// Turns the tuning stored in an old woice into a tuning event for the unit of the same number. The
// event value holds the bits of the float, not a rounded number, and a tuning of 0 adds no event.
int znmlService::fixOldTuning() {
    if (woiceCount_ < unitCount_) return znmlErrOldTuning;
    for (int n = 0; n < unitCount_; ++n) {
        const float tuning = woices_[n]->oldTuning;
        if (tuning == 0) continue;
        int32_t bits;
        std::memcpy(&bits, &tuning, 4);
        if (!events_->record(static_cast<uint8_t>(n), znmlEventTuning, bits)) return znmlErrOldTuning;
    }
    return znmlOk;
}

// Gives every woice a name made from its index, padded to two digits: index 7 becomes voice_07.
// snprintf keeps the result within the 17 bytes.
void znmlService::nameOldWoices() {
    for (int n = 0; n < woiceCount_; ++n) {
        char name[17];
        std::snprintf(name, sizeof name, "voice_%02d", n);
        woices_[n]->setName(name, std::strlen(name));
    }
}
