/*
 * Builds file paths below a base folder and opens, replaces, reads, removes and lists files there.
 * setBase fixes the base. Every znFolder file operation then goes through buildPath, which refuses
 * names that are not plain components and paths that are too long, before the disk is touched.
 * Replacing a file goes through a temporary file and a rename, and replaceTempTarget can recognise
 * such a temporary by its name. Whole-file reads and the directory walk take complete paths and do
 * not use the base.
 */
#include "engine/data/folder.h"

#include "engine/data/error.h"
#include "engine/data/stream.h"
#include "engine/platform/host.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Null and the empty string both count as an omitted part of a path.
bool given(const char* text) {
    return text && *text;
}

// Names that come from data are joined into paths: each must stay one component.
bool checkComponent(const char* text) {
    if (isPlainPathComponent(text)) return true;
    // The message is limited to 64 characters of the name, and null is swapped for "" because
    // printing null with %s is undefined.
    errorSet("path-name:%.64s", text ? text : "");
    return false;
}

// A path that would not fit is refused rather than cut, as a cut path names another file.
bool checkLength(const std::string& path) {
    // PATH_MAX counts the terminating zero, so with a value of 4096 the longest path accepted has
    // 4095 characters.
    if (path.size() < PATH_MAX) return true;
    errorSet("path-len");
    return false;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool isFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeFolder(const std::string& path) {
    if (isFolder(path)) return true;
    // EEXIST is no failure yet: another thread or process may have made the folder since the check
    // above. It may also be a plain file of that name, so the last check decides. Missing parent
    // folders are not made.
    if (mkdir(path.c_str(), playerFolderMode) != 0 && errno != EEXIST) return false;
    return isFolder(path);
}

// A write may take fewer bytes than offered: if 4 of 10 are taken, the loop goes on with the other
// 6. An interrupted call is repeated. On failure errno holds the reason, which replaceFileAtPath
// passes on. Size 0 succeeds without any write.
bool writeAll(zniHostFileSteps& steps, int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = steps.write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO; // no progress: looping would never end
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Shared by all threads, so two replacements of the same file get different temporary names. The
// process id in the name separates processes.
std::atomic<unsigned> tempCounter{0};

} // namespace

// Works from a list of permitted characters, so a slash, a space or any non-ASCII byte is refused
// without being named. "." and ".." consist of permitted characters and need their own test, as
// they would lead to the folder itself or out of it.
bool isPlainPathComponent(const char* text) {
    if (!text || !*text) return false;
    if (std::strcmp(text, ".") == 0 || std::strcmp(text, "..") == 0) return false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A null name means the writable folder itself, while an empty one is refused as a component.
// `out` is cleared only when the folder cannot be made; the earlier refusals leave it as it was.
bool makeProgramSubfolder(std::string& out, const char* name) {
    std::string path = hostWritableFolder();
    if (path.empty()) return false;
    if (name) {
        if (!checkComponent(name)) return false;
        path += '/';
        path += name;
    }
    if (!checkLength(path)) return false;
    if (!makeFolder(path)) {
        out.clear();
        return false;
    }
    out = path;
    return true;
}

bool znFolder::setBase(const char* name) {
    // Built in a local first, so a failed call keeps the previous base.
    std::string path;
    if (!makeProgramSubfolder(path, name)) return false;
    base_ = path;
    return true;
}

// With base "/save", the parts "slot1", "prof" and "dat" give "/save/slot1/prof.dat"; without the
// name the result is "/save/slot1". `out` is set only once the whole path has passed.
bool znFolder::buildPath(std::string& out, const char* group, const char* name, const char* extension) const {
    std::string path = base_;
    if (given(group)) {
        if (!checkComponent(group)) return false;
        path += '/';
        path += group;
    }
    if (given(name)) {
        if (!checkComponent(name)) return false;
        path += '/';
        path += name;
        // An extension without a name is dropped.
        if (given(extension)) {
            if (!checkComponent(extension)) return false;
            path += '.';
            path += extension;
        }
    }
    if (!checkLength(path)) return false;
    out = path;
    return true;
}

// On success the caller owns the open file; on failure `out` is untouched.
bool znFolder::openFile(FILE*& out, const char* group, const char* name, const char* extension) const {
    std::string path;
    if (!buildPath(path, group, name, extension)) return false;
    // fopen succeeds on a folder here, and would block on a pipe: only regular files are opened.
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // The path may have come to name something else between stat and fopen, so the file actually
    // opened is checked again.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    out = f;
    return true;
}

bool znFolder::openRead(znStream*& out, const char* group, const char* name, const char* extension) const {
    FILE* f = nullptr;
    if (!openFile(f, group, name, extension)) return false;
    znStream* s = new znStream;
    if (!s->attachRead(f)) {
        deleteStream(s);
        // This relies on a failed attachRead leaving the file with this method, which then closes
        // it. After success the stream has it.
        std::fclose(f);
        return false;
    }
    out = s;
    return true;
}

// The answer is in `found`, and the return value is true in every case. A refused name, a folder
// or a file that cannot be opened all count as not found.
bool znFolder::exists(bool& found, const char* group, const char* name, const char* extension) const {
    FILE* f = nullptr;
    found = openFile(f, group, name, extension);
    if (found) std::fclose(f);
    return true;
}

namespace {

// With a name, the group is a sub-folder that is made when missing (one level only).
bool makeGroupFolder(const std::string& base, const char* group, const char* name) {
    if (!given(name) || !given(group)) return true;
    if (!isPlainPathComponent(group)) return false;
    return makeFolder(base + "/" + group);
}

} // namespace

bool znFolder::createWrite(znStream*& out, const char* group, const char* name, const char* extension) const {
    std::string path;
    // The path is checked before the group folder is made, so a refused name leaves no new folder
    // behind.
    if (!buildPath(path, group, name, extension)) return false;
    if (!makeGroupFolder(base_, group, name)) return false;
    znStream* s = new znStream;
    if (!s->openWrite(path.c_str(), playerFileMode)) {
        deleteStream(s);
        return false;
    }
    out = s;
    return true;
}

bool znFolder::replaceFile(const char* group, const char* name, const char* extension, const void* data,
                           size_t size) const {
    // Null data is fine with size 0, which produces an empty file.
    if (size > 0 && !data) return false;
    std::string path;
    if (!buildPath(path, group, name, extension)) return false;
    if (!makeGroupFolder(base_, group, name)) return false;
    return replaceFileAtPath(path, data, size);
}

namespace {

const char tempMark[] = ".tmp";

// An empty range is no number, so a name lacking its process id or counter does not pass as a
// temporary file.
bool allDigits(const char* begin, const char* end) {
    if (begin == end) return false;
    for (const char* p = begin; p < end; ++p)
        if (*p < '0' || *p > '9') return false;
    return true;
}

} // namespace

// The new content is written, synced and closed under a temporary name, and only then renamed over
// the target. A failure before the rename leaves the old file whole. Syncing must come first, or a
// crash could leave the new name on incomplete data. When it returns false, errno tells why.
bool replaceFileAtPath(const std::string& path, const void* data, size_t size) {
    if (size > 0 && !data) {
        errno = EINVAL;
        return false;
    }
    if (isFolder(path)) {
        errno = EISDIR;
        return false;
    }
    const size_t slash = path.rfind('/');
    // "save/prof.dat" splits into "save" and "prof.dat". "/prof.dat" keeps the slash as its
    // folder, as an empty folder would be no path, and a bare "prof.dat" uses the current folder.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.empty()) {
        errno = EINVAL;
        return false;
    }

    // The temporary file lies in the same folder, so the rename below is one step on one disk.
    // Its leading dot keeps it apart from every name a caller may give.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder + "/." + file + tempMark + std::to_string(getpid()) + "-" +
               std::to_string(tempCounter.fetch_add(1));
        if (!checkLength(temp)) {
            errno = ENAMETOOLONG;
            return false;
        }
        // O_EXCL makes open fail rather than reuse an existing file. Such a clash moves on to the
        // next counter value, up to 16 times; any other error ends the attempt at once.
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, playerFileMode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    zniHostFileSteps& steps = hostFileSteps();
    bool ok = writeAll(steps, fd, data, size) && steps.sync(fd) == 0;
    // The first error is saved here because the close and unlink below may overwrite errno.
    int cause = ok ? 0 : errno;
    // close runs even after a failed write so the descriptor is not leaked, and its own error
    // counts too, since some file systems report a lost write only then.
    if (close(fd) != 0 && ok) {
        ok = false;
        cause = errno;
    }
    if (ok && steps.rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        cause = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = cause;
        return false;
    }
    // Make the rename itself durable; the new file is in place whatever this gives.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Undoes the naming in replaceFileAtPath: ".prof.dat.tmp123-4" gives "prof.dat". `target` is set
// only when the whole pattern matches.
bool replaceTempTarget(const char* fileName, std::string& target) {
    if (!fileName || fileName[0] != '.') return false;
    const char* name = fileName + 1;
    // ".<file>.tmp<pid>-<n>": the last mark wins, as the file name may hold one itself.
    const char* mark = nullptr;
    // For ".a.tmp1-2.tmp3-4" the search ends on the second mark, and the target is "a.tmp1-2".
    for (const char* p = std::strstr(name, tempMark); p; p = std::strstr(p + 1, tempMark)) mark = p;
    if (!mark || mark == name) return false;
    const char* pid = mark + sizeof tempMark - 1;
    const char* dash = std::strchr(pid, '-');
    if (!dash || !allDigits(pid, dash) || !allDigits(dash + 1, dash + 1 + std::strlen(dash + 1)))
        return false;
    target.assign(name, static_cast<size_t>(mark - name));
    return true;
}

namespace {

// Opens and checks the file, then hands its size to `place`, which gives where the bytes go (null:
// no room). Reads exactly that many bytes, and fails when the file turns out longer or shorter.
template <typename Place> znWholeFile readWhole(const std::string& path, size_t limit, Place place) {
    znWholeFile out;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        out.error = errno;
        out.outcome = errno == ENOENT ? znFileRead::missing : znFileRead::failed;
        return out;
    }
    // Never opened unless regular: opening a pipe would block, a folder reads as nothing.
    if (!S_ISREG(st.st_mode)) {
        out.error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return out;
    }
    // O_NONBLOCK covers a path that turned into a pipe after the stat: the open returns at once
    // and the fstat below refuses it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.error = errno;
        out.outcome = errno == ENOENT ? znFileRead::missing : znFileRead::failed;
        return out;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        out.error = errno ? errno : EINVAL;
        close(fd);
        return out;
    }
    out.fileSize = static_cast<int64_t>(st.st_size);
    // A file of exactly `limit` bytes passes. The sign is tested first, as the cast would turn a
    // negative size into a huge one. `fileSize` is already set, so the caller learns how large the
    // refused file is.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > limit) {
        out.outcome = znFileRead::tooLarge;
        close(fd);
        return out;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    uint8_t* into = place(size);
    // For an empty file a null pointer is accepted, since an empty vector's data() may be null.
    if (!into && size > 0) {
        out.error = ENOMEM;
        close(fd);
        return out;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.error = n < 0 ? errno : EIO; // a short read: the file shrank under us
            close(fd);
            return out;
        }
        done += static_cast<size_t>(n);
    }
    uint8_t more = 0;
    ssize_t extra = 0;
    // Asks for one byte beyond the expected size. Only 0, the end of the file, proves that the
    // file did not grow while it was read.
    do extra = read(fd, &more, 1);
    while (extra < 0 && errno == EINTR);
    close(fd);
    if (extra != 0) {
        out.error = extra < 0 ? errno : EIO; // it grew: what we hold is not the file
        return out;
    }
    out.outcome = znFileRead::done;
    return out;
}

} // namespace

