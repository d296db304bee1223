#pragma once

#include <QSet>
#include <QString>

// The files and folders a package's entries make, checked against each
// other before anything is written: no file may be named twice, and no path
// may be a file in one entry and a folder in another ("x", then "x/y").
class KolmPackageLayout
{
public:
    enum class Clash { None, Duplicate, FileAndFolder };

    // Adds the file or folder (a trailing "/") of a valid entry name and
    // the folders above it. On a clash, *path is the path that clashes,
    // relative to the target.
    Clash add(const QString& name, QString* path);

private:
    QSet<QString> m_files;
    QSet<QString> m_folders;
};
