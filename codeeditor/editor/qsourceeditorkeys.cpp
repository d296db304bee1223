// Key handling of the source editor: indentation, tab replacement, braces and
// closing partners, and the completion popup.
#include "qsourceeditor.h"

#include "bracketpairs.h"
#include "linecontext.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Letters, digits and the full stop of member paths.
bool isWordCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == QLatin1Char('.');
}

// Characters that end a word and hide the completion popup.
const QString& endOfWord()
{
    static const QString characters = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?,/;'[]\\-=");
    return characters;
}

// Whether the text holds only tabs and spaces.
bool isBlank(const QString& text)
{
    for (const QChar character : text) {
        if (character != QLatin1Char(' ') && character != QLatin1Char('\t'))
            return false;
    }
    return true;
}

bool isReturn(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isCompletionShortcut(const QKeyEvent* e)
{
    return (e->modifiers() & Qt::ControlModifier) && e->key() == Qt::Key_Space;
}

} // namespace

void QSourceEditor::keyPressEvent(QKeyEvent* e)
{
    if (proceedCompleterBegin(e)) {
        proceedCompleterEnd(e);
        return;
    }
    // A read-only editor (the debugger's) only moves, selects and copies.
    if (isReadOnly())
        QTextEdit::keyPressEvent(e);
    else if (handleEditingKey(e))
        return;
    proceedCompleterEnd(e);
}

bool QSourceEditor::handleEditingKey(QKeyEvent* e)
{
    if (indentSelection(e))
        return true;

    const int columns = getIndentationSpaces();
    if (m_autoIndentation && isReturn(e->key()) && charUnderCursor(0) == QLatin1Char('}')
        && charUnderCursor(-1) == QLatin1Char('{')) {
        // Open a block: an inner line one unit deeper, the closing brace on a
        // line of its own, the cursor at the end of the inner line.
        const QString outer = indentation(columns, 0);
        insertPlainText(QStringLiteral("\n") + indentation(columns, 1) + QStringLiteral("\n")
                        + outer);
        for (int i = 0; i <= outer.size(); ++i)
            moveCursor(QTextCursor::Left);
        return true;
    }

    // Stepping over only moves the cursor: the text stays as the user sees
    // it, and no edit is left for Ctrl+Z to take back.
    if (m_autoParentheses && stepsOverPartner(e->text())) {
        moveCursor(QTextCursor::Right);
        return false;
    }
    if (m_autoParentheses && removesInsertedPair(e))
        return false;
    const BracketPair* opened = m_autoParentheses ? openedPair(e->text()) : nullptr;

    // The line break and the new line's indentation are one step for Ctrl+Z:
    // the line break alone was never on screen. Where the break falls inside
    // the leading blanks of a line with text after it, the blanks after the
    // break move down with that text and only those before it are repeated,
    // so that the line keeps exactly its own indentation and the line left
    // behind gains none.
    const bool indents = m_autoIndentation && isReturn(e->key());
    QTextCursor step = textCursor();
    const QTextBlock block = document()->findBlock(step.selectionStart());
    const QString before = block.text().left(step.selectionStart() - block.position());
    const bool textFollows = step.selectionEnd() < block.position() + block.length() - 1;
    const QString newIndentation =
        textFollows && isBlank(before) ? before : indentation(columns, 0);
    if (indents)
        step.beginEditBlock();
    QTextEdit::keyPressEvent(e);
    if (indents) {
        insertPlainText(newIndentation);
        step.endEditBlock();
    }

    if (opened)
        closePair(*opened);
    return false;
}

const BracketPair* QSourceEditor::typedPair(const QString& typed) const
{
    for (const BracketPair& pair : parentheses()) {
        if (typed == QString(pair.opening) || typed == QString(pair.closing))
            return &pair;
    }
    return nullptr;
}

bool QSourceEditor::stepsOverPartner(const QString& typed)
{
    const BracketPair* pair = typedPair(typed);
    if (!pair || typed != QString(pair->closing) || textCursor().hasSelection()
        || charUnderCursor(0) != pair->closing)
        return false;
    // A quote opens and closes alike: it closes only a pair the editor
    // opened, whose closing quote stands right after the cursor, and an
    // escaped quote is part of the string. A bracket steps over any closing
    // bracket of its kind, which is the user's own from then on.
    const QTextCursor cursor = textCursor();
    if (pair->opening == pair->closing
        && escapedAt(cursor.block().text(), cursor.positionInBlock()))
        return false;
    const bool inserted = m_insertedPartners.take(document(), cursor.position());
    return pair->opening != pair->closing || inserted;
}

