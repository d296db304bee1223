#include "sourcefiletext.h"

#include <QHash>
#include <QPair>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// The character format properties of a line break whose line end differs
// from the file's: the line end, and a number that no other break of the
// file has.
const int kLineEndProperty = QTextFormat::UserProperty + 1;
const int kBreakNumberProperty = QTextFormat::UserProperty + 2;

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

// The character format of the line break that ends block.
QTextCharFormat breakFormat(const QTextBlock& block)
{
    // A block's own character format is that of the break before it.
    return block.next().charFormat();
}

// Text the user types or pastes takes the character format at the cursor,
// which after a line break of their own end is that break's: new
// characters, and new line breaks with them, would carry its end. Every
// edit clears what it copied, as a part of the same step for undo, so that
// only the line breaks loaded from the file carry an end; the copied one is
// known as the later of two breaks with one number. Undo and redo bring
// back states cleared so, and find nothing to clear.
class CopiedEnds : public QObject
{
public:
    explicit CopiedEnds(QTextDocument* document) : QObject(document), m_document(document)
    {
        setObjectName(name());
        connect(document, &QTextDocument::contentsChange, this, &CopiedEnds::clear);
    }

    static QString name() { return QStringLiteral("copiedEnds"); }

private:
    void clear(int position, int, int added)
    {
        if (m_clearing || added == 0)
            return;
        // The ranges first: clearing a format joins and splits fragments.
        struct Range
        {
            int start;
            int length;
            QTextCharFormat format;
        };
        QVector<Range> copied;
        QHash<int, int> firstBreaks;
        const int end = position + added;
        for (QTextBlock block = m_document->findBlock(position); block.isValid() && block.position() < end;
             block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(kLineEndProperty))
                    copied.append({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
            const int breakAt = block.position() + block.length() - 1;
            const QVariant number = breakFormat(block).property(kBreakNumberProperty);
            if (!number.isValid() || !block.next().isValid() || breakAt < position || breakAt >= end)
                continue;
            if (firstBreaks.isEmpty())
                firstBreaks = numberedBreaks();
            if (firstBreaks.value(number.toInt()) < block.blockNumber())
                copied.append({breakAt, 1, breakFormat(block)});
        }
        if (copied.isEmpty())
            return;
        m_clearing = true;
        QTextCursor cursor(m_document);
        cursor.joinPreviousEditBlock();
        for (Range& range : copied) {
            cursor.setPosition(range.start);
            cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
            QTextCharFormat& format = range.format;
            format.clearProperty(kLineEndProperty);
            format.clearProperty(kBreakNumberProperty);
            cursor.setCharFormat(format);
        }
        cursor.endEditBlock();
        m_clearing = false;
    }

    // The number of the first block whose break carries each number.
    QHash<int, int> numberedBreaks() const
    {
        QHash<int, int> first;
        for (QTextBlock block = m_document->begin(); block.next().isValid(); block = block.next()) {
            const QVariant number = breakFormat(block).property(kBreakNumberProperty);
            if (number.isValid() && !first.contains(number.toInt()))
                first.insert(number.toInt(), block.blockNumber());
        }
        return first;
    }

    QTextDocument* m_document;
    bool m_clearing = false;
};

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

    // The file's line end is its first one; the lines whose end differs
    // keep their own, by line number.
    m_lineEnd = QStringLiteral("\n");
    for (int i = 0; i < text.size(); ++i) {
        const int length = lineEndAt(text, i);
        if (length > 0 && isLineEnd(text.mid(i, length))) {
            m_lineEnd = text.mid(i, length);
            break;
        }
    }
    QVector<QPair<int, QString>> ownEnds;
    int lines = 1;
    for (int i = 0; i < text.size();) {
        const int length = lineEndAt(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        const QString end = text.mid(i, length);
        if (end != m_lineEnd)
            ownEnds.append({lines - 1, end});
        ++lines;
        i += length;
    }

    // The loaded breaks are no edits: what watches the edits starts after
    // them (it would look through the whole file at each of them).
    QTextDocument* document = editor->document();
    delete document->findChild<QObject*>(CopiedEnds::name(), Qt::FindDirectChildrenOnly);
    editor->setPlainText(text);
    const bool linesKept = document->blockCount() == lines;
    if (linesKept)
        for (int i = 0; i < ownEnds.size(); ++i) {
            const QTextBlock block = document->findBlockByNumber(ownEnds[i].first);
            QTextCursor lineBreak(document);
            lineBreak.setPosition(block.position() + block.length() - 1);
            lineBreak.setPosition(block.position() + block.length(), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            format.setProperty(kLineEndProperty, ownEnds[i].second);
            format.setProperty(kBreakNumberProperty, i);
            lineBreak.mergeCharFormat(format);
        }
    new CopiedEnds(document);
    return nul < 0 && linesKept && text.toUtf8() == body;
}

QString SourceFileText::text(const QTextDocument* document) const
{
    QString text;
    if (m_byteOrderMark)
        text += QChar(QChar::ByteOrderMark);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        text += block.text();
        if (!block.next().isValid())
            break;
        const QVariant own = breakFormat(block).property(kLineEndProperty);
        text += own.isValid() ? own.toString() : m_lineEnd;
    }
    return text;
}
