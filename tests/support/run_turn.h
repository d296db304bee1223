#pragma once

// Runs of a test that share something outside their own process (a
// machine-wide guard, a file in the build tree) take turns on a lock file,
// as the tests of one ctest run do: a second ctest run at the same time
// waits for the first. The lock is held while the object lives.

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class RunTurn
{
public:
    explicit RunTurn(const QString &path)
    {
        const QByteArray name = path.toLocal8Bit();
        // Opened as it is first: in a sticky /tmp another user's file cannot
        // be opened with O_CREAT where protected_regular is on.
        m_fd = open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            m_fd = open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd >= 0 && flock(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~RunTurn()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RunTurn(const RunTurn &) = delete;
    RunTurn &operator=(const RunTurn &) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
