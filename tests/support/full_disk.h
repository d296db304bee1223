#ifndef KOLM_TEST_FULL_DISK_H
#define KOLM_TEST_FULL_DISK_H

// While it lives, the files below one folder behave as on a disk with only a
// few bytes left, without root or a mount: a write past the room left is
// shortened to it, and the next write fails with ENOSPC, as the system does.
// full_disk.cpp defines write() for the test program, in place of the C
// library's, so every write of Qt's passes through it; writes to other files
// go on unchanged. One lives at a time.

#include <cstddef>
#include <string>

class FullDisk
{
public:
    FullDisk(const std::string& folder, std::size_t room);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
};

#endif
