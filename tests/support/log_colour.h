#ifndef KOLM_TEST_LOG_COLOUR_H
#define KOLM_TEST_LOG_COLOUR_H

// The lines of a log panel written in one colour: the main window writes
// its failures in the error colour of the icon font's palette.

#include "qmaterialfont.h"

#include <QColor>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// Every line of `log` that holds text in `colour`.
inline QStringList linesInColour(const QTextDocument *log, const QColor &colour)
{
    QStringList lines;
    for (QTextBlock block = log->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().foreground().color() == colour) {
                lines << block.text();
                break;
            }
        }
    }
    return lines;
}

// The lines of `log` in the error colour.
inline QStringList errorLines(const QTextDocument *log)
{
    return linesInColour(log, QMaterialIcon::instance()->color(QMaterialIcon::Error));
}

#endif
