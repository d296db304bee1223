#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;
class QTextEdit;

// A source file's bytes in an editor and back. The editor's document holds
// the text the user sees; what it cannot hold is kept here and in its
// blocks: a byte-order mark at the start, the file's line end, and the
// line ends of single lines that differ from it (a paragraph separator, a
// carriage return alone), which the document turns into plain line
// breaks. text() gives the file's text back with every character the user
// did not edit as it was; a line break the user typed takes the line end
// of the file, or of the line it was typed in.
class SourceFileText
{
public:
    // Shows the text of bytes in the editor. False when the bytes are no
    // UTF-8 text that a save would give back unchanged (invalid UTF-8, a
    // NUL byte); the editor then shows the text before the first NUL.
    bool load(const QByteArray& bytes, QTextEdit* editor);

    // The text to save for the document, the byte-order mark included.
    QString text(const QTextDocument* document) const;

private:
    bool m_byteOrderMark = false;
    QString m_lineEnd = QStringLiteral("\n");
};
