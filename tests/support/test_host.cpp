#include "tests/support/test_host.h"

#include "engine/data/error.h"
#include "engine/data/log.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

znTestHost::znTestHost() {
    std::string tmpl = (fs::temp_directory_path() / "zn-test-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) folder_ = made;
    hostSetProgramFolder(folder_);
    hostSetClock(&clock);
    hostSetDebugOut(&debug_);
    hostSetMessageBox(&boxes);
    errorInit();
}

znTestHost::~znTestHost() {
    // A log left open would go on writing beside the real executable.
    logClose();
    hostSetMessageBox(nullptr);
    hostSetDebugOut(nullptr);
    hostSetClock(nullptr);
    hostSetProgramFolder("");
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

void znTestHost::writeFile(const std::string& relative, const std::string& bytes) const {
    const fs::path p = fs::path(folder_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string znTestHost::readFile(const std::string& relative) const {
    std::ifstream in(fs::path(folder_) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool znTestHost::fileExists(const std::string& relative) const {
    return fs::exists(fs::path(folder_) / relative);
}

znScopedEnv::znScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

znScopedEnv::~znScopedEnv() {
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

std::string testSourceDir() {
    const char* dir = std::getenv("ZN_SOURCE_DIR");
    return dir ? dir : ZN_SOURCE_DIR_BUILT; // a test program run by hand still finds its fixtures
}

bool displayRequired() {
    const char* v = std::getenv("ZN_REQUIRE_DISPLAY");
    return v && *v && std::strcmp(v, "0") != 0;
}
