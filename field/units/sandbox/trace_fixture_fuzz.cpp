// The fixture reader and runner from bytes: any text gives a verdict (a bad line or mismatches),
// never a crash; runs are kept to 300 updates.
#include "engine/data/error.h"
#include "field/units/sandbox/trace_fixture.h"
#include "field/units/type_registry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = errorInit();
    if (!ready || size > 8192) return 0;
    errorClear();
    std::vector<vqTraceMismatch> mismatches;
    runTraceFixture(std::string(reinterpret_cast<const char*>(data), size), mismatches, 300);
    return 0;
}
