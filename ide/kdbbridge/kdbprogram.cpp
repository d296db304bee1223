/*
 * Finds the halvane-kdb program beside the application and turns a child's raw output into lines:
 * decodeChildChunk makes text of each chunk read, and ChildLines::take cuts that text at newlines,
 * carrying the unfinished line, capped at ShownLineChars characters, into the next call until a
 * newline ends it or clear() drops it.
 */
#include "kdbprogram.h"

#include "shown_line.h"

#include <QCoreApplication>
#include <QDir>

QString kdbProgramPath()
{
    return QCoreApplication::applicationDirPath() + QDir::separator() + QStringLiteral("halvane-kdb");
}

QString decodeChildChunk(const QByteArray &chunk)
{
    // qstrnlen counts up to the first NUL byte or the chunk's size, so "ab\0cd" decodes as "ab".
    return QString::fromLocal8Bit(chunk.constData(), int(qstrnlen(chunk.constData(), uint(chunk.size()))));
}

QStringList ChildLines::take(const QString &chunk)
{
    QStringList lines;
    int position = 0;
    for (int newline = chunk.indexOf(QLatin1Char('\n')); newline >= 0;
         newline = chunk.indexOf(QLatin1Char('\n'), position)) {
        keep(chunk.midRef(position, newline - position));
        if (!m_rest.isEmpty() || m_cut)
            lines.append(shownLine(m_rest.trimmed(), m_cut));
        clear();
        position = newline + 1;
    }
    keep(chunk.midRef(position));
    return lines;
}

void ChildLines::clear()
{
    m_rest.clear();
    m_cut = false;
}

void ChildLines::keep(const QStringRef &piece)
{
    // Once characters were dropped, what follows them is no part of the
    // line's start.
    if (m_cut)
        return;
    const int room = ShownLineChars - m_rest.size();
    if (piece.size() > room)
        m_cut = true;
    m_rest += piece.left(wholeCharacters(piece, room));
}
