// Files in memory for the page: what the engine and the wrapper ask of files, answered from a
// map of paths. Only what they ask for is here (no links, no permissions, no times); a call of
// another kind finds emscripten's stub, which does nothing.
#include "web/memory_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <wasi/api.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A map entry: a folder, or a file whose whole content is bytes. Folders keep bytes empty, so
// statOf reports size 0 for them.
struct Node {
    bool folder = false;
    std::string bytes;
};

// One descriptor's slot. A slot whose node is null is free, and the next open reuses it.
struct Open {
    std::shared_ptr<Node> node;  // kept while open, as a removed file's data stays until closed
    // The absolute path at open time. fstatat and getdents64 join names onto it.
    std::string path;
    // For a file, the byte position that reads, writes and seeks move. For a folder, getdents64
    // uses it as the index of the next entry to hand out.
    std::size_t at = 0;
    bool writes = false;
};

// The first descriptor handed out: 0 to 2 stand for the standard streams.
constexpr int kFirstDescriptor = 3;

// Each key is a path normalized by absolute(). The map is sorted, which hasChildren and getdents64
// rely on to find a folder's contents as one run of keys. The root is added again whenever the map
// is found empty, so after clearMemoryFiles the next call sees "/" again.
std::map<std::string, std::shared_ptr<Node>>& nodes() {
    static std::map<std::string, std::shared_ptr<Node>> all;
    if (all.empty()) {
        all["/"] = std::make_shared<Node>(Node{true, {}});
    }
    return all;
}

std::string& currentFolder() {
    static std::string folder = "/";
    return folder;
}

// Index i holds descriptor i + kFirstDescriptor.
std::vector<Open>& descriptors() {
    static std::vector<Open> open;
    return open;
}

// The path made whole from the current folder, without ".", ".." and doubled slashes.
std::string absolute(const char* given) {
    std::string path = given[0] == '/' ? std::string(given) : currentFolder() + "/" + given;
    std::vector<std::string> parts;
    // The bound is <= so that a part after the last slash is still read; at passes the size only
    // after it. Example: with current folder "/pelmox", "a/../b//./c" becomes
    // "/pelmox/a/../b//./c". The parts run pelmox, a, then ".." drops a, then b, with the empty
    // part and "." skipped, then c, giving "/pelmox/b/c". A ".." at the root stays at the root.
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = path.find('/', at);
        end = end == std::string::npos ? path.size() : end;
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string whole;
    for (const std::string& part : parts) {
        whole += "/" + part;
    }
    return whole.empty() ? "/" : whole;
}

// It expects a path from absolute(), so there is always a slash: "/pelmox" gives "/", and
// "/pelmox/a" gives "/pelmox".
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::shared_ptr<Node> found(const std::string& path) {
    const auto at = nodes().find(path);
    return at == nodes().end() ? nullptr : at->second;
}

// 0 when the path's folder exists, else the error a system gives.
long folderError(const std::string& path) {
    const std::shared_ptr<Node> parent = found(parentOf(path));
    return !parent ? -ENOENT : !parent->folder ? -ENOTDIR : 0;
}

// Answers null for the standard streams, for numbers past the table and for closed slots. The
// subtraction wraps for fd below 3, but that case is tested first.
Open* opened(int fd) {
    const std::size_t at = static_cast<std::size_t>(fd - kFirstDescriptor);
    if (fd < kFirstDescriptor || at >= descriptors().size() || !descriptors()[at].node) {
        return nullptr;
    }
    return &descriptors()[at];
}

// buf is the address of a struct stat. Every field not set here stays zero.
long statOf(const Node& node, long buf) {
    struct stat* status = reinterpret_cast<struct stat*>(buf);
    std::memset(status, 0, sizeof *status);
    status->st_mode = node.folder ? S_IFDIR | 0755 : S_IFREG | 0644;
    status->st_size = static_cast<off_t>(node.bytes.size());
    status->st_nlink = 1;
    status->st_blksize = 4096;
    return 0;
}

