/*
 * Drives a source editor through simulated key presses and checks its text, cursor and selection
 * afterwards. It covers Tab and Shift+Tab indentation, Enter with automatic indentation, automatic
 * bracket and quote pairs, read-only behaviour and a QCompleter popup. Most cases are
 * table-driven: each _data slot fills rows that its matching slot fetches with QFETCH. The slot
 * then builds a fresh EditorProbe, sets the starting text with cursor markers, sends keys through
 * the press helper and compares the marked text. The keys test also presses Ctrl+Z until nothing
 * is left to undo and requires every text it brings back to be one seen while typing.
 */
#include "editor_probe.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QStringListModel>
#include <QtTest>

namespace {

// Presses the keys: "<Tab>", "<Backtab>", "<Shift+Tab>", "<Return>",
// "<Enter>", "<Delete>", "<Backspace>", "<Ctrl+Space>", "<Shift+Down>",
// "<Left>", "<Right>" name one key each; any other entry is typed character
// by character. The editor's text after every key goes to `seen`, when given.
void press(QTextEdit* widget, const QStringList& keys, QStringList* seen = nullptr)
{
    // Lookup table from an entry's bracketed name to the key and modifiers sent for it. Besides
    // the names listed above it also holds "<Escape>". Backtab is sent with Shift held.
    static const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } named[] = {
        {"<Tab>", Qt::Key_Tab, Qt::NoModifier},
        {"<Backtab>", Qt::Key_Backtab, Qt::ShiftModifier},
        {"<Shift+Tab>", Qt::Key_Tab, Qt::ShiftModifier},
        {"<Return>", Qt::Key_Return, Qt::NoModifier},
        {"<Enter>", Qt::Key_Enter, Qt::KeypadModifier},
        {"<Delete>", Qt::Key_Delete, Qt::NoModifier},
        {"<Backspace>", Qt::Key_Backspace, Qt::NoModifier},
        {"<Escape>", Qt::Key_Escape, Qt::NoModifier},
        {"<Ctrl+Space>", Qt::Key_Space, Qt::ControlModifier},
        {"<Shift+Down>", Qt::Key_Down, Qt::ShiftModifier},
        {"<Left>", Qt::Key_Left, Qt::NoModifier},
        {"<Right>", Qt::Key_Right, Qt::NoModifier},
    };
    // Snapshots the whole plain text after each single key, so an entry such as "(x)" adds one
    // text per character; undo states are matched against these intermediate snapshots.
    auto record = [widget, seen] {
        if (seen)
            seen->append(widget->toPlainText());
    };
    // Each entry is matched against the whole table first, and only an entry that names no key
    // falls through to be typed, so "<Tab>" is never typed as five characters.
    for (const QString& entry : keys) {
        bool found = false;
        for (const auto& key : named) {
            if (entry == QLatin1String(key.name)) {
                QTest::keyClick(widget, key.key, key.modifiers);
                record();
                found = true;
            }
        }
        if (found)
            continue;
        // Every character is its own key click and its own snapshot, so the editor's per-key
        // handling, such as pairing or stepping over closers, runs as it does for a user.
        for (const QChar character : entry) {
            // The character is sent as a Latin-1 char, so entries are expected to be plain ASCII,
            // as every row in this file is.
            QTest::keyClick(widget, character.toLatin1());
            record();
        }
    }
}

// The editor's texts after each Ctrl+Z, until there is nothing left to undo.
QStringList undoAll(QTextEdit* editor)
{
    QStringList texts;
    // The bound of 100 presses ends the loop even if the document keeps reporting undo as
    // available. The list is in undo order, newest state first.
    for (int i = 0; i < 100 && editor->document()->isUndoAvailable(); ++i) {
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        texts << editor->toPlainText();
    }
    return texts;
}

// What a tab indents by, in columns: the tab width.
int tabColumns(const QSourceEditor& editor)
{
    // The width set by setTabReplaceSize doubles as the number of columns a tab spans; callers
    // build runs of this many spaces from it.
    return editor.tabReplaceSize();
}

} // namespace

// Qt Test class whose private slots the test runner calls one by one. A slot with a matching _data
// slot is run once per row that data slot adds.
class SourceEditorKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void indentStepIsForgottenOnAnEdit_data();
    void indentStepIsForgottenOnAnEdit();
    void enterKeepsTabIndentation();
    void tabShowsTabWidthColumns_data();
    void tabShowsTabWidthColumns();
    void readOnlyEditorKeepsItsText_data();
    void readOnlyEditorKeepsItsText();
    void readOnlyEditorTakesNoInsertion_data();
    void readOnlyEditorTakesNoInsertion();
    void completion_data();
    void completion();
    void choosingAnEntryReplacesTheWord_data();
    void choosingAnEntryReplacesTheWord();
    void popupKeysAreLeftToThePopup_data();
    void popupKeysAreLeftToThePopup();
    void enterAfterACompleteWordBreaksTheLine_data();
    void enterAfterACompleteWordBreaksTheLine();
    void ctrlSpaceWithoutText();
    void completerCanBeReplaced();
    void oneCompleterFollowsTheFocus();

private:
    // Installs the completer and shows the editor, failing the test if it cannot be shown; the
    // popup's visibility is checked only on shown editors. QVERIFY returns from this helper only,
    // so the caller continues after a failure here.
    void showWithCompleter(EditorProbe& editor, QCompleter& completer);
    // Shows the empty editor with the completer and types the text.
    void typeWithCompleter(EditorProbe& editor, QCompleter& completer, const QString& typed);
};

