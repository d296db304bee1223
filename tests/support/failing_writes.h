#ifndef KOLM_TEST_FAILING_WRITES_H
#define KOLM_TEST_FAILING_WRITES_H

// While it lives, a file being written takes only `room` bytes, and the
// system then refuses the rest with the error given: ENOSPC for the files
// below a folder, as on a nearly full disk (FullDisk); EFBIG for any file of
// the process, as past a file size limit (FileSizeLimit). Any other error
// makes no fault. On the full disk, reserves says whether room can be
// reserved ahead (FullDisk). Link kolm_test_full_disk.

#include "file_size_limit.h"
#include "full_disk.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <optional>

class FailingWrites
{
public:
    FailingWrites(int error, const QString& folder, std::size_t room, bool reserves = true)
    {
        if (error == ENOSPC)
            m_disk.emplace(QFile::encodeName(folder).toStdString(), room, reserves);
        else if (error == EFBIG)
            m_limit.emplace(room);
    }

    // False when the file size limit could not be lowered.
    bool active() const { return !m_limit || m_limit->active(); }

private:
    std::optional<FullDisk> m_disk;
    std::optional<FileSizeLimit> m_limit;
};

#endif
