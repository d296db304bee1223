#include "in_place_write.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

// Runs a read or write of the bytes from `done` on until all `size` were
// taken, going on after a short count; false with errno set. A count of 0
// (a file that became shorter meanwhile) is a failure too.
template <class Transfer>
bool transferAll(qint64 size, Transfer transfer)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// Reads size bytes from the start of the file.
bool readFront(int fd, char* into, qint64 size)
{
    return transferAll(size, [&](qint64 done) {
        return ::pread(fd, into + done, size_t(size - done), off_t(done));
    });
}

// Writes the bytes over the start of the file.
bool writeFront(int fd, const char* data, qint64 size)
{
    return ::lseek(fd, 0, SEEK_SET) == 0
           && transferAll(size, [&](qint64 done) { return ::write(fd, data + done, size_t(size - done)); });
}

// Reserves the blocks of a file that grows from `from` to `to` bytes: 0, or
// the error number.
int reserve(int fd, qint64 from, qint64 to)
{
    int error;
    do
        error = ::posix_fallocate(fd, off_t(from), off_t(to - from));
    while (error == EINTR);
    return error;
}

// The errors that say the file cannot grow. Any other failure of a
// reservation only says that the file system reserves nothing ahead.
bool isWantOfRoom(int error)
{
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

} // namespace

bool writeInPlace(const QString& path, const QByteArray& data, QString* reason)
{
    const auto fail = [reason](int error) {
        *reason = qt_error_string(error);
        return false;
    };
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC));
    const int fd = file.get();
    if (fd < 0)
        return fail(errno);
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return fail(errno);
    const qint64 oldSize = status.st_size;
    const qint64 newSize = data.size();

    // The old bytes that the new text writes over.
    QByteArray kept(int(qMin(oldSize, newSize)), Qt::Uninitialized);
    if (!readFront(fd, kept.data(), kept.size()))
        return fail(errno);
    if (newSize > oldSize) {
        const int error = reserve(fd, oldSize, newSize);
        if (isWantOfRoom(error)) {
            // A reservation granted in part may have lengthened the file.
            ::ftruncate(fd, off_t(oldSize));
            return fail(error);
        }
    }
    if (writeFront(fd, data.constData(), newSize) && ::ftruncate(fd, off_t(newSize)) == 0) {
        // On the disk now, as a save through a temporary file is when it
        // is committed.
        ::fsync(fd);
        return true;
    }
    const int error = errno;
    // Back to the old length, and the old bytes over the new: blocks the
    // file already holds take them without new room.
    ::ftruncate(fd, off_t(oldSize));
    writeFront(fd, kept.constData(), kept.size());
    return fail(error);
}