void SourceEditorKeysTest::keys_data()
{
    // Columns: starting marked text, keys, expected marked text, the three editor switches, the
    // expected undo texts (empty means unchecked) and the tab width.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("tabReplace");
    QTest::addColumn<bool>("autoIndentation");
    QTest::addColumn<bool>("autoParentheses");
    QTest::addColumn<QStringList>("undone");
    QTest::addColumn<int>("tabWidth");

    // "|" marks the cursor, "^" the other end of a selection. `undone` lists
    // the texts that Ctrl+Z pressed again and again brings back, when a row
    // names them; in every row each of them is a text seen while typing.
    auto row = [](const char* name, const QString& before, const QStringList& keys,
                  const QString& after, bool tabReplace = true, bool autoIndentation = true,
                  bool autoParentheses = true, int tabWidth = 4) {
        // The undone column stays empty, so keys() only checks that undo returns to texts seen
        // while typing, not their exact sequence.
        QTest::newRow(name) << before << keys << after << tabReplace << autoIndentation
                            << autoParentheses << QStringList() << tabWidth;
    };
    // Rows with an undo list always use the defaults: spaces for tabs, auto indentation and pairs
    // on, width 4.
    auto undoRow = [](const char* name, const QString& before, const QStringList& keys,
                      const QString& after, const QStringList& undone) {
        QTest::newRow(name) << before << keys << after << true << true << true << undone << 4;
    };
    // With replacement on and width 4, Tab at column 2 inserts four spaces after "ab", not just
    // enough to reach the next stop.
    row("tab inserts spaces", "ab|", {"<Tab>"}, "ab    |");
    row("tab inserts a tab character", "ab|", {"<Tab>"}, "ab\t|", false);
    // With a selection, every touched line is indented. The selection is widened to whole lines,
    // with the cursor now at the start and the anchor at the end.
    row("tab indents selected lines", "^a\nb|", {"<Tab>"}, "|    a\n    b^");
    row("tab indents selected lines with tabs", "^a\nb|", {"<Tab>"}, "|\ta\n\tb^", false);
    row("tab from the middle of a line indents the whole line", "a^b\nc|", {"<Tab>"},
        "    a|b\n    c^");
    row("shift+tab unindents selected lines", "^    a\n    b|", {"<Backtab>"}, "|a\nb^");
    row("tab with shift unindents selected lines", "^    a\n    b|", {"<Shift+Tab>"},
        "|a\nb^");
    row("indent and unindent again", "^a\nb|", {"<Tab>", "<Backtab>"}, "|a\nb^");
    // Each line loses at most one unit: six spaces become two, two spaces become none, and "c"
    // without indentation stays as it is.
    row("unindent up to a unit of blanks", "^      a\n  b\nc|", {"<Backtab>"}, "|  a\nb\nc^");
    // Without a selection, the cursor's line loses one unit of four spaces and the cursor stays
    // after "a".
    row("unindent six spaces by four", "      a|", {"<Backtab>"}, "  a|");
    row("unindent two spaces", "  a|", {"<Backtab>"}, "a|");

    // Shift+Tab without a selection takes one unit of leading blanks: a tab,
    // or up to a tab width of spaces, and never code or a line break.
    const QString block = "void f() {\n\tx|\n\ty = 2;\n}\n";
    row("unindent a tab", block, {"<Backtab>"}, "void f() {\nx|\n\ty = 2;\n}\n");
    // A leading tab is one whole unit whatever the width, so width 8 gives the same result as
    // width 4.
    row("unindent a tab, width 8", block, {"<Backtab>"}, "void f() {\nx|\n\ty = 2;\n}\n",
        true, true, true, 8);
    row("unindent a tab before a declaration", "\tint a = 1;|", {"<Backtab>"}, "int a = 1;|");
    // Only one of the two tabs goes, and the cursor that sat between indentation and "x" stays
    // before "x".
    row("unindent one of two tabs", "\t\t|x", {"<Backtab>"}, "\t|x");
    row("unindent a tab, tabs in use", "\t\tx|", {"<Backtab>"}, "\tx|", false);
    // Two spaces and a tab reach the first stop at column 4, so together they form one unit and
    // all three characters go.
    row("unindent spaces that fill a tab stop with a tab", "  \tx|", {"<Backtab>"}, "x|");
    // Four spaces fill a whole stop by themselves, so they are the unit and the tab behind them
    // remains.
    row("unindent spaces before a tab", "    \tx|", {"<Backtab>"}, "\tx|");
    // With nothing to remove, text and cursor are unchanged.
    row("unindent a line without indentation", "a\nx|\nb", {"<Backtab>"}, "a\nx|\nb");
    row("unindent an empty line", "a\n|\nb", {"<Backtab>"}, "a\n|\nb");

    // Shift+Tab on a selection takes from each line the same unit as on
    // that line alone, as one step for Ctrl+Z; Tab then Shift+Tab gives
    // back every byte.
    undoRow("unindent tab-indented lines", "^\ta\n\tb\n\tc|", {"<Backtab>"}, "|a\nb\nc^",
            {"\ta\n\tb\n\tc"});
    // Each line loses one tab, so the line with two keeps one.
    row("unindent one of two tabs on each line", "^\t\ta\n\tb|", {"<Backtab>"}, "|\ta\nb^");
    // At width 4: "\tw" loses its tab, "    x" its four spaces, "  \ty" two spaces plus the tab
    // that closes the stop, "      z" four of its six spaces, and "v" nothing.
    row("unindent tab- and space-indented lines", "^\tw\n    x\n  \ty\n      z\nv|",
        {"<Backtab>"}, "|w\nx\ny\n  z\nv^");
    // With tabs in use, the unit is still a tab or up to four spaces; "  c" has fewer than a
    // width, so both spaces go.
    row("unindent spaces and tabs, tabs in use", "^    a\n\t\tb\n  c|", {"<Backtab>"},
        "|a\n\tb\nc^", false);
    // At width 8, a tab is one unit, ten spaces lose eight and keep two, and four spaces, fewer
    // than a width, all go.
    row("unindent tabs and spaces, width 8", "^\ta\n          b\n    c|", {"<Backtab>"},
        "|a\n  b\nc^", true, true, true, 8);
    const QString mixed = "^\tw\n  x\n    \ty\nz|";
    // Tab adds one unit to each line and Shift+Tab removes exactly that unit, so mixed indentation
    // comes back unchanged for either tab setting and for width 8.
    row("indent and unindent tab- and space-indented lines", mixed, {"<Tab>", "<Backtab>"},
        "|\tw\n  x\n    \ty\nz^");
    row("indent and unindent mixed lines, tabs in use", mixed, {"<Tab>", "<Backtab>"},
        "|\tw\n  x\n    \ty\nz^", false);
    row("indent and unindent mixed lines, width 8", mixed, {"<Tab>", "<Backtab>"},
        "|\tw\n  x\n    \ty\nz^", true, true, true, 8);

    // Shift+Tab on a selection keeps the same text selected, and Tab then
    // brings back every byte.
    const QString lines = "if (a) {\n    x = 1;\n    y = 2;\n}\n";
    // The selection runs from after "x = 1" into the four spaces of the next line. After
    // unindenting, it still spans from after "x = 1" to the start of "y".
    row("unindent a selection that ends inside a unit", "if (a) {\n    x = 1^;\n |   y = 2;\n}\n",
        {"<Backtab>"}, "if (a) {\nx = 1|;\n^y = 2;\n}\n");
    // Right after Shift+Tab, that selection still counts the last line although it now ends at its
    // column 0, so Tab restores both lines. indentStepIsForgottenOnAnEdit checks when this stops.
    row("unindent and indent a selection that ends inside a unit",
        "if (a) {\n    x = 1^;\n |   y = 2;\n}\n", {"<Backtab>", "<Tab>"},
        "if (a) {\n    x = 1|;\n    ^y = 2;\n}\n");
    // The selection ends two spaces into the second line's four; both lines lose their full unit
    // and that end moves to the start of "y".
    row("unindent lines to a column inside a unit", "if (a) {\n^    x = 1;\n  |  y = 2;\n}\n",
        {"<Backtab>"}, "if (a) {\n|x = 1;\n^y = 2;\n}\n");
    row("unindent and indent lines to a column inside a unit",
        "if (a) {\n^    x = 1;\n  |  y = 2;\n}\n", {"<Backtab>", "<Tab>"},
        "if (a) {\n|    x = 1;\n    ^y = 2;\n}\n");

    // A line where the selection ends at its column 0 is not in it.
    row("tab on lines selected downwards", "if (a) {\n|x = 1;\ny = 2;\n}\n",
        {"<Shift+Down>", "<Shift+Down>", "<Tab>"}, "if (a) {\n|    x = 1;\n    y = 2;\n^}\n");
    // Two Shift+Down moves end the selection at column 0 of the "    }" line, so that line keeps
    // its four spaces while the two above lose theirs.
    row("shift+tab on lines selected downwards", "if (a) {\n|    x = 1;\n    y = 2;\n    }\n",
        {"<Shift+Down>", "<Shift+Down>", "<Backtab>"}, "if (a) {\n|x = 1;\ny = 2;\n^    }\n");
    // "b" is not indented because the selection ends at its column 0.
    row("tab on a selection that ends at a line start", "^a\n|b", {"<Tab>"}, "|    a\n^b");
    // The empty line gets one unit more than the brace line, and the closing brace moves to its
    // own line at the brace line's indentation.
    row("enter between braces", "    f() {|}", {"<Return>"}, "    f() {\n        |\n    }");
    row("keypad enter between braces", "{|}", {"<Enter>"}, "{\n    |\n}");
    // One Ctrl+Z removes the line break and the copied indentation together.
    undoRow("enter keeps the indentation", "    a|", {"<Return>"}, "    a\n    |", {"    a"});
    // Without auto indentation, the new line starts at column 0.
    row("enter without auto indentation", "    a|", {"<Return>"}, "    a\n|", true, false);
    // Spaces for a tab-indented line: as many as the tab width.
    row("enter after a tab-indented line", "\tx|", {"<Return>"}, "\tx\n    |");
    // The tab becomes as many spaces as the width: four by default, eight here.
    row("enter after a tab-indented line, width 8", "\tx|", {"<Return>"},
        "\tx\n        |", true, true, true, 8);
    // Two spaces and a tab end at column 4, so the new line gets four spaces.
    row("enter after spaces and a tab", "  \tx|", {"<Return>"}, "  \tx\n    |");
    // The line moved down keeps exactly its own indentation.
    row("enter at the start of an indented line", "|    x = 1;", {"<Return>"},
        "\n|    x = 1;");
    // Enter before the indentation leaves an empty line above, and the moved line keeps its tab,
    // with the cursor before it.
    row("enter at the start of a tab-indented line", "|\tx = 1;", {"<Return>"}, "\n|\tx = 1;");
    // The first line keeps the two spaces before the cursor. The new line starts with those two as
    // indentation, followed by the two that were after the cursor.
    row("enter inside the indentation", "  |  x = 1;", {"<Return>"}, "  \n  |  x = 1;");
    // The blank line keeps its tab, and the next line gets that tab's width as spaces.
    row("enter at the end of a blank line", "x\n\t|", {"<Return>"}, "x\n\t\n    |");
    // With tabs in use, the tab before the cursor is copied, and the tab after it moves down with
    // "x".
    row("enter inside tab indentation, tabs in use", "\t|\tx", {"<Return>"}, "\t\n\t|\tx",
        false);
    row("enter between braces without auto indentation", "{|}", {"<Return>"}, "{\n|}", true,
        false);
    // An opener inserts its closer, and the cursor stays between them.
    row("opening gets its partner", "f|", {"("}, "f(|)");
    row("every bracket kind", "|", {"[", "{"}, "[{|}]");
    // Typing the closer right before the automatic one steps over it instead of adding a second.
    row("closing steps over its partner", "f|", {"(", ")"}, "f()|");
    row("closing elsewhere is inserted", "a|", {"]"}, "a]|");
    // A closer is only stepped over when the next character is the same kind, so ")" after the
    // cursor does not stop "]" from being inserted.
    row("closing before another kind", "a|)", {"]"}, "a]|)");
    row("quote gets its partner", "|", {"\""}, "\"|\"");
    // A quote before an existing quote still gets a partner: three quotes result, with the cursor
    // after the first.
    row("quote before a quote", "|\"", {"\""}, "\"|\"\"");
    row("single quote", "= |", {"'"}, "= '|'");
    // No partner for a quote after a letter or a digit, or inside a string
    // or a comment.
    row("apostrophe after a letter", "// don|", {"'", "t stop"}, "// don't stop|");
    row("quote after a digit", "1|", {"\""}, "1\"|");
    row("apostrophe inside a string", "\"a |b\"", {"'"}, "\"a '|b\"");
    row("quote inside a character constant", "'|'", {"\""}, "'\"|'");
    // The cursor is inside an open string, so the quote closes it and gets no partner.
    row("quote closing a typed string", "s = \"abc |", {"\""}, "s = \"abc \"|");
    row("apostrophe inside a comment", "x; // |", {"'"}, "x; // '|");
    row("apostrophe inside a block comment", "/* |", {"'"}, "/* '|");
    // A quote after a backslash that escapes it is a plain character: it
    // neither closes the string nor steps over the closing quote.
    row("quote after a backslash in a string", "x = |", {"\"a\\\""}, "x = \"a\\\"|\"");
    row("quote after a backslash, string typed on", "x = |", {"\"a\\\"b\""},
        "x = \"a\\\"b\"|");
    // The two backslashes escape each other, so the last quote steps over the automatic closer.
    row("quote after an escaped backslash", "x = |", {"\"a\\\\\""}, "x = \"a\\\\\"|");
    row("apostrophe constant typed out", "c = |", {"'\\''"}, "c = '\\''|");
    row("quote after a backslash outside a string", "x = \\|", {"\""}, "x = \\\"|");
    // The quote and apostrophe inside the comment and the escaped quote inside the string open
    // nothing. The cursor therefore counts as outside any string, and the new quote gets a
    // partner.
    row("quote after a closed comment and string", "/* '\" */ f(\"a\\\"\", |", {"\""},
        "/* '\" */ f(\"a\\\"\", \"|\"");
    // Backspace right after an automatic pair takes both characters.
    undoRow("backspace after an automatic bracket pair", "f|", {"(", "<Backspace>"}, "f|",
            {"f()", "f"});
    // Both quote kinds behave like brackets: Backspace right after the automatic pair deletes both
    // characters.
    row("backspace after an automatic quote pair", "= |", {"\"", "<Backspace>"}, "= |");
    row("backspace after an automatic apostrophe pair", "= |", {"'", "<Backspace>"}, "= |");
    // Only the innermost automatic pair is taken: "[" and "]" go, while "(" and ")" stay.
    row("backspace after a nested pair", "|", {"(", "[", "<Backspace>"}, "(|)");
    // The second Backspace still sees an automatic pair, the outer one, and takes it too.
    row("backspace after the inner of two pairs twice", "|", {"(", "[", "<Backspace>",
        "<Backspace>"}, "|");
    // Deleting the typed "x" brings the cursor back between the untouched pair, which is then
    // taken whole.
    row("backspace after typing inside a pair", "f|", {"(", "x", "<Backspace>", "<Backspace>"},
        "f|");
    // Moving left and right within the pair keeps it counted as automatic.
    row("backspace after moving inside a pair", "f|", {"(", "x", "<Left>", "<Right>",
        "<Backspace>", "<Backspace>"}, "f|");
    // Once the cursor has left the pair, Backspace takes one character.
    row("backspace after leaving an automatic pair", "a = |", {"(", "<Left>", "<Right>",
        "<Backspace>"}, "a = |)");
    // Stepping over the closer counts as leaving the pair, so after moving back, Backspace removes
    // only "(".
    row("backspace after stepping over the closer and back", "f|", {"(", ")", "<Left>",
        "<Backspace>"}, "f|)");
    // Right moves past the closing quote and leaves the pair, and moving back does not renew it.
    row("backspace after leaving an automatic quote pair", "= |", {"\"", "<Right>", "<Left>",
        "<Backspace>"}, "= |\"");
    // Pairs already in the text are not automatic, so Backspace deletes only the opener.
    row("backspace before the user's own closer", "(|)", {"<Backspace>"}, "|)");
    row("backspace before the user's own quote", "\"|\"", {"<Backspace>"}, "|\"");
    // Undo first removes "x" and then the pair as one step; stepping over the closing quote adds
    // no step of its own.
    undoRow("\"x\" typed out", "|", {"\"x\""}, "\"x\"|", {"\"\"", ""});
    row("'x' typed out", "|", {"'x'"}, "'x'|");
    undoRow("(x) typed out", "|", {"(x)"}, "(x)|", {"()", ""});
    row("[x] typed out", "|", {"[x]"}, "[x]|");
    // "{}" is a single undo step back to empty.
    undoRow("{} typed out", "|", {"{}"}, "{}|", {""});
    row("empty string typed out", "|", {"\"\""}, "\"\"|");
    // Undo removes the string's content, then the quote pair, then the bracket pair, each pair as
    // one step.
    undoRow("string in brackets typed out", "f|", {"(\"x\")"}, "f(\"x\")|",
            {"f(\"\")", "f()", "f"});
    // Typing "{" then Return gives the same block as Enter between existing braces.
    row("block typed out", "|", {"{", "<Return>"}, "{\n    |\n}");
    // With autoParentheses off, neither the bracket nor the quote is paired.
    row("no partners when switched off", "f|", {"(", "\""}, "f(\"|", true, true, false);
}

