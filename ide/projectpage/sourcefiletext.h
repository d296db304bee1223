#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;
class QTextEdit;

// A source file's bytes in an editor and back. The editor's document holds
// the text the user sees; what it cannot hold is kept here and in it: a
// byte-order mark at the start, the file's line end, and the line ends that
// differ from it (a paragraph separator, a carriage return alone), which
// the document turns into plain line breaks. Such a line end is kept on the
// line break itself, in its character format, so it goes with that break:
// joining two lines removes the first one's break and the joined line ends
// as the second did, undo brings a break back with its end, and every line
// the user did not break or join keeps its end. Text and line breaks the
// user types or pastes never take the mark, so a new line break is the
// file's line end and keeping the ends adds nothing to undo. text() gives
// the file's text back with every character the user did not edit as it
// was, and reads back as the lines the document shows: an empty line that
// an edit leaves between a lone CR and its own LF ends in CR LF instead.
class SourceFileText
{
public:
    // Shows the text of bytes in the editor, as one change of its document
    // that leaves nothing to undo and the document unmodified. False when
    // the bytes are no UTF-8 text that a save would give back unchanged
    // (invalid UTF-8, a NUL byte); the editor then shows the text before the
    // first NUL.
    bool load(const QByteArray& bytes, QTextEdit* editor);

    // The text to save for the document, the byte-order mark included.
    QString text(const QTextDocument* document) const;

private:
    bool m_byteOrderMark = false;
    QString m_lineEnd = QStringLiteral("\n");
};
