// Reads a music project, builds its tones, prepares and renders a few thousand frames.

#include "engine/data/stream.h"
#include "music/service.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static znmlService* service = [] {
        auto* s = new znmlService;
        s->init();
        return s;
    }();
    if (size == 0 || size > (1 << 20)) return 0;
    znStream stream;
    if (!stream.openMemory(data, static_cast<int32_t>(size))) return 0;
    // The last byte picks the output format, so that mono and other rates are reached too.
    const uint8_t pick = data[size - 1];
    const int32_t rates[] = {44100, 22050, 48000, 8000};
    service->setOutputFormat((pick & 1) ? 1 : 2, rates[(pick >> 1) & 3]);
    if (service->read(&stream) != znmlOk) return 0;
    if (service->buildTones() != znmlOk) return 0;
    znmlPrepare p;
    p.flags = 1;
    p.fadeInSeconds = (pick & 0x10) ? 0.01f : 0.0f;
    p.startFraction = (pick & 0x20) ? 0.5f : 0.0f;
    if (!service->prepare(&p)) return 0;
    std::vector<int16_t> buffer(1024 * 2);
    for (int i = 0; i < 4; ++i) {
        if (i == 2 && (pick & 0x40)) service->fadeOut(0.02f);
        if (!service->render(buffer.data(), static_cast<int32_t>(1024 * service->frameBytes()))) break;
    }
    return 0;
}