long statPath(long path, long buf) {
    const std::shared_ptr<Node> node = found(absolute(reinterpret_cast<const char*>(path)));
    return node ? statOf(*node, buf) : -ENOENT;
}

// Keys under a folder start with its name and a slash. In the sorted map, the first of them is the
// first key not below that prefix, so one lower_bound answers. For "/pelmox" the prefix is
// "/pelmox/", and a key "/pelmox/a" would be found.
bool hasChildren(const std::string& folder) {
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    const auto next = nodes().lower_bound(prefix);
    return next != nodes().end() && next->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

namespace pelmox {

// Open descriptors go as well, so numbers start again at 3.
void clearMemoryFiles() {
    nodes().clear();
    descriptors().clear();
    currentFolder() = "/";
}

}  // namespace pelmox

extern "C" {

long __syscall_open(long path, long flags, ...) {
    const std::string whole = absolute(reinterpret_cast<const char*>(path));
    // The flag is tested as a whole mask, since its bits include those of O_DIRECTORY.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        return -EOPNOTSUPP;
    }
    // The root has no parent to check.
    if (const long error = whole == "/" ? 0 : folderError(whole)) {
        return error;
    }
    std::shared_ptr<Node> node = found(whole);
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    // This is tested before anything is created, so O_EXCL on an existing file fails without
    // touching it.
    if (node && (flags & O_CREAT) && (flags & O_EXCL)) {
        return -EEXIST;
    }
    if (!node) {
        if (!(flags & O_CREAT)) {
            return -ENOENT;
        }
        node = std::make_shared<Node>();
        nodes()[whole] = node;
    } else if (node->folder && writes) {
        return -EISDIR;
    } else if (!node->folder && (flags & O_DIRECTORY)) {
        return -ENOTDIR;
    }
    // O_TRUNC without write access leaves the bytes as they are.
    if ((flags & O_TRUNC) && writes) {
        node->bytes.clear();
    }
    std::vector<Open>& open = descriptors();
    std::size_t at = 0;
    // The lowest free slot is taken, so a closed number is handed out again before the table
    // grows.
    while (at < open.size() && open[at].node) {
        ++at;
    }
    if (at == open.size()) {
        open.emplace_back();
    }
    open[at] = Open{node, whole, 0, writes};
    return static_cast<long>(at) + kFirstDescriptor;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
    Open* file = opened(static_cast<int>(fd));
    if (!file) {
        // Closing 0 to 2 succeeds with nothing to do.
        return fd < kFirstDescriptor ? __WASI_ERRNO_SUCCESS : __WASI_ERRNO_BADF;
    }
    *file = Open{};
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t iovs_len,
                              __wasi_size_t* nread) {
    Open* file = opened(static_cast<int>(fd));
    if (!file) {
        return __WASI_ERRNO_BADF;
    }
    if (file->node->folder) {
        return __WASI_ERRNO_ISDIR;
    }
    const std::string& bytes = file->node->bytes;
    __wasi_size_t done = 0;
    // Copying stops at the end of the file, so a position at or past it reads 0 bytes. Example:
    // with 10 bytes, position 4 and buffers of 4 and 8, first 4 then 2 bytes are copied, and nread
    // is 6.
    for (size_t i = 0; i < iovs_len && file->at < bytes.size(); ++i) {
        const std::size_t part = std::min(iovs[i].buf_len, bytes.size() - file->at);
        std::memcpy(iovs[i].buf, bytes.data() + file->at, part);
        file->at += part;
        done += static_cast<__wasi_size_t>(part);
    }
    *nread = done;
    return __WASI_ERRNO_SUCCESS;
}

// The standard streams take what is written and keep none of it: the page shows nothing from
// them.
__wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t iovs_len,
                               __wasi_size_t* nwritten) {
    Open* file = opened(static_cast<int>(fd));
    __wasi_size_t done = 0;
    // Descriptors 0 to 2 pass with file null: their bytes are counted but not kept.
    if (!file && fd >= kFirstDescriptor) {
        return __WASI_ERRNO_BADF;
    }
    if (file && !file->writes) {
        return __WASI_ERRNO_BADF;
    }
    for (size_t i = 0; i < iovs_len; ++i) {
        if (file) {
            std::string& bytes = file->node->bytes;
            // A position past the end leaves a gap, which resize fills with zero bytes. Example:
            // with 5 bytes and position 8, writing 3 gives 11 bytes, of which bytes 5 to 7 are
            // zero.
            if (bytes.size() < file->at + iovs[i].buf_len) {
                bytes.resize(file->at + iovs[i].buf_len);
            }
            bytes.replace(file->at, iovs[i].buf_len, reinterpret_cast<const char*>(iovs[i].buf),
                          iovs[i].buf_len);
            file->at += iovs[i].buf_len;
        }
        done += static_cast<__wasi_size_t>(iovs[i].buf_len);
    }
    *nwritten = done;
    return __WASI_ERRNO_SUCCESS;
}

