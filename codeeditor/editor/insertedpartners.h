#pragma once

#include <QTextCursor>
#include <QVector>

class QTextDocument;

// The pairs of brackets and quotes that the editor completed, followed
// through later edits: typing a quote steps over such a closing quote only,
// while a quote typed in front of the user's own quote still opens a new
// pair; and Backspace between such an opener and its closer takes both, as
// long as the cursor has not left the pair since it was typed.
class InsertedPartners
{
public:
    // Remembers the pair the editor just completed in the document: the
    // opening character before the position, the closing one at it, and the
    // cursor between them.
    void add(QTextDocument* document, int position);
    // Forgets and reports whether the closing character at the position of
    // the document is one the editor put in.
    bool take(const QTextDocument* document, int position);
    // Forgets and reports whether the position lies right between the two
    // characters of a pair the editor completed, which the cursor has not
    // left since.
    bool takePairAround(const QTextDocument* document, int position);
    // The editor's cursor stands at the position: it has left every pair it
    // is not inside of.
    void cursorMoved(const QTextDocument* document, int position);

private:
    struct Pair
    {
        QTextCursor opening;
        QTextCursor closing;
        bool left = false; // the cursor went outside the pair
    };

    // Drops the pairs whose closing character is gone or that belong to
    // another document.
    void prune(const QTextDocument* document);

    QVector<Pair> m_pairs;
};
