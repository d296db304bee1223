#include "full_disk.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The folder with a closing slash, and the bytes its files may still take;
// read by write() on any thread, so the room is taken atomically.
std::atomic<bool> g_active{false};
char g_folder[PATH_MAX + 1];
std::size_t g_folderLength = 0;
std::atomic<std::size_t> g_room{0};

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

} // namespace

FullDisk::FullDisk(const std::string& folder, std::size_t room)
{
    // /proc names a file by its real path, links resolved.
    char* real = realpath(folder.c_str(), nullptr);
    if (!real || std::strlen(real) + 1 > PATH_MAX)
        throw std::runtime_error("no such folder: " + folder);
    g_folderLength = std::strlen(real) + 1;
    std::snprintf(g_folder, sizeof g_folder, "%s/", real);
    std::free(real);
    g_room = room;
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
    std::size_t room = g_room;
    std::size_t taken = 0;
    do {
        if (room == 0) {
            errno = ENOSPC;
            return -1;
        }
        taken = std::min(room, size);
    } while (!g_room.compare_exchange_weak(room, room - taken));
    const ssize_t written = systemWrite(fd, data, taken);
    // What the system did not take is room again.
    g_room += taken - std::size_t(std::max<ssize_t>(written, 0));
    return written;
}