void SourceEditorKeysTest::keys()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(QString, after);
    QFETCH(bool, tabReplace);
    QFETCH(bool, autoIndentation);
    QFETCH(bool, autoParentheses);
    QFETCH(QStringList, undone);
    QFETCH(int, tabWidth);

    // A fresh editor per row, so no pairing or indentation state carries over between rows.
    EditorProbe editor;
    editor.setTabReplace(tabReplace);
    editor.setTabReplaceSize(tabWidth);
    editor.setAutoIndentation(autoIndentation);
    editor.setAutoParentheses(autoParentheses);
    editor.setMarkedText(before);
    // Starts with the starting text, so undoing all the way back to it also counts as seen.
    QStringList seen{editor.toPlainText()};
    press(&editor, keys, &seen);
    QCOMPARE(editor.markedText(), after);

    // Undo runs after the marked-text check, so a wrong key result is reported first.
    const QStringList texts = undoAll(&editor);
    for (const QString& text : texts) {
        // Every undone state must equal a snapshot exactly; otherwise the test fails and prints
        // the whole typing sequence.
        if (!seen.contains(text))
            QFAIL(qPrintable(QString("Ctrl+Z brought back \"%1\", never seen while typing %2")
                                 .arg(text, seen.join(" -> "))));
    }
    // Rows without an undone list skip the exact-order check.
    if (!undone.isEmpty())
        QCOMPARE(texts, undone);
}

