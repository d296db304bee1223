/*
 * Both helpers look at the single line they are given, so a block comment opened on an earlier
 * line is not seen, and a column past the line end is clamped to its length.
 */
#include "linecontext.h"

#include <QString>

bool insideStringOrComment(const QString& line, int column)
{
    const int end = qMin(column, line.size());
    QChar quote; // the quote of the open literal; null outside one
    bool blockComment = false;
    for (int i = 0; i < end; ++i) {
        const QChar character = line.at(i);
        // Null at the column, so a '/' just before the column opens no comment: in "a /" at column
        // 3 the result is false.
        const QChar next = i + 1 < end ? line.at(i + 1) : QChar();
        if (blockComment) {
            if (character == QLatin1Char('*') && next == QLatin1Char('/')) {
                blockComment = false;
                ++i;
            }
        } else if (!quote.isNull()) {
            // The backslash skips the next character, so an escaped quote does not close the
            // literal.
            if (character == QLatin1Char('\\'))
                ++i;
            else if (character == quote)
                quote = QChar();
        } else if (character == QLatin1Char('"') || character == QLatin1Char('\'')) {
            quote = character;
        } else if (character == QLatin1Char('/') && next == QLatin1Char('/')) {
            return true;
        } else if (character == QLatin1Char('/') && next == QLatin1Char('*')) {
            blockComment = true;
            ++i;
        }
    }
    // A block comment or a literal still open when the column is reached counts as inside, while
    // "//" returned earlier.
    return blockComment || !quote.isNull();
}

bool escapedAt(const QString& line, int column)
{
    int backslashes = 0;
    for (int i = qMin(column, line.size()) - 1; i >= 0 && line.at(i) == QLatin1Char('\\'); --i)
        ++backslashes;
    // For example, two backslashes before the column escape each other and give false, while three
    // give true.
    return backslashes % 2 == 1;
}
