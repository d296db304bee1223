#include "sourcefiletext.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// The line ends that the document turns into block breaks.
const QStringList& lineEnds()
{
    static const QStringList ends{QStringLiteral("\r\n"), QStringLiteral("\n"),       QStringLiteral("\r"),
                                  QString(QChar::ParagraphSeparator), QString(QChar(0xFDD0)), QString(QChar(0xFDD1))};
    return ends;
}

// A line break whose line end differs from the file's has this object type
// plus the end's index in lineEnds() in its character format. A cursor that
// inserts text or a line break without a format of its own (typing, Return,
// pasting, indenting) gives it the character format next to it without its
// object type: a mark is never copied, so no edit has to take one back.
const int kKeptLineEnd = QTextFormat::UserObject + 0x100;

// The length of the line end at index i that the document turns into a
// block break, 0 when none starts there.
int lineEndAt(const QString& text, int i)
{
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r'))
        return i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? 2 : 1;
    if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
        return 1;
    return 0;
}

bool isLineEnd(const QString& end)
{
    return end == QLatin1String("\r\n") || end == QLatin1String("\n") || end == QLatin1String("\r");
}

// The line end that the break after block keeps; empty for the file's.
QString keptEnd(const QTextBlock& block)
{
    // A block's own character format is that of the break before it.
    const int kind = block.next().charFormat().objectType() - kKeptLineEnd;
    return kind >= 0 && kind < lineEnds().size() ? lineEnds().at(kind) : QString();
}

} // namespace

bool SourceFileText::load(const QByteArray& bytes, QTextEdit* editor)
{
    m_byteOrderMark = bytes.startsWith(kByteOrderMark);
    const QByteArray body = m_byteOrderMark ? bytes.mid(kByteOrderMark.size()) : bytes;
    const int nul = body.indexOf('\0');
    const QByteArray shown = nul < 0 ? body : body.left(nul);
    QString text = QString::fromUtf8(shown);
    // The decoder drops a mark at the start; a second one is text.
    if (shown.startsWith(kByteOrderMark))
        text.prepend(QChar(QChar::ByteOrderMark));

    // The file's line end is its first one.
    m_lineEnd = QStringLiteral("\n");
    for (int i = 0; i < text.size(); ++i) {
        const int length = lineEndAt(text, i);
        if (length > 0 && isLineEnd(text.mid(i, length))) {
            m_lineEnd = text.mid(i, length);
            break;
        }
    }

    // The whole text goes in as one change, which is no edit to undo: the
    // runs of lines that end in the file's line end as they are, each line
    // break of another end with its mark.
    QTextDocument* document = editor->document();
    const bool undoRedo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    document->clear();
    const QTextCharFormat plain;
    int lines = 1;
    int run = 0;
    for (int i = 0; i < text.size();) {
        const int length = lineEndAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        const QString end = text.mid(i, length);
        if (end != m_lineEnd) {
            cursor.insertText(text.mid(run, i - run), plain);
            QTextCharFormat kept;
            kept.setObjectType(kKeptLineEnd + lineEnds().indexOf(end));
            cursor.insertBlock(QTextBlockFormat(), kept);
            run = i + length;
        }
        ++lines;
        i += length;
    }
    cursor.insertText(text.mid(run), plain);
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undoRedo);
    document->setModified(false);
    editor->setTextCursor(QTextCursor(document));
    return nul < 0 && document->blockCount() == lines && text.toUtf8() == body;
}

QString SourceFileText::text(const QTextDocument* document) const
{
    QString text;
    if (m_byteOrderMark)
        text += QChar(QChar::ByteOrderMark);
    QString previousEnd;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        text += block.text();
        if (!block.next().isValid())
            break;
        const QString kept = keptEnd(block);
        QString end = kept.isEmpty() ? m_lineEnd : kept;
        // A lone CR and the LF of the empty line after it would read back
        // as one CR LF, losing that line. Only an edit brings them
        // together (a file read has no such pair); the empty line's end is
        // written as CR LF, which adds a CR and keeps every byte the user
        // did not edit.
        if (end == QLatin1String("\n") && previousEnd == QLatin1String("\r") && block.text().isEmpty())
            end = QStringLiteral("\r\n");
        text += end;
        previousEnd = end;
    }
    return text;
}
