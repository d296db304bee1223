#ifndef KOLM_TEST_FILE_SIZE_LIMIT_H
#define KOLM_TEST_FILE_SIZE_LIMIT_H

// Lowers this process's file size limit while it lives, so that writes past
// the limit fail with EFBIG, as on a full disk. Tests run as root, so
// permissions cannot make a write fail. The limit is per process and
// restored on destruction; other tests are not affected. A process past
// the limit also gets SIGXFSZ, which ends it unless it ignores the signal
// as the programs do from their start: a test that writes past the limit
// in its own process sets itself up as the program does first
// (ignoreFileSizeSignal()). A child started meanwhile inherits the limit.

#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_old{};
    bool m_active = false;
};

#endif