void SourceEditorKeysTest::indentStepIsForgottenOnAnEdit_data()
{
    // undo chooses between undoing the Shift+Tab and joining the two lines by a direct document
    // edit.
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QString>("after");

    // Only the line that holds the selection is indented.
    QTest::newRow("undo") << true << "if (a) {\n        x| =^ 1;\n    y = 2;\n}\n";
    // The blank that replaces the line break puts both statements on one unindented line, so Tab
    // indents only that line.
    QTest::newRow("lines joined by another edit")
        << false << "if (a) {\n    x = 1|; ^y = 2;\n}\n";
}

void SourceEditorKeysTest::indentStepIsForgottenOnAnEdit()
{
    QFETCH(bool, undo);
    QFETCH(QString, after);

    // Shift+Tab leaves the selection's end at the start of a line it
    // unindented, and Tab on that same selection would take that line too.
    EditorProbe editor;
    editor.setMarkedText("if (a) {\n    x = 1^;\n |   y = 2;\n}\n");
    press(&editor, {"<Backtab>"});
    QCOMPARE(editor.markedText(), QString("if (a) {\nx = 1|;\n^y = 2;\n}\n"));
    // "if (a) {\n" is nine characters, so the anchor is 16 at the start of "y = 2;" and the
    // position is 14 after "x = 1".
    const int anchor = editor.textCursor().anchor();
    const int position = editor.textCursor().position();

    // After an edit the same positions select what they select in the new
    // text, as any other selection.
    if (undo) {
        // Undo restores the original text. Positions 14 and 16 now fall after "x" and after "x =",
        // both on the second line, so only that line is indented.
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    } else {
        // As a replace through the Find bar: the line break after "x = 1;"
        // becomes a blank, and the selection keeps its positions.
        QTextCursor edit(editor.document());
        // Selects the single character before the anchor, the line break ending "x = 1;", and
        // replaces it with a blank. The anchor's offset is unchanged and now points at "y".
        edit.setPosition(anchor - 1);
        edit.setPosition(anchor, QTextCursor::KeepAnchor);
        edit.insertText(" ");
    }
    // Reapplies the saved positions to the edited text. Tab must treat them as a new selection
    // rather than reuse the lines Shift+Tab touched.
    editor.select(anchor, position);
    press(&editor, {"<Tab>"});
    QCOMPARE(editor.markedText(), after);
}

