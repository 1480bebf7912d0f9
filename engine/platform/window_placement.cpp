/*
 * Works out where a window goes and keeps the main window's place in a small file of the profile.
 * On restoring, the record is read first: if that succeeds its corner is pulled into the work
 * area, otherwise the window is centred. Nothing here touches a real window; callers pass
 * rectangles in and get a plan back. Sums run in 64 bits and are narrowed only at the end, so
 * extreme coordinates from a file cannot overflow.
 */
#include "engine/platform/window_placement.h"

#include "engine/data/folder.h"
#include "engine/data/little_endian.h"
#include "engine/data/stream.h"

#include <algorithm>

namespace {

constexpr const char* group = "frame";
constexpr const char* fileName = "main.rect";
// Five int32 values of 4 bytes each; the offsets 0 to 16 in the read and write functions must stay
// in step with it.
constexpr int recordSize = 20;

int32_t clampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

znPoint centerWindowPosition(const znRect& window, const znRect& reference, const znRect& workArea) {
    const int64_t w = int64_t(window.right) - window.left;
    const int64_t h = int64_t(window.bottom) - window.top;
    // Division truncates toward zero: a 200 wide window on a reference from 500 to 601 gives 500 +
    // (101 - 200) / 2 = 451.
    int64_t x = reference.left + ((int64_t(reference.right) - reference.left) - w) / 2;
    int64_t y = reference.top + ((int64_t(reference.bottom) - reference.top) - h) / 2;
    x = std::max<int64_t>(x, workArea.left);
    y = std::max<int64_t>(y, workArea.top);
    // The right and bottom limits come after the left and top ones, so a window larger than the
    // work area is pushed out to the left or top, and the last line brings it back to 0.
    if (x + w > workArea.right) x = workArea.right - w;
    if (y + h > workArea.bottom) y = workArea.bottom - h;
    return {clampToInt32(std::max<int64_t>(x, 0)), clampToInt32(std::max<int64_t>(y, 0))};
}

znWindowPlan centerWindow(const znWindowFacts& facts) {
    znWindowPlan plan;
    plan.position =
        centerWindowPosition(facts.window, facts.hasParent ? facts.parent : facts.workArea, facts.workArea);
    return plan;
}

znPoint restoreWindowPosition(const znRect& stored, int32_t clientWidth, int32_t clientHeight,
                              const znRect& workArea) {
    // The left limit is applied last and so wins: a client 2000 wide on 0 to 1920 gives min(-80,
    // 300) = -80, then 0. Negative work areas are kept, unlike in centring.
    const int64_t x = std::max<int64_t>(std::min<int64_t>(int64_t(workArea.right) - clientWidth, stored.left),
                                        workArea.left);
    const int64_t y = std::max<int64_t>(
        std::min<int64_t>(int64_t(workArea.bottom) - clientHeight, stored.top), workArea.top);
    return {clampToInt32(x), clampToInt32(y)};
}

bool readWindowPlacement(const znFolder& profile, znWindowPlacement& out) {
    znStream* stream = nullptr;
    if (!profile.openRead(stream, group, fileName, nullptr)) return false;
    uint8_t bytes[recordSize] = {};
    const bool ok = stream->read(bytes, 1, recordSize);
    // Released before the result is looked at, so a short read does not leak the stream. The
    // output is filled only after a full read.
    deleteStream(stream);
    if (!ok) return false;
    out.rect = {leGetI32(bytes), leGetI32(bytes + 4), leGetI32(bytes + 8), leGetI32(bytes + 12)};
    out.showState = leGetI32(bytes + 16);
    return true;
}

bool writeWindowPlacement(const znFolder& profile, const znWindowPlacement& placement) {
    uint8_t bytes[recordSize] = {};
    lePutI32(bytes, placement.rect.left);
    lePutI32(bytes + 4, placement.rect.top);
    lePutI32(bytes + 8, placement.rect.right);
    lePutI32(bytes + 12, placement.rect.bottom);
    lePutI32(bytes + 16, placement.showState);
    return profile.replaceFile(group, fileName, nullptr, bytes, recordSize);
}

bool restoreMainWindowPlacement(const znFolder& profile, const znWindowFacts& facts, znWindowPlan& plan) {
    znWindowPlacement stored;
    if (!readWindowPlacement(profile, stored)) {
        // Replaces the whole plan, so flags the caller left in it do not survive.
        plan = centerWindow(facts);
        return true;
    }
    // Only the stored corner is used; the size comes from the facts.
    plan.position = restoreWindowPosition(stored.rect, facts.clientWidth, facts.clientHeight, facts.workArea);
    plan.maximised = stored.showState == znShowMaximised;
    plan.restored = true;
    return true;
}

bool saveMainWindowPlacement(const znFolder& profile, const znRect& normalRect, int32_t showState) {
    return writeWindowPlacement(profile, {normalRect, showState});
}
