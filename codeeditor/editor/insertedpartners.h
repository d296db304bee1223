#pragma once

#include <QTextCursor>
#include <QVector>

class QTextDocument;

// The closing brackets and quotes that the editor put in after an opening
// one, followed through later edits: typing a quote steps over such a quote
// only, while a quote typed in front of the user's own quote still opens a
// new pair; and Backspace between an opener and such a closer takes both.
class InsertedPartners
{
public:
    // Remembers the closing character at the position of the document.
    void add(QTextDocument* document, int position);
    // Forgets and reports whether the closing character at the position of
    // the document is one the editor put in.
    bool take(const QTextDocument* document, int position);

private:
    // Drops the marks whose character is gone or that belong to another
    // document.
    void prune(const QTextDocument* document);

    // Each mark selects its one character; an edit that removes the
    // character leaves the selection empty.
    QVector<QTextCursor> m_marks;
};
