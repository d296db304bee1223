#ifndef KOLM_IDE_COUNT_TEXT_H
#define KOLM_IDE_COUNT_TEXT_H

// Counts in translated texts. Qt replaces "%n" and picks the plural form
// only for a count that fits an int, while sizes from a device or a board
// package are unsigned 32-bit words. A larger count goes through tr() as a
// stand-in with the same last two digits, which is all the plural rules of
// our catalogues look at beyond the number one, and the text then shows the
// count itself:
//
//     withCount(tr("%n bytes", nullptr, pluralStandIn(size)), size)

#include <QString>
#include <QtGlobal>

#include <limits>

// The count itself when it fits an int; else a ten-digit number, which no
// fixed text holds, ending in the count's last two digits.
inline int pluralStandIn(quint64 count)
{
    if (count <= quint64(std::numeric_limits<int>::max()))
        return int(count);
    return 1000000000 + int(count % 100);
}

// `text`, translated with pluralStandIn(count), showing `count`.
inline QString withCount(QString text, quint64 count)
{
    const int standIn = pluralStandIn(count);
    if (quint64(standIn) != count)
        text.replace(QString::number(standIn), QString::number(count));
    return text;
}

#endif
