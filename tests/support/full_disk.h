#ifndef KOLM_TEST_FULL_DISK_H
#define KOLM_TEST_FULL_DISK_H

// While it lives, the files below one folder behave as on a disk with only a
// few bytes left, without root or a mount: a write past the room left is
// shortened to it, and the next write fails with ENOSPC, as the system does.
// Bytes written over what a file already holds take no room, as a disk
// writes them into the blocks the file has. A reservation of room ahead
// (posix_fallocate) is granted out of the room left, or refused whole with
// ENOSPC; on a disk that cannot reserve (reserves false) it fails with
// EOPNOTSUPP and reserves nothing, as on a file system that allocates only
// when it writes. full_disk.cpp defines write() and posix_fallocate() for
// the test program, in place of the C library's, so every write of Qt's
// passes through it; other files go on unchanged. One lives at a time.

#include <cstddef>
#include <string>

class FullDisk
{
public:
    FullDisk(const std::string& folder, std::size_t room, bool reserves = true);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

#endif
