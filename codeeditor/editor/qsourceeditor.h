#pragma once

#include "insertedpartners.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QVector>

#include <functional>

struct BracketPair;
class QCompleter;
class QFramedTextAttribute;
class QLineNumberArea;
class QStyleSyntaxHighlighter;
class QSyntaxStyle;

// The source editor: a text edit with a line-number gutter, colours from a
// colour scheme, a mark on the current line and on the bracket that matches
// the one next to the cursor, outlines around every occurrence of a selected
// word, plain-text pasting and copying, indentation and bracket-closing keys,
// and a hook for a completion popup. A tab shows as wide as the tab width in
// columns of the font, and every count of columns uses that width.
//
// Until a scheme is set, everything that draws with one uses empty formats and
// the palette stays as it is. A read-only editor changes no text on any key.
class QSourceEditor : public QTextEdit
{
    Q_OBJECT

public:
    explicit QSourceEditor(QWidget* parent = nullptr);

    // Installs the highlighter on the document and colours the text at once;
    // null removes the current one. The editor does not own it.
    void setHighlighter(QStyleSyntaxHighlighter* highlighter);

    // Colours the editor, its gutter, the outlines and the highlighting with
    // the scheme; null keeps the palette. The editor does not own it.
    void setSyntaxStyle(QSyntaxStyle* style);

    void setAutoIndentation(bool enabled);
    bool autoIndentation() const;
    void setAutoParentheses(bool enabled);
    bool autoParentheses() const;
    void setTabReplace(bool enabled);
    bool tabReplace() const;
    // The tab width: Tab inserts this many spaces while tab replace is on (0
    // or less none), and a tab shows this many columns wide (at least one).
    void setTabReplaceSize(int size);
    int tabReplaceSize() const;
    // Shows tabs and spaces; the document's other text options stay.
    void setVisualizeWhitespace(bool enabled);
    bool visualizeWhitespace() const;

