// The find/replace bar below the editor: searching the file in the editor
// forward and backward with one wrap-around, the search growing as the user
// types, and replacing the selected match or every exact match where the
// text may be edited.

#include "kolmprojectwindow.h"
#include "ui_kolmprojectwindow.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Whether every no-break space of text stands at its place in line.
bool noBreakSpacesFit(const QString& line, int at, const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QChar::Nbsp && line.at(at + i) != QChar::Nbsp)
            return false;
    }
    return true;
}

// Where text occurs in the document within one line, letter case ignored:
// forward from `from`, or backward from before it, as the document's own
// find looks. That find reads each no-break space of the document as a
// plain space, so a find text holding one would never match; here a plain
// space of the find text matches either space, a no-break space only its
// like. Every other character, a line separator too, matches itself.
QTextCursor findText(QTextDocument* document, const QString& text, int from, bool backward)
{
    const int position = backward ? from - 1 : from;
    if (position < 0)
        return QTextCursor();
    QString plain = text;
    plain.replace(QChar::Nbsp, QLatin1Char(' '));
    QTextBlock block = document->findBlock(position);
    int offset = position - block.position();
    while (block.isValid()) {
        const QString line = block.text();
        QString searched = line;
        searched.replace(QChar::Nbsp, QLatin1Char(' '));
        while (offset >= 0 && offset <= searched.size()) {
            const int at = backward ? searched.lastIndexOf(plain, offset, Qt::CaseInsensitive)
                                    : searched.indexOf(plain, offset, Qt::CaseInsensitive);
            if (at < 0)
                break;
            if (noBreakSpacesFit(line, at, text)) {
                QTextCursor match(document);
                match.setPosition(block.position() + at);
                match.setPosition(block.position() + at + text.size(), QTextCursor::KeepAnchor);
                return match;
            }
            offset = backward ? at - 1 : at + 1;
        }
        block = backward ? block.previous() : block.next();
        offset = backward ? block.length() - 2 : 0;
    }
    return QTextCursor();
}

} // namespace

void KolmProjectWindow::showFindReplace()
{
    if (m_findToggle && !ui->codeFindReplaceWidget->isHidden()) {
        ui->codeFindReplaceWidget->hide();
        ui->codeEditor->setFocus(Qt::OtherFocusReason);
        return;
    }
    ui->codeFindReplaceWidget->show();
    const QTextCursor cursor = ui->codeEditor->textCursor();
    if (cursor.hasSelection()) {
        const QSignalBlocker blocker(ui->codeFindEdit);
        ui->codeFindEdit->setText(cursor.selectedText());
    }
    ui->codeFindEdit->setFocus(Qt::OtherFocusReason);
    ui->codeFindEdit->selectAll();
    on_codeFindEdit_textChanged(ui->codeFindEdit->text());
}

void KolmProjectWindow::on_codeFindEdit_textChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    // From the start of the current match, so that the match grows while
    // the text there goes on with what is typed.
    m_searchPosition = ui->codeEditor->textCursor().selectionStart();
    codeSearchNext(text, true);
}

void KolmProjectWindow::on_codeFindNextButton_clicked()
{
    const QString text = ui->codeFindEdit->text();
    if (text.isEmpty())
        return;
    if (m_searchPosition < 0)
        m_searchPosition = 0;
    codeSearchNext(text, true);
}

void KolmProjectWindow::on_codeFindPrevButton_clicked()
{
    const QString text = ui->codeFindEdit->text();
    if (text.isEmpty())
        return;
    if (m_searchPosition < 0)
        m_searchPosition = ui->codeEditor->textCursor().position();
    if (m_searchPosition == 0)
        m_searchPosition = documentEnd();
    codeSearchPrev(text, true);
}

int KolmProjectWindow::documentEnd() const
{
    QTextCursor end(ui->codeEditor->document());
    end.movePosition(QTextCursor::End);
    return end.position();
}

void KolmProjectWindow::selectMatch(const QTextCursor& match)
{
    QTextDocument* document = ui->codeEditor->document();
    const bool wasModified = document->isModified();
    m_searchPosition = match.selectionEnd();
    QTextCursor selection(document);
    selection.setPosition(match.selectionStart());
    selection.setPosition(match.selectionEnd(), QTextCursor::KeepAnchor);
    ui->codeEditor->setTextCursor(selection);
    if (!wasModified)
        document->setModified(false);
}

// A text that occurs nowhere leaves the search position where it was.
bool KolmProjectWindow::codeSearchNext(const QString& text, bool wrap)
{
    const int from = m_searchPosition;
    const QTextCursor match = findText(ui->codeEditor->document(), text, m_searchPosition, false);
    if (!match.isNull()) {
        selectMatch(match);
        return true;
    }
    if (wrap) {
        m_searchPosition = 0;
        if (codeSearchNext(text, false))
            return true;
    }
    m_searchPosition = from;
    return false;
}

bool KolmProjectWindow::codeSearchPrev(const QString& text, bool wrap)
{
    const int from = m_searchPosition;
    QTextDocument* document = ui->codeEditor->document();
    QTextCursor match = findText(document, text, m_searchPosition - 1, true);
    if (!match.isNull() && match.selectionEnd() >= m_searchPosition) {
        // The current match: look before it.
        m_searchPosition = match.selectionEnd() - text.size();
        match = findText(document, text, m_searchPosition, true);
    }
    if (!match.isNull()) {
        selectMatch(match);
        return true;
    }
    if (wrap) {
        m_searchPosition = documentEnd();
        if (codeSearchPrev(text, false))
            return true;
    }
    m_searchPosition = from;
    return false;
}

void KolmProjectWindow::on_codeReplaceButton_clicked()
{
    const QString text = ui->codeFindEdit->text();
    if (text.isEmpty() || !editable())
        return;
    QTextCursor cursor = ui->codeEditor->textCursor();
    if (cursor.selectedText() != text)
        return;
    cursor.insertText(ui->codeReplaceEdit->text());
    ui->codeEditor->setTextCursor(cursor);
    // Go on right after the inserted text, so that neither the replacement
    // nor an occurrence just behind it is skipped or found again.
    m_searchPosition = cursor.position();
    codeSearchNext(text, true);
}

void KolmProjectWindow::on_codeReplaceAllButton_clicked()
{
    const QString text = ui->codeFindEdit->text();
    if (text.isEmpty() || !editable())
        return;
    const QString replacement = ui->codeReplaceEdit->text();
    QTextDocument* document = ui->codeEditor->document();
    QTextCursor edit(document);
    bool replaced = false;
    int from = 0;
    for (;;) {
        const QTextCursor match = findText(document, text, from, false);
        if (match.isNull())
            break;
        if (match.selectedText() != text) {
            from = match.selectionEnd();
            continue;
        }
        if (!replaced) {
            edit.beginEditBlock();
            replaced = true;
        }
        edit.setPosition(match.selectionStart());
        edit.setPosition(match.selectionEnd(), QTextCursor::KeepAnchor);
        edit.insertText(replacement);
        from = edit.position();
    }
    if (!replaced)
        return;
    edit.endEditBlock();
    ui->codeEditor->setTextCursor(edit);
    m_searchPosition = edit.position();
}
