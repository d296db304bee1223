/*
 * Collects the file and folder paths that a package's entries would make and reports the first
 * clash between them. add() cleans the name, records each parent folder, and then records the
 * entry itself as a folder or a file.
 */
#include "kolmpackagelayout.h"

#include <QDir>

KolmPackageLayout::Clash KolmPackageLayout::add(const QString& name, QString* path)
{
    const QString relative = QDir::cleanPath(name);
    // This is read from the raw name because cleanPath drops the trailing "/" that marks a folder.
    const bool isFolder = name.endsWith(QLatin1Char('/'));
    *path = relative;
    // Checks each parent of the path in turn. For example, "a/b/c" checks "a" and then "a/b".
    for (int slash = relative.indexOf(QLatin1Char('/')); slash > 0;
         slash = relative.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString folder = relative.left(slash);
        if (m_files.contains(folder)) {
            *path = folder;
            return Clash::FileAndFolder;
        }
        m_folders.insert(folder);
    }
    if (isFolder) {
        if (m_files.contains(relative))
            return Clash::FileAndFolder;
        m_folders.insert(relative);
        return Clash::None;
    }
    if (m_folders.contains(relative))
        return Clash::FileAndFolder;
    if (m_files.contains(relative))
        return Clash::Duplicate;
    m_files.insert(relative);
    return Clash::None;
}
