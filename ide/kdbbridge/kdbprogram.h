#ifndef KOLM_KDBPROGRAM_H
#define KOLM_KDBPROGRAM_H

// What the bridges share about the halvane-kdb child: where the program
// lies and how its output is cut into lines.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringRef>

// halvane-kdb beside the running program.
QString kdbProgramPath();

// A chunk of child output as text in the local 8-bit encoding, up to its
// first NUL byte.
QString decodeChildChunk(const QByteArray &chunk);

// Cuts a child's output into lines as it arrives: every piece before a
// newline that is not empty, trimmed (a piece of blanks gives an empty
// line). The unfinished line is kept up to ShownLineChars characters: a
// child that writes without a line end holds no more than that, each chunk
// is searched once, and the line, once it ends, is shown cut.
class ChildLines {
public:
    // The lines that `chunk` ends, the unfinished one included.
    QStringList take(const QString &chunk);
    // Forgets the unfinished line.
    void clear();

private:
    void keep(const QStringRef &piece);

    QString m_rest;
    // Characters of the unfinished line were dropped.
    bool m_cut = false;
};

#endif
