#pragma once

#include <QFileInfo>

// Whether anything is at the path, in any form: a file, a folder or a link,
// also a link that points nowhere or to itself. QFileInfo::exists() follows
// links and so misses those two; a clean-up that took them for missing
// would remove a link of the user's.
inline bool pathIsThere(const QFileInfo& path)
{
    return path.exists() || path.isSymLink();
}
