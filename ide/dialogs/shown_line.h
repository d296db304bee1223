#ifndef KOLM_IDE_SHOWN_LINE_H
#define KOLM_IDE_SHOWN_LINE_H

// Lines of text that the IDE shows whole, in the log panel and in boxes. A
// text widget lays a line out at once, in time and memory that grow with
// its length: a longer line (a compiler message quoting a huge identifier,
// a child that writes megabytes without a line end) is cut, and its end
// says so.

#include <QString>
#include <QStringView>

// The longest line shown whole, in characters, the cut mark included.
constexpr int ShownLineChars = 1000;

// What ends a line that was cut.
inline QString lineCutMark()
{
    return QStringLiteral(" [\u2026]");
}

// How many of the first `count` UTF-16 units of `text` a cut keeps: one
// fewer when the last of them is the first half of a character outside the
// Basic Multilingual Plane (an emoji), so that no half character is kept.
inline int wholeCharacters(QStringView text, int count)
{
    if (count <= 0)
        return 0;
    if (count >= text.size())
        return int(text.size());
    return text.at(count - 1).isHighSurrogate() ? count - 1 : count;
}

// `line` as it is shown: cut to ShownLineChars when longer, or when its end
// is known to be lost already (`cut`), ending in the cut mark then. A line
// it gives back is given back unchanged.
inline QString shownLine(const QString &line, bool cut = false)
{
    if (!cut && line.size() <= ShownLineChars)
        return line;
    const QString mark = lineCutMark();
    return line.left(wholeCharacters(line, ShownLineChars - mark.size())) + mark;
}

#endif