bool QSourceEditor::removesInsertedPair(QKeyEvent* e)
{
    QTextCursor cursor = textCursor();
    if (e->key() != Qt::Key_Backspace || e->modifiers() != Qt::NoModifier
        || cursor.hasSelection()
        || !m_insertedPartners.takePairAround(document(), cursor.position()))
        return false;
    const int position = cursor.position();
    cursor.setPosition(position - 1);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    return true;
}

const BracketPair* QSourceEditor::openedPair(const QString& typed) const
{
    const BracketPair* pair = typedPair(typed);
    if (!pair || typed != QString(pair->opening))
        return nullptr;
    if (pair->opening != pair->closing)
        return pair;
    // A quote right after a word is an apostrophe or closes a literal; an
    // escaped quote, or one inside a string or a comment, is plain text.
    const QTextCursor cursor = textCursor();
    const QTextBlock block = document()->findBlock(cursor.selectionStart());
    const int column = cursor.selectionStart() - block.position();
    const QString text = block.text();
    if ((column > 0 && text.at(column - 1).isLetterOrNumber()) || escapedAt(text, column))
        return nullptr;
    return insideStringOrComment(text, column) ? nullptr : pair;
}

void QSourceEditor::closePair(const BracketPair& pair)
{
    insertPlainText(QString(pair.closing));
    moveCursor(QTextCursor::Left);
    m_insertedPartners.add(document(), textCursor().position());
}

namespace {

// The position after an edit that inserts (count > 0) or removes (count < 0)
// characters at `at`. A position at `at` stays in front of inserted text
// when `before` is true and follows it otherwise; a position inside removed
// text goes to where it was.
int shifted(int position, int at, int count, bool before)
{
    if (count >= 0)
        return position > at || (position == at && !before) ? position + count : position;
    if (position >= at - count)
        return position + count;
    return qMin(position, at);
}

} // namespace

bool QSourceEditor::indentSelection(QKeyEvent* e)
{
    const bool indent = e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier;
    const bool unindent = e->key() == Qt::Key_Backtab
        || (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ShiftModifier));
    if (!indent && !unindent)
        return false;

    const QString unit = m_tabReplace ? m_tabReplacement : QStringLiteral("\t");
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        if (indent)
            insertPlainText(unit);
        else
            unindentLine();
        return true;
    }
    // Each line in the selection gets its unit where it starts, or loses the
    // leading blanks that Shift+Tab takes from that line alone; the line
    // breaks stay as they are, so that each line keeps its own line end.
    // A line where the selection ends at its start is not in the selection,
    // unless this is the selection the last such key left and that line was
    // in it then.
    int start = cursor.selectionStart();
    int end = cursor.selectionEnd();
    const QTextBlock first = document()->findBlock(start);
    QTextBlock last = document()->findBlock(end);
    if (cursor.anchor() == m_indentedLines.anchor && cursor.position() == m_indentedLines.position)
        last = document()->findBlockByNumber(m_indentedLines.lastBlock);
    else if (last != first && end == last.position())
        last = last.previous();
    cursor.beginEditBlock();
    for (QTextBlock block = first;; block = block.next()) {
        const int at = block.position();
        QTextCursor line(document());
        line.setPosition(at);
        int count = 0;
        if (indent) {
            line.insertText(unit);
            count = unit.size();
        } else {
            count = -leadingUnit(block.text());
            line.setPosition(at - count, QTextCursor::KeepAnchor);
            line.removeSelectedText();
        }
        // The text inserted at the selection's start belongs to it.
        start = shifted(start, at, count, true);
        end = shifted(end, at, count, false);
        if (block == last)
            break;
    }
    cursor.endEditBlock();
    // The same text stays selected, with the cursor at its start.
    cursor.setPosition(end);
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    m_indentedLines = {end, start, last.blockNumber()};
    return true;
}

