#include "sourcefiletext.h"

#include <QPair>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>

namespace {

const QByteArray kByteOrderMark("\xEF\xBB\xBF");

// The block format property that holds a line's own line end.
const int kLineEndProperty = QTextFormat::UserProperty + 1;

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

    editor->setPlainText(text);
    QTextDocument* document = editor->document();
    const bool linesKept = document->blockCount() == lines;
    if (linesKept)
        for (const auto& own : ownEnds) {
            const QTextBlock block = document->findBlockByNumber(own.first);
            QTextBlockFormat format = block.blockFormat();
            format.setProperty(kLineEndProperty, own.second);
            QTextCursor(block).setBlockFormat(format);
        }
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
        const QVariant own = block.blockFormat().property(kLineEndProperty);
        text += own.isValid() ? own.toString() : m_lineEnd;
    }
    return text;
}
