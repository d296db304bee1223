#include "full_disk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The folder with a closing slash, and the bytes its files may still take;
// read by write() on any thread, so the room is taken atomically.
std::atomic<bool> g_active{false};
char g_folder[PATH_MAX + 1];
std::size_t g_folderLength = 0;
std::atomic<std::size_t> g_room{0};
std::atomic<bool> g_reserves{true};

bool isBelowFolder(int fd)
{
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path);
    return length > ssize_t(g_folderLength) && std::memcmp(path, g_folder, g_folderLength) == 0;
}

ssize_t systemWrite(int fd, const void* data, std::size_t size)
{
    return syscall(SYS_write, fd, data, size);
}

// The C library's posix_fallocate().
int systemReserve(int fd, off_t offset, off_t length)
{
    using Reserve = int (*)(int, off_t, off_t);
    static const auto reserve = reinterpret_cast<Reserve>(dlsym(RTLD_NEXT, "posix_fallocate"));
    return reserve ? reserve(fd, offset, length) : ENOSYS;
}

// Takes up to `wanted` bytes of the room left; what it took.
std::size_t takeRoom(std::size_t wanted)
{
    std::size_t room = g_room;
    std::size_t taken = 0;
    do
        taken = std::min(room, wanted);
    while (!g_room.compare_exchange_weak(room, room - taken));
    return taken;
}

// The bytes of a write of `size` at the file's offset that fall inside what
// the file already holds.
std::size_t overwritten(int fd, std::size_t size)
{
    struct stat status;
    if (fstat(fd, &status) != 0 || (fcntl(fd, F_GETFL) & O_APPEND))
        return 0;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || at >= status.st_size)
        return 0;
    return std::min(size, std::size_t(status.st_size - at));
}

// posix_fallocate() for a file below the folder; 0 or the error number.
int reserveBelowFolder(int fd, off_t offset, off_t length)
{
    if (!g_reserves)
        return EOPNOTSUPP;
    struct stat status;
    if (fstat(fd, &status) != 0)
        return errno;
    const off_t end = offset + length;
    const std::size_t growth = end > status.st_size ? std::size_t(end - status.st_size) : 0;
    // All or nothing: a reservation is not shortened as a write is.
    std::size_t room = g_room;
    do {
        if (room < growth)
            return ENOSPC;
    } while (!g_room.compare_exchange_weak(room, room - growth));
    const int error = systemReserve(fd, offset, length);
    if (error != 0)
        g_room += growth;
    return error;
}

} // namespace

FullDisk::FullDisk(const std::string& folder, std::size_t room, bool reserves)
{
    // /proc names a file by its real path, links resolved.
    char* real = realpath(folder.c_str(), nullptr);
    if (!real || std::strlen(real) + 1 > PATH_MAX)
        throw std::runtime_error("no such folder: " + folder);
    g_folderLength = std::strlen(real) + 1;
    std::snprintf(g_folder, sizeof g_folder, "%s/", real);
    std::free(real);
    g_room = room;
    g_reserves = reserves;
    g_active = true;
}

FullDisk::~FullDisk()
{
    g_active = false;
}

extern "C" ssize_t write(int fd, const void* data, std::size_t size)
{
    if (!g_active || size == 0 || !isBelowFolder(fd))
        return systemWrite(fd, data, size);
    const std::size_t free = overwritten(fd, size);
    const std::size_t taken = free < size ? takeRoom(size - free) : 0;
    if (free + taken == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = systemWrite(fd, data, free + taken);
    // What the system did not take is room again.
    const std::size_t grown = written > ssize_t(free) ? std::size_t(written) - free : 0;
    g_room += taken - grown;
    return written;
}

extern "C" int posix_fallocate(int fd, off_t offset, off_t length)
{
    if (g_active && isBelowFolder(fd))
        return reserveBelowFolder(fd, offset, length);
    return systemReserve(fd, offset, length);
}

// The same function under its large-file name, which a program built with
// 64-bit file offsets calls.
extern "C" int posix_fallocate64(int fd, off64_t offset, off64_t length)
{
    return posix_fallocate(fd, off_t(offset), off_t(length));
}
