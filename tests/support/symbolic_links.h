#ifndef KOLM_TEST_SYMBOLIC_LINKS_H
#define KOLM_TEST_SYMBOLIC_LINKS_H

// Symbolic links of the user's as tests make and read them: the target is
// kept as written, so a link may point nowhere or to itself. A link that
// cannot be made ends the test program, since every later check would test
// the wrong thing.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <climits>
#include <unistd.h>

inline void makeLink(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("cannot link %s", qPrintable(path));
}

// The target as written in the link; empty when the path is no link.
inline QString linkTarget(const QString &path)
{
    char target[PATH_MAX];
    const ssize_t length = readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

#endif