void QSourceEditor::unindentLine()
{
    const QTextBlock block = textCursor().block();
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + leadingUnit(block.text()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

int QSourceEditor::leadingUnit(const QString& line) const
{
    int columns = 0;
    int count = 0;
    while (count < line.size() && columns < tabColumns()
           && (line.at(count) == QLatin1Char(' ') || line.at(count) == QLatin1Char('\t'))) {
        columns = line.at(count) == QLatin1Char('\t') ? nextTabStop(columns) : columns + 1;
        ++count;
    }
    return count;
}

QString QSourceEditor::indentation(int columns, int extraUnits) const
{
    if (m_tabReplace)
        return QString(columns + extraUnits * m_tabReplacement.size(), QLatin1Char(' '));
    return QString(columns / tabColumns() + extraUnits, QLatin1Char('\t'));
}

int QSourceEditor::tabColumns() const
{
    return qMax(1, m_tabReplacement.size());
}

int QSourceEditor::nextTabStop(int column) const
{
    return (column / tabColumns() + 1) * tabColumns();
}

int QSourceEditor::getIndentationSpaces()
{
    const QString text = textCursor().block().text();
    int columns = 0;
    for (const QChar character : text) {
        if (character == QLatin1Char(' '))
            ++columns;
        else if (character == QLatin1Char('\t'))
            columns = nextTabStop(columns);
        else
            break;
    }
    return columns;
}

void QSourceEditor::setCompleter(QCompleter* completer)
{
    if (m_completer)
        QObject::disconnect(m_completer, nullptr, this, nullptr);
    m_completer = completer;
    if (!m_completer)
        return;
    m_completer->setWidget(this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    connect(m_completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            &QSourceEditor::insertCompletion);
}

QCompleter* QSourceEditor::completer() const
{
    return m_completer;
}

int QSourceEditor::wordStart() const
{
    const QTextCursor cursor = textCursor();
    const QString text = cursor.block().text();
    int index = cursor.positionInBlock();
    while (index > 0 && isWordCharacter(text.at(index - 1)))
        --index;
    return cursor.block().position() + index;
}

QString QSourceEditor::wordUnderCursor() const
{
    const QTextCursor cursor = textCursor();
    const int start = wordStart();
    return cursor.block().text().mid(start - cursor.block().position(),
                                     cursor.position() - start);
}

void QSourceEditor::insertCompletion(const QString& text)
{
    if (!m_completer || m_completer->widget() != this || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    cursor.setPosition(wordStart());
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    setTextCursor(cursor);
}

bool QSourceEditor::proceedCompleterBegin(QKeyEvent* e)
{
    // A read-only text offers no completion to insert.
    if (!m_completer || isReadOnly())
        return false;
    if (m_completer->popup()->isVisible()) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Choosing what is typed already would swallow the key: the line
            // breaks instead.
            if (chosenCompletion().isEmpty() || chosenCompletion() == wordUnderCursor()) {
                m_completer->popup()->hide();
                return false;
            }
            Q_FALLTHROUGH();
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // The popup takes these through its own event filter.
            e->ignore();
            return true;
        default:
            break;
        }
    }
    return isCompletionShortcut(e);
}

QString QSourceEditor::chosenCompletion() const
{
    const QModelIndex current = m_completer->popup()->currentIndex();
    if (!current.isValid())
        return QString();
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(current.model());
    return m_completer->pathFromIndex(proxy ? proxy->mapToSource(current) : current);
}

void QSourceEditor::proceedCompleterEnd(QKeyEvent* e)
{
    if (!m_completer || isReadOnly())
        return;
    QAbstractItemView* popup = m_completer->popup();
    // Ctrl+Space carries no text on some platforms; it is known by its key.
    const bool shortcut = isCompletionShortcut(e);
    if (!shortcut) {
        const bool modified = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if ((modified && e->text().isEmpty()) || e->key() == Qt::Key_Delete)
            return;
    }

    // The prefix is always the text before the cursor, also after a ".", so
    // a member path continues from what stands there.
    const QString prefix = wordUnderCursor();
    if (!shortcut
        && (e->text().isEmpty() || (prefix.size() < 2 && e->key() != Qt::Key_Period)
            || endOfWord().contains(e->text().right(1)))) {
        popup->hide();
        return;
    }

    if (prefix != m_completer->completionPrefix()) {
        m_completer->setCompletionPrefix(prefix);
        popup->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    }
    QRect rect = cursorRect();
    rect.setWidth(popup->sizeHintForColumn(0) + popup->verticalScrollBar()->sizeHint().width());
    m_completer->complete(rect);
}