__wasi_errno_t __wasi_fd_seek(__wasi_fd_t fd, __wasi_filedelta_t offset, __wasi_whence_t whence,
                              __wasi_filesize_t* newoffset) {
    Open* file = opened(static_cast<int>(fd));
    if (!file) {
        return __WASI_ERRNO_BADF;
    }
    // An unknown whence gives -1 and fails with the same error as a position before the start. A
    // position past the end is allowed.
    const long long from = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<long long>(file->at)
                           : whence == SEEK_END ? static_cast<long long>(file->node->bytes.size())
                                                : -1;
    if (from < 0 || from + offset < 0) {
        return __WASI_ERRNO_INVAL;
    }
    file->at = static_cast<std::size_t>(from + offset);
    if (newoffset) {
        *newoffset = file->at;
    }
    return __WASI_ERRNO_SUCCESS;
}

long __syscall_stat64(long path, long buf) {
    return statPath(path, buf);
}

// With no links kept, lstat answers as stat does.
long __syscall_lstat64(long path, long buf) {
    return statPath(path, buf);
}

long __syscall_fstat64(long fd, long buf) {
    Open* file = opened(static_cast<int>(fd));
    return file ? statOf(*file->node, buf) : -EBADF;
}

long __syscall_fstatat64(long dirfd, long path, long buf, long) {
    const char* name = reinterpret_cast<const char*>(path);
    // The flags argument is not read.
    if (name[0] == '/' || dirfd == AT_FDCWD) {
        return statPath(path, buf);
    }
    Open* folder = opened(static_cast<int>(dirfd));
    if (!folder) {
        return -EBADF;
    }
    // Relative names join onto the path the folder was opened with.
    const std::shared_ptr<Node> node = found(absolute((folder->path + "/" + name).c_str()));
    return node ? statOf(*node, buf) : -ENOENT;
}

long __syscall_mkdir(long path, long) {
    const std::string whole = absolute(reinterpret_cast<const char*>(path));
    // An existing path answers EEXIST even when its parent check would fail too. The mode is not
    // stored, since statOf gives fixed modes.
    if (found(whole)) {
        return -EEXIST;
    }
    if (const long error = folderError(whole)) {
        return error;
    }
    nodes()[whole] = std::make_shared<Node>(Node{true, {}});
    return 0;
}

long __syscall_chdir(long path) {
    const std::string whole = absolute(reinterpret_cast<const char*>(path));
    const std::shared_ptr<Node> node = found(whole);
    if (!node) {
        return -ENOENT;
    }
    if (!node->folder) {
        return -ENOTDIR;
    }
    currentFolder() = whole;
    return 0;
}

long __syscall_getcwd(long buf, long size) {
    const std::string& folder = currentFolder();
    // size must leave room for the terminating NUL: "/pelmox" needs 8.
    if (static_cast<std::size_t>(size) < folder.size() + 1) {
        return -ERANGE;
    }
    std::memcpy(reinterpret_cast<char*>(buf), folder.c_str(), folder.size() + 1);
    // Success returns the buffer's address, not 0.
    return buf;
}

