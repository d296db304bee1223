#include "sourcefiletext.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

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

    QStringList ends;
    for (int i = 0; i < text.size();) {
        const int length = lineEndAt(text, i);
        if (length > 0)
            ends.append(text.mid(i, length));
        i += qMax(length, 1);
    }
    m_lineEnd = QStringLiteral("\n");
    for (const QString& end : ends)
        if (isLineEnd(end)) {
            m_lineEnd = end;
            break;
        }

    editor->setPlainText(text);
    QTextDocument* document = editor->document();
    const bool linesKept = document->blockCount() == ends.size() + 1;
    if (linesKept) {
        QTextBlock block = document->begin();
        for (const QString& end : ends) {
            if (end != m_lineEnd) {
                QTextBlockFormat format = block.blockFormat();
                format.setProperty(kLineEndProperty, end);
                QTextCursor(block).setBlockFormat(format);
            }
            block = block.next();
        }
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
