/*
 * Carries room play's calls to the event reader it was handed and answers in place of a missing
 * one: requests fail, the state reads idle and the scripted input is null. The pointer is tested
 * on each call, so it may be set or cleared between calls. Only update does more than pass a call
 * on, since it also takes the exit request.
 */
#include "field/play/events/event_seam.h"

#include "game/script/event_reader.h"
#include "game/script/game_script.h"

bool vqFieldEventsOfReader::startSection(const char* name, int32_t priority, vqFieldUnit* unit) {
    return reader && reader->startSection(name, priority, unit);
}

void vqFieldEventsOfReader::stopEvent() {
    if (reader) reader->stopEvent();
}

bool vqFieldEventsOfReader::switchFile(const char* name) {
    return reader && reader->switchFile(name);
}

int32_t vqFieldEventsOfReader::runnerState() {
    return reader ? reader->state() : eventIdle;
}

int32_t vqFieldEventsOfReader::runningPriority() {
    return reader ? reader->runningPriority() : 0;
}

const vqInput* vqFieldEventsOfReader::scriptedInput() {
    return reader ? &reader->scriptedInput() : nullptr;
}

void vqFieldEventsOfReader::forgetUnit(const vqFieldUnit* unit) {
    if (reader) reader->forgetUnit(unit);
}

bool vqFieldEventsOfReader::update(vqInput& input, vqSysRequest& request, vqEventExit& exit) {
    if (!reader) return false;
    const vqEventExit* left = reader->update(input, &request);
    // Here exit keeps what the caller had in it, so it means something only after a true return.
    if (!left || left->code == vqEventExit::none) return false;
    exit = *left;
    reader->exitBlock().code = vqEventExit::none;
    return true;
}

void vqFieldEventsOfReader::clearSkip() {
    if (reader) reader->clearSkip();
}

void vqFieldEventsOfReader::setTalkOrigin(float x, float y) {
    if (reader) reader->setTalkOrigin(x, y);
}

void vqFieldEventsOfReader::drawWindows(vqDraw& context, const znRectF& view) {
    if (reader) drawEventWindows(*reader, context, view);
}