    // Installs the completion popup provider (null removes it): the editor
    // becomes its widget and the chosen entry replaces the word before the
    // cursor. The editor does not own it.
    void setCompleter(QCompleter* completer);
    QCompleter* completer() const;

public slots:
    // Replaces the run of word characters before the cursor with the text,
    // when the completer serves this editor.
    void insertCompletion(const QString& text);
    // Reserves the gutter's width as the left viewport margin.
    void updateLineNumberAreaWidth(int);
    // Brings the gutter up to date for a painted viewport rectangle.
    void updateLineNumberArea(const QRect& rect);
    // Rebuilds the current-line and bracket marks.
    void updateExtraSelection();
    // Applies the scheme's colours and the highlighting again.
    void updateStyle();
    // Outlines the occurrences of a selected whole word.
    void onSelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // The completion popup serves the editor in view: it closes when the
    // editor is hidden (its page turned away), so no key meant for what is
    // shown then chooses a completion into the hidden text.
    void hideEvent(QHideEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    // The selected characters as they stand, with "\n" between lines.
    QMimeData* createMimeDataFromSelection() const override;

    // The character at the cursor's place in its block plus the offset; the
    // null character outside the block.
    QChar charUnderCursor(int offset = 0) const;
    void highlightCurrentLine(QList<QTextEdit::ExtraSelection>& extraSelection);
    void highlightParenthesis(QList<QTextEdit::ExtraSelection>& extraSelection);
    // Makes the cursor's selected text the word whose occurrences are outlined.
    void handleSelectionQuery(QTextCursor cursor);
    // The occurrences of the outlined word in the blocks in view.
    QVector<QTextCursor> visibleOccurrences() const;

    void initDocumentLayoutHandlers();
    void initFont();
    void performConnections();

    // The number of the first block in view.
    int getFirstVisibleBlock() const;
    // Places the gutter over the left margin.
    void updateLineGeometry();

    // The indentation of the cursor's line in character columns.
    int getIndentationSpaces();
    // The run of letters, digits and "." before the cursor.
    QString wordUnderCursor() const;
    // Whether the completer takes the key before the editor sees it. Return
    // and Enter break the line when the list offers nothing beyond the word
    // typed.
    bool proceedCompleterBegin(QKeyEvent* e);
    // Updates, shows or hides the popup after the key took effect.
    void proceedCompleterEnd(QKeyEvent* e);

private:
    friend class QLineNumberArea;

    // Runs work that re-colours the document (attaching, detaching or
    // re-running a highlighter) while the layout only drops its lines, then
    // lays the document out once, keeping the view where it was.
    void recolourWithoutRelayout(const std::function<void()>& work);
    // Tab and Shift+Tab; true when the key was handled. Without a selection
    // Tab inserts one unit and Shift+Tab takes one unit of leading blanks;
    // with one, every line in it gets one unit or loses one unit of leading
    // blanks at its start.
    bool indentSelection(QKeyEvent* e);
    // Removes one unit of leading blanks of the cursor's line.
    void unindentLine();
    // The number of leading characters that Shift+Tab takes from the line:
    // blanks up to a tab width of columns (a tab, or up to that many
    // spaces), never anything else.
    int leadingUnit(const QString& line) const;
    // Backspace between an opener and the closer the editor put in after
    // it removes both, while the cursor has not left the pair since it was
    // typed; true when it did.
    bool removesInsertedPair(QKeyEvent* e);
    // The completion that Return or Enter would choose from the popup; empty
    // for none.
    QString chosenCompletion() const;
    // The steps of keyPressEvent that change the text around the base
    // handling; true when the key was handled completely.
    bool handleEditingKey(QKeyEvent* e);
    // The first pair that the typed text opens or closes; null for none.
    const BracketPair* typedPair(const QString& typed) const;
    // Whether the typed closing bracket or quote stands right after the
    // cursor already, so that typing it only moves the cursor over it. A
    // quote steps over only a closing quote the editor put in, and never
    // after an escaping backslash.
    bool stepsOverPartner(const QString& typed);
    // The pair whose partner the typed text gets: an opening bracket always,
    // a quote only where it opens a literal (not after a letter or a digit,
    // not after an escaping backslash, and not inside a string or a
    // comment); null for none. Asked before the typed text goes in.
    const BracketPair* openedPair(const QString& typed) const;
    // After the base handling inserted the opening character: gives it its
    // partner.
    void closePair(const BracketPair& pair);
    // The indentation of a line of the given columns, plus extra units.
    QString indentation(int columns, int extraUnits) const;
    // The columns a tab takes: the tab width, at least one.
    int tabColumns() const;
    // The column that a tab reaches from the given column.
    int nextTabStop(int column) const;
    // Sets the tab stops to the tab width in columns of the font.
    void updateTabStops();
    // The start of the run of word characters before the cursor.
    int wordStart() const;
    void paintOccurrences();
    QTextCharFormat styleFormat(const QString& name) const;

    QStyleSyntaxHighlighter* m_highlighter = nullptr;
    QSyntaxStyle* m_syntaxStyle = nullptr;
    QLineNumberArea* m_lineNumberArea = nullptr;
    QCompleter* m_completer = nullptr;
    QFramedTextAttribute* m_framedAttribute = nullptr;
    bool m_autoIndentation = true;
    bool m_visualizeWhitespace = false;
    bool m_autoParentheses = true;
    bool m_tabReplace = true;
    QString m_tabReplacement = QString(4, ' ');
    InsertedPartners m_insertedPartners;
    // The lines that the last Tab or Shift+Tab on a selection indented and
    // the selection it left, so that the next one on that selection takes
    // the same lines, also where its end came to a line start. Cleared by
    // every change of the text.
    struct IndentedLines
    {
        int anchor = -1;
        int position = -1;
        int lastBlock = -1;
    } m_indentedLines;
    // The selected word whose occurrences are outlined; empty for none.
    QString m_occurrenceText;
};
