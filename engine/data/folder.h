#pragma once
// A folder beside the executable in which files are found by group, name and extension:
// base/group/name.ext. Paths are UTF-8 joined with '/'.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class znStream;

// True for one plain path component of [A-Za-z0-9._-] that is not "." or "..".
bool isPlainPathComponent(const char* text);

class znFolder {
public:
    bool setBase(const char* name); // null: the program folder itself
    const std::string& base() const { return base_; }

    bool buildPath(std::string& out, const char* group, const char* name, const char* extension) const;
    bool openFile(FILE*& out, const char* group, const char* name, const char* extension) const;
    bool openRead(znStream*& out, const char* group, const char* name, const char* extension) const;
    bool exists(bool& found, const char* group, const char* name, const char* extension) const;
    bool createWrite(znStream*& out, const char* group, const char* name, const char* extension) const;

    // Replaces the file as one step: a temporary file in the same folder is written, flushed,
    // synced and renamed over the old one. On any failure the old file is left as it was.
    bool replaceFile(const char* group, const char* name, const char* extension, const void* data,
                     size_t size) const;
    bool removeFile(const char* group, const char* name, const char* extension) const;

private:
    int32_t kind_ = 1;
    std::string base_;
};

bool makeProgramSubfolder(std::string& out, const char* name);

using znWalkCallback = bool (*)(void* context, const char* fullPath);
bool walkDirectory(const char* folder, const char* extension, bool recursive, znWalkCallback callback,
                   void* context);