void SourceEditorKeysTest::enterKeepsTabIndentation()
{
    // Two tab stops of indentation stay two tabs, whatever the font's widths.
    EditorProbe editor;
    editor.setTabReplace(false);
    // Tabs in use, with the cursor between braces two tabs deep.
    editor.setMarkedText("\t\tf {|}");
    press(&editor, {"<Return>"});
    QCOMPARE(editor.markedText(), QString("\t\tf {\n\t\t\t|\n\t\t}"));
    // Return after "x" copies the three-tab indentation of that line.
    press(&editor, {"x", "<Return>"});
    QCOMPARE(editor.markedText(), QString("\t\tf {\n\t\t\tx\n\t\t\t|\n\t\t}"));

    // With spaces, as many tabs as whole tab stops the spaces fill.
    const int columns = tabColumns(editor);
    // One space more than a tab width: at width 4, five spaces fill one whole stop with a column
    // left over, and the new line gets one tab and drops the leftover.
    editor.setMarkedText(QString(columns + 1, ' ') + "a|");
    press(&editor, {"<Return>"});
    QCOMPARE(editor.markedText(), QString(columns + 1, ' ') + "a\n\t|");
}

void SourceEditorKeysTest::tabShowsTabWidthColumns_data()
{
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<int>("pointSize");
    // pointSize changes the font after the first check, so tab stops must follow font changes.
    QTest::newRow("width 4") << 4 << 10;
    QTest::newRow("width 2") << 2 << 10;
    QTest::newRow("width 8, larger font") << 8 << 16;
}

