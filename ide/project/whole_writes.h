#pragma once

#include <QIODevice>

// A QFile or QSaveFile whose every write either takes all its bytes or fails
// with the system's reason in errorString(). When the system takes only part
// of a write (a disk with a few bytes left, a file size limit), Qt returns
// the short count and records no reason, so the rest is written again until
// it is all taken or a write fails outright, which Qt records with errno's
// text ("No space left on device", "File too large"). The file is always
// opened unbuffered: a write buffer's failed flush loses the reason the same
// way, and QSaveFile::commit() does not even see it fail.
template <class File>
class WholeWrites : public File
{
public:
    using File::File;

    bool open(QIODevice::OpenMode mode) override { return File::open(mode | QIODevice::Unbuffered); }

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        qint64 written = 0;
        while (written < size) {
            const qint64 taken = File::writeData(data + written, size - written);
            if (taken <= 0)
                return -1;
            written += taken;
        }
        return written;
    }
};
