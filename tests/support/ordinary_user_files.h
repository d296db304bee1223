#ifndef KOLM_TEST_ORDINARY_USER_FILES_H
#define KOLM_TEST_ORDINARY_USER_FILES_H

// File permissions as an ordinary user meets them. Root passes over them (a
// read-only folder takes new files from root), so in a test run by root
// this thread reaches files with the file-system user id of "nobody" while
// the object lives; any other user meets the permissions already.

#include <sys/fsuid.h>
#include <sys/types.h>
#include <unistd.h>

class OrdinaryUserFiles
{
public:
    OrdinaryUserFiles()
        : m_root(geteuid() == 0)
    {
        if (m_root)
            setfsuid(kNobody);
    }
    ~OrdinaryUserFiles()
    {
        if (m_root)
            setfsuid(0);
    }
    OrdinaryUserFiles(const OrdinaryUserFiles &) = delete;
    OrdinaryUserFiles &operator=(const OrdinaryUserFiles &) = delete;

    // Whether the permissions hold for this thread now (an id that is no
    // user's leaves the file-system user id as it is and returns it).
    bool active() const { return !m_root || setfsuid(uid_t(-1)) == int(kNobody); }

private:
    static constexpr uid_t kNobody = 65534;
    bool m_root;
};

#endif