void SourceEditorKeysTest::tabShowsTabWidthColumns()
{
    QFETCH(int, tabWidth);
    QFETCH(int, pointSize);

    EditorProbe editor;
    // Cursor rectangles come from laid-out text, so the editor is shown before measuring.
    QVERIFY(editor.showOnScreen());
    // The text after a tab stands where it stands after as many spaces as
    // the tab width.
    auto tabLinesUp = [&editor](int columns) {
        // Line one is a tab and "x"; line two is as many spaces as the width, then "x".
        editor.setPlainText("\tx\n" + QString(columns, ' ') + "x");
        QTextCursor cursor = editor.textCursor();
        // Position 1 is right after the tab on line one.
        cursor.setPosition(1);
        const int afterTab = editor.cursorRect(cursor).left();
        // "\tx\n" takes three positions, so 3 + columns is right after the spaces on line two; at
        // width 4 that is 7.
        cursor.setPosition(3 + columns);
        const int afterSpaces = editor.cursorRect(cursor).left();
        // The warning prints both x coordinates, so a failure shows how far apart they are.
        if (afterTab != afterSpaces)
            qWarning("a tab reaches %d, %d spaces %d", afterTab, columns, afterSpaces);
        return afterTab == afterSpaces;
    };

    // The width set before and after the font, and a font set afterwards.
    editor.setTabReplaceSize(tabWidth);
    QVERIFY(tabLinesUp(tabWidth));
    QFont font = editor.font();
    font.setPointSize(pointSize);
    editor.setFont(font);
    QVERIFY(tabLinesUp(tabWidth));
    // Changing the width after the font must also move the tab stops.
    editor.setTabReplaceSize(tabWidth + 1);
    QVERIFY(tabLinesUp(tabWidth + 1));
}

void SourceEditorKeysTest::readOnlyEditorKeepsItsText_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");

    // Each row covers a key path that edits a writable editor: indentation, Enter, automatic pairs
    // and deletion.
    QTest::newRow("tab") << "a|b" << QStringList{"<Tab>"};
    QTest::newRow("tab on a selection") << "^a\nb|" << QStringList{"<Tab>"};
    QTest::newRow("backtab on a selection") << "^    a\n    b|" << QStringList{"<Backtab>"};
    QTest::newRow("backtab") << "    a|" << QStringList{"<Backtab>"};
    QTest::newRow("enter between braces") << "{|}" << QStringList{"<Return>"};
    QTest::newRow("enter") << "    a|" << QStringList{"<Return>"};
    QTest::newRow("brackets and quotes") << "a|)" << QStringList{"(", ")", "\"", "x"};
    QTest::newRow("delete and backspace") << "a|b" << QStringList{"<Delete>", "<Backspace>"};
}

void SourceEditorKeysTest::readOnlyEditorKeepsItsText()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);

    EditorProbe editor;
    editor.setMarkedText(before);
    const QString text = editor.toPlainText();
    editor.setReadOnly(true);
    press(&editor, keys);
    QCOMPARE(editor.toPlainText(), text);
    // Checking the modified flag as well as the text also catches an edit that is reverted within
    // the same key.
    QVERIFY(!editor.document()->isModified());
}

void SourceEditorKeysTest::showWithCompleter(EditorProbe& editor, QCompleter& completer)
{
    editor.setCompleter(&completer);
    // QVERIFY here ends only this helper; the calling test goes on after a failure.
    QVERIFY(editor.showOnScreen());
}