long __syscall_unlink(long path) {
    const std::string whole = absolute(reinterpret_cast<const char*>(path));
    const std::shared_ptr<Node> node = found(whole);
    if (!node) {
        return -ENOENT;
    }
    if (node->folder) {
        return -EISDIR;
    }
    // Descriptors on the file keep its Node through their shared_ptr, so they can still read and
    // write after the name is gone.
    nodes().erase(whole);
    return 0;
}

long __syscall_rmdir(long path) {
    const std::string whole = absolute(reinterpret_cast<const char*>(path));
    const std::shared_ptr<Node> node = found(whole);
    if (!node) {
        return -ENOENT;
    }
    if (!node->folder) {
        return -ENOTDIR;
    }
    // The root is never removed.
    if (whole == "/" || hasChildren(whole)) {
        return -ENOTEMPTY;
    }
    nodes().erase(whole);
    return 0;
}

// A file takes the other's name, replacing a file there, as rename(2) does; folders do not move.
long __syscall_rename(long old_path, long new_path) {
    const std::string from = absolute(reinterpret_cast<const char*>(old_path));
    const std::string to = absolute(reinterpret_cast<const char*>(new_path));
    const std::shared_ptr<Node> node = found(from);
    if (!node) {
        return -ENOENT;
    }
    if (const long error = folderError(to)) {
        return error;
    }
    const std::shared_ptr<Node> there = found(to);
    // Moving a folder, or moving a file onto a folder, fails. Renaming a path to itself succeeds
    // for either.
    if (node->folder || (there && there->folder)) {
        return from == to ? 0 : -EISDIR;
    }
    if (from != to) {
        // The Node is stored under the new name before the old key is erased, so its last map
        // reference is never dropped between the two steps.
        nodes()[to] = node;
        nodes().erase(from);
    }
    return 0;
}

// A folder's entries, "." and ".." first, one at a time past where the last call stopped.
long __syscall_getdents64(long fd, long dirp, long count) {
    Open* folder = opened(static_cast<int>(fd));
    if (!folder) {
        return -EBADF;
    }
    if (!folder->node->folder) {
        return -ENOTDIR;
    }
    // The list is rebuilt from the map on each call, and folder->at counts the entries already
    // handed out. Files made or removed between calls therefore change which entry comes next.
    std::vector<std::pair<std::string, bool>> entries = {{".", true}, {"..", true}};
    const std::string prefix = folder->path == "/" ? "/" : folder->path + "/";
    for (auto at = nodes().lower_bound(prefix);
         at != nodes().end() && at->first.compare(0, prefix.size(), prefix) == 0; ++at) {
        // Only direct children are listed: a key with another slash after the prefix lies in a
        // subfolder.
        if (at->first.size() > prefix.size() &&
            at->first.find('/', prefix.size()) == std::string::npos) {
            entries.emplace_back(at->first.substr(prefix.size()), at->second->folder);
        }
    }
    dirent* out = reinterpret_cast<dirent*>(dirp);
    long written = 0;
    // Only whole records are written, and the loop stops when the next one does not fit. Once
    // every entry has been given, the call returns 0. Example: a count of three records plus 10
    // bytes takes three entries.
    for (; folder->at < entries.size() && written + static_cast<long>(sizeof(dirent)) <= count;
         ++folder->at, ++out) {
        const auto& [name, isFolder] = entries[folder->at];
        std::memset(out, 0, sizeof *out);
        // The inode number is the entry's index in this call's list plus one.
        out->d_ino = folder->at + 1;
        // d_off is the end of this record within this call's buffer.
        out->d_off = written + static_cast<long>(sizeof(dirent));
        out->d_reclen = sizeof(dirent);
        out->d_type = isFolder ? DT_DIR : DT_REG;
        // Names longer than d_name are cut, and the memset leaves the last byte NUL.
        std::strncpy(out->d_name, name.c_str(), sizeof out->d_name - 1);
        written += static_cast<long>(sizeof(dirent));
    }
    return written;
}

}  // extern "C"
