#pragma once
// A folder in the writable root (the executable's folder, or the player's data folder of an
// installed game: hostWritableFolder) in which files are found by group, name and extension:
// base/group/name.ext. Paths are UTF-8 joined with '/'.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class znStream;

// What the game writes for the player is theirs alone: each folder it makes in the writable root is
// made 0700, each file it writes there 0600 (less the umask). Folders and files made before keep
// the modes they have.
constexpr unsigned playerFolderMode = 0700;
constexpr unsigned playerFileMode = 0600;

// True for one plain path component of [A-Za-z0-9._-] that is not "." or "..".
bool isPlainPathComponent(const char* text);

class znFolder {
public:
    bool setBase(const char* name); // null: the writable root itself
    const std::string& base() const { return base_; }

    bool buildPath(std::string& out, const char* group, const char* name, const char* extension) const;
    bool openFile(FILE*& out, const char* group, const char* name, const char* extension) const;
    bool openRead(znStream*& out, const char* group, const char* name, const char* extension) const;
    bool exists(bool& found, const char* group, const char* name, const char* extension) const;
    bool createWrite(znStream*& out, const char* group, const char* name, const char* extension) const;

    // Replaces the file as one step (replaceFileAtPath).
    bool replaceFile(const char* group, const char* name, const char* extension, const void* data,
                     size_t size) const;
    bool removeFile(const char* group, const char* name, const char* extension) const;

private:
    int32_t kind_ = 1;
    std::string base_;
};

bool makeProgramSubfolder(std::string& out, const char* name);

// Replaces the file at a path the caller built and checked as one step: a temporary file beside it
// (".<file name>.tmp<pid>-<n>") is written, synced and renamed over the old one. On any failure the
// old file is left as it was and the temporary file removed; errno tells the cause. The new file
// is the player's (playerFileMode), whatever the mode of the old one.
bool replaceFileAtPath(const std::string& path, const void* data, size_t size);
// True when `fileName` is a temporary name of a replace; `target` is the file it was to replace.
// A replace killed before its rename leaves such a file behind.
bool replaceTempTarget(const char* fileName, std::string& target);

// Reading a file whole. Missing is only "no such file"; a folder or other non-regular file in its
// place, an I/O error or a short read is a failure, never an empty file.
enum class znFileRead { done, missing, tooLarge, failed };
struct znWholeFile {
    znFileRead outcome = znFileRead::failed;
    int error = 0;        // errno of a failure
    int64_t fileSize = 0; // as found, also when too large; the bytes read when done
};
znWholeFile readWholeFile(const std::string& path, void* buffer, size_t capacity);
znWholeFile readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& out);

using znWalkCallback = bool (*)(void* context, const char* fullPath);
bool walkDirectory(const char* folder, const char* extension, bool recursive, znWalkCallback callback,
                   void* context);