void SourceEditorKeysTest::typeWithCompleter(EditorProbe& editor, QCompleter& completer,
                                             const QString& typed)
{
    showWithCompleter(editor, completer);
    // "|" alone sets empty text with the cursor at its start.
    editor.setMarkedText("|");
    press(&editor, {typed});
}

namespace {

// Dotted entries let member paths and a leading dot be tested. The completer filters these to
// entries starting with the prefix.
const QStringList completions = {".end", "count", "counter", "delay", "value", "x.value",
                                 "x.vector"};

} // namespace

void SourceEditorKeysTest::readOnlyEditorTakesNoInsertion_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("paste") << "paste";
    QTest::newRow("completion list") << "completion";
}

// Text that arrives by other ways than a typed key (the clipboard, a chosen
// completion) leaves a read-only editor as it was, and no list is offered.
void SourceEditorKeysTest::readOnlyEditorTakesNoInsertion()
{
    QFETCH(QString, path);

    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe editor;
    showWithCompleter(editor, completer);
    editor.setMarkedText("co|");
    // Read-only is set last, after the text and completer, so only the insertion paths are under
    // test.
    editor.setReadOnly(true);
    if (path == "paste") {
        // Sets the system clipboard, which the test shares with the rest of the desktop session.
        QApplication::clipboard()->setText("pasted");
        editor.paste();
    } else {
        press(&editor, {"<Ctrl+Space>"});
        // In a read-only editor, Ctrl+Space must not open the list.
        QVERIFY(!completer.popup()->isVisible());
        // Emitting the signal directly delivers a chosen entry without a visible popup.
        emit completer.activated(QStringLiteral("counter"));
    }
    QCOMPARE(editor.markedText(), QString("co|"));
    QVERIFY(!editor.document()->isModified());
}

void SourceEditorKeysTest::completion_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("after");

    // One letter opens nothing and leaves the prefix empty; two letters open the list with the
    // word as prefix.
    QTest::newRow("one letter") << "|" << QStringList{"c"} << false << "" << "c|";
    QTest::newRow("two letters") << "|" << QStringList{"co"} << true << "co" << "co|";
    QTest::newRow("typing on") << "|" << QStringList{"coun"} << true << "coun" << "coun|";
    QTest::newRow("space ends the word") << "|" << QStringList{"co", " "} << false << "co"
                                         << "co |";
    // The prefix keeps its last value after the list closes, and the bracket still gets its
    // automatic partner.
    QTest::newRow("bracket ends the word")
        << "|" << QStringList{"co", "("} << false << "co" << "co(|)";
    // The underscore closes the list and leaves the prefix at "my". choosingAnEntryReplacesTheWord
    // shows the word restarting after it.
    QTest::newRow("underscore ends the word") << "|" << QStringList{"my_"} << false << "my"
                                              << "my_|";
    // Ctrl+Space opens the list even with no word or a one-letter word, and inserts nothing.
    QTest::newRow("ctrl+space on nothing")
        << "|" << QStringList{"<Ctrl+Space>"} << true << "" << "|";
    QTest::newRow("ctrl+space on one letter")
        << "a d|" << QStringList{"<Ctrl+Space>"} << true << "d" << "a d|";
    // A dot belongs to the word, so "x." is the prefix and matches "x.value" and "x.vector".
    QTest::newRow("member path") << "|" << QStringList{"x."} << true << "x." << "x.|";
    QTest::newRow("member path after use elsewhere")
        << "|" << QStringList{"co", " x."} << true << "x." << "co x.|";
    // A dot alone is a prefix too and matches ".end".
    QTest::newRow("full stop alone") << "a |" << QStringList{"."} << true << "." << "a .|";
    // Delete removes the "b" after the cursor and leaves the list open.
    QTest::newRow("delete leaves the popup")
        << "|b" << QStringList{"co", "<Delete>"} << true << "co" << "co|";
    QTest::newRow("escape closes the popup")
        << "|" << QStringList{"co", "<Escape>"} << false << "co" << "co|";
}

void SourceEditorKeysTest::completion()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(bool, shown);
    QFETCH(QString, prefix);
    QFETCH(QString, after);

    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe editor;
    showWithCompleter(editor, completer);
    editor.setMarkedText(before);
    press(&editor, keys);
    // Escape reaches the popup through its own event filter.
    if (keys.last() == "<Escape>" && completer.popup()->isVisible())
        QTest::keyClick(completer.popup(), Qt::Key_Escape);

    // Visibility, the completer's prefix and the editor's text are all read after the last key.
    QCOMPARE(completer.popup()->isVisible(), shown);
    QCOMPARE(completer.completionPrefix(), prefix);
    QCOMPARE(editor.markedText(), after);
}

void SourceEditorKeysTest::choosingAnEntryReplacesTheWord_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("after");

    // row indexes the filtered completion model. For "cou" it holds "count" and "counter", so row
    // 1 is "counter".
    QTest::newRow("word") << "cou" << 1 << "counter|";
    // After "my_" the word restarts: prefix "va" matches only "value" at row 0, which replaces
    // "va" and keeps "my_".
    QTest::newRow("after an underscore") << "my_va" << 0 << "my_value|";
    // "x.v" matches "x.value" and "x.vector"; row 1 replaces the whole "x.v".
    QTest::newRow("member path") << "x.v" << 1 << "x.vector|";
}

