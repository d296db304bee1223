#ifndef KOLM_TEST_READ_ONLY_FOLDER_H
#define KOLM_TEST_READ_ONLY_FOLDER_H

// While it lives, a folder takes no new file from this thread: anyone may
// only read and enter it, and the thread meets permissions as an ordinary
// user (OrdinaryUserFiles), since root passes over them. The files in it
// keep their own permissions; one that the thread should write needs write
// permission for anyone. The folder's permissions come back afterwards.

#include "ordinary_user_files.h"

#include <optional>
#include <string>
#include <sys/stat.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const std::string &folder)
        : m_folder(folder)
    {
        struct stat status;
        if (stat(folder.c_str(), &status) == 0) {
            m_mode = status.st_mode & 07777;
            m_closed = chmod(folder.c_str(), 0555) == 0;
        }
        m_user.emplace();
    }
    ~ReadOnlyFolder()
    {
        m_user.reset();
        if (m_closed)
            chmod(m_folder.c_str(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool active() const { return m_closed && m_user->active(); }

private:
    std::string m_folder;
    mode_t m_mode = 0;
    bool m_closed = false;
    std::optional<OrdinaryUserFiles> m_user;
};

#endif