// The capacity serves as the limit, so a larger file is refused before the buffer is touched.
// After a later failure the buffer may hold part of the file.
znWholeFile readWholeFile(const std::string& path, void* buffer, size_t capacity) {
    return readWhole(path, capacity, [&](size_t) { return static_cast<uint8_t*>(buffer); });
}

znWholeFile readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& out) {
    out.clear();
    return readWhole(path, limit, [&](size_t size) {
        // Runs only after the size has passed the limit, so an oversized file causes no
        // allocation.
        out.resize(size);
        return out.data();
    });
}

bool znFolder::removeFile(const char* group, const char* name, const char* extension) const {
    std::string path;
    if (!buildPath(path, group, name, extension)) return false;
    struct stat st {};
    // lstat looks at a link itself, so a link is removed and its target stays. Folders are
    // refused.
    if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(path.c_str()) == 0;
}

// Visits entries in the order readdir gives them, which is not sorted, and enters a subfolder as
// soon as it is met. False from the callback ends the whole walk, through all levels. So does a
// subfolder that cannot be opened.
bool walkDirectory(const char* folder, const char* extension, bool recursive, znWalkCallback callback,
                   void* context) {
    if (!folder || !callback) return false;
    DIR* dir = opendir(folder);
    if (!dir) return false;
    bool result = true;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        std::string full = std::string(folder) + "/" + name;
        if (full.size() >= PATH_MAX) continue;
        // A link to a folder has its own type here, and lstat below reports it the same way. It is
        // therefore never entered, and links in a circle cannot make the recursion endless.
        bool folderEntry = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            // Some file systems leave the type to a stat.
            struct stat st {};
            if (lstat(full.c_str(), &st) != 0) continue;
            folderEntry = S_ISDIR(st.st_mode);
        }
        if (folderEntry) {
            if (recursive && !walkDirectory(full.c_str(), extension, recursive, callback, context)) {
                result = false;
                break;
            }
            continue;
        }
        if (extension) {
            // Only the part after the last dot counts, without regard to case: "dat" matches
            // "A.DAT", and "a.tar.gz" matches "gz" but not "tar.gz". Folders were handled above,
            // so the filter does not keep the walk out of them.
            const char* dot = std::strrchr(name, '.');
            if (!dot || strcasecmp(dot + 1, extension) != 0) continue;
        }
        if (!callback(context, full.c_str())) {
            result = false;
            break;
        }
    }
    // Stopping early uses break rather than return so that the directory handle is closed here on
    // every path.
    closedir(dir);
    return result;
}