void SourceEditorKeysTest::choosingAnEntryReplacesTheWord()
{
    QFETCH(QString, typed);
    QFETCH(int, row);
    QFETCH(QString, after);

    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe editor;
    typeWithCompleter(editor, completer, typed);
    QVERIFY(completer.popup()->isVisible());
    QAbstractItemView* popup = completer.popup();
    // Choosing by index and pressing Return on the popup goes through the completer's own
    // activation path.
    popup->setCurrentIndex(completer.completionModel()->index(row, 0));
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(editor.markedText(), after);
    // Choosing an entry also closes the list.
    QVERIFY(!popup->isVisible());
}

void SourceEditorKeysTest::popupKeysAreLeftToThePopup_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("return") << "<Return>";
    QTest::newRow("enter") << "<Enter>";
    QTest::newRow("tab") << "<Tab>";
    QTest::newRow("backtab") << "<Backtab>";
}

void SourceEditorKeysTest::popupKeysAreLeftToThePopup()
{
    QFETCH(QString, key);

    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe editor;
    typeWithCompleter(editor, completer, "co");
    QVERIFY(completer.popup()->isVisible());
    // The key goes to the editor while the popup is open. The editor inserts no line break,
    // indentation or pair, so the text stays "co|".
    press(&editor, {key});
    QCOMPARE(editor.markedText(), QString("co|"));
}

void SourceEditorKeysTest::enterAfterACompleteWordBreaksTheLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // "delay" matches only itself, and the first match for "count" is "count", so Return adds
    // nothing and breaks the line. "coun" completes to "count" and Return is consumed, so "y"
    // lands on the same line.
    QTest::newRow("the only entry") << "delay" << "delay\ny|";
    QTest::newRow("the entry chosen is the word") << "count" << "count\ny|";
    QTest::newRow("an entry beyond the word") << "coun" << "county|";
}

void SourceEditorKeysTest::enterAfterACompleteWordBreaksTheLine()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);

    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe editor;
    typeWithCompleter(editor, completer, typed);
    QVERIFY(completer.popup()->isVisible());
    // The open list receives the keys and hands them to the editor.
    QTest::keyClick(completer.popup(), Qt::Key_Return);
    QVERIFY(!completer.popup()->isVisible());
    // Typing "y" shows where Return left the cursor.
    press(&editor, {"y"});
    QCOMPARE(editor.markedText(), after);
}

void SourceEditorKeysTest::ctrlSpaceWithoutText()
{
    // Some platforms give Ctrl+Space no text.
    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe editor;
    showWithCompleter(editor, completer);
    editor.setMarkedText("d|");
    // Built by hand with empty text, which QTest::keyClick would not produce for Ctrl+Space.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, QString());
    QApplication::sendEvent(&editor, &press);
    // The list opens with the one-letter word "d" as prefix, and no character is inserted.
    QVERIFY(completer.popup()->isVisible());
    QCOMPARE(completer.completionPrefix(), QString("d"));
    QCOMPARE(editor.markedText(), QString("d|"));
}

void SourceEditorKeysTest::completerCanBeReplaced()
{
    QStringListModel model(completions);
    QCompleter first(&model);
    // Both completers share one model.
    QCompleter second(&model);
    EditorProbe editor;
    showWithCompleter(editor, first);
    editor.setCompleter(&second);
    QCOMPARE(editor.completer(), &second);
    // Installing a completer makes the editor its widget.
    QCOMPARE(second.widget(), &editor);

    // The first one no longer reaches the editor.
    editor.setMarkedText("co|");
    // The earlier completer's choice no longer changes the text.
    emit first.activated(QString("counter"));
    QCOMPARE(editor.markedText(), QString("co|"));

    // Clearing the completer turns completion off: Ctrl+Space opens nothing, the second popup
    // stays hidden, and "un" is typed as plain text.
    editor.setCompleter(nullptr);
    QCOMPARE(editor.completer(), nullptr);
    press(&editor, {"<Ctrl+Space>", "un"});
    QVERIFY(!second.popup()->isVisible());
    QCOMPARE(editor.markedText(), QString("coun|"));
}

void SourceEditorKeysTest::oneCompleterFollowsTheFocus()
{
    QStringListModel model(completions);
    QCompleter completer(&model);
    EditorProbe first;
    EditorProbe second;
    // One completer installed on two editors; which one it serves follows focus.
    first.setCompleter(&completer);
    second.setCompleter(&completer);
    first.setMarkedText("co|");
    second.setMarkedText("de|");

    // Focus arrives as sent events without showing either editor, so only the editor's focus-in
    // handling moves the completer.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&first, &focusIn);
    QCOMPARE(completer.widget(), &first);
    // The chosen entry replaces "co" in the focused editor only.
    emit completer.activated(QString("counter"));
    QCOMPARE(first.markedText(), QString("counter|"));
    QCOMPARE(second.markedText(), QString("de|"));

    // The same event object sent to the second editor moves the completer there.
    QApplication::sendEvent(&second, &focusIn);
    QCOMPARE(completer.widget(), &second);
    emit completer.activated(QString("delay"));
    QCOMPARE(first.markedText(), QString("counter|"));
    QCOMPARE(second.markedText(), QString("delay|"));
}

// QTEST_MAIN builds a main() that runs every private slot. The .moc include supplies the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(SourceEditorKeysTest)
#include "source_editor_keys_test.moc"
