/*
 * Unit tests for the source editor widget: its option defaults and setters, scheme colours, the
 * extra selections for the current line and brackets, the line number gutter, occurrence outlines,
 * clipboard handling and how scheme or highlighter changes keep the view. Most tests build an
 * EditorProbe, set the text with setMarkedText, where "|" marks the cursor, or place a selection
 * with select(anchor, position), and then read back extraSelectionRanges or visibleOccurrences.
 * Tests that depend on geometry first show the widget with showOnScreen and, for long documents,
 * wait in waitForFullLayout until the scroll range covers the whole document. The helpers build
 * numbered documents and read the first highlighter colour of a block.
 */
#include "editor_probe.h"
#include "fixedwidthfont.h"
#include "qkoshighlighter.h"
#include "qlinenumberarea.h"
#include "qsyntaxstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

namespace {

// Joins count lines with '\n' and no trailing break, each line being pattern with %1 replaced by
// its index from 0; for example count 2 with the default pattern gives "var count0 = 0;\nvar
// count1 = 1;".
QString numberedLines(int count, const QString& pattern = "var count%1 = %1;")
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << pattern.arg(i);
    return lines.join('\n');
}

// Waits until the view's scroll range covers the whole laid out document;
// long documents are laid out in steps.
bool waitForFullLayout(QTextEdit& editor)
{
    const QAbstractTextDocumentLayout* layout = editor.document()->documentLayout();
    // The document height is read once, before waiting, from the bottom of the last block's
    // bounding rectangle.
    const qreal bottom = layout->blockBoundingRect(editor.document()->lastBlock()).bottom();
    const QScrollBar* scrollBar = editor.verticalScrollBar();
    return QTest::qWaitFor([&] {
        // Once layout is complete, the scroll maximum plus the viewport height equals that bottom;
        // a difference under 10 pixels counts as equal, and qWaitFor returns false if this never
        // happens before its timeout.
        return qAbs(scrollBar->maximum() + editor.viewport()->height() - bottom) < 10;
    });
}

// Returns the colour of the first format range that the highlighter put into the block's layout,
// which is the leading keyword in the documents used here, or an invalid QColor when the block has
// no ranges, so a comparison fails instead of indexing an empty list.
QColor keywordColour(const QTextBlock& block)
{
    const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
    return ranges.isEmpty() ? QColor() : ranges.first().format.foreground().color();
}

} // namespace

class SourceEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void tabReplaceSize_data();
    void tabReplaceSize();
    void visualizeWhitespaceKeepsOtherOptions();
    void schemeColoursThePalette();
    void withoutSchemeNothingBreaks();
    void bracketMarks_data();
    void bracketMarks();
    void readOnlyEditorHasNoCurrentLineMark();
    void gutterWidthFollowsDigits();
    void gutterNumbersTheTopOfWrappedLines();
    void firstVisibleBlock();
    void occurrences_data();
    void occurrences();
    void occurrencesAreLimitedToTheView();
    void doubleClickOutlinesTheWord();
    void pasteInsertsPlainText();
    void copyKeepsEveryCharacter_data();
    void copyKeepsEveryCharacter();
    void highlighterColoursAtOnceAndLeaves();
    void schemeChangeKeepsTheView();
    void schemeChangeResizesTheScrollRange();
};

void SourceEditorTest::defaults()
{
    QSourceEditor editor;
    QVERIFY(editor.autoIndentation());
    QVERIFY(editor.autoParentheses());
    QVERIFY(editor.tabReplace());
    QVERIFY(!editor.visualizeWhitespace());
    QCOMPARE(editor.tabReplaceSize(), 4);
    QCOMPARE(editor.completer(), nullptr);
    QCOMPARE(editor.font().pointSize(), 10);
    // Columns line up: every glyph advances alike, whatever the font file
    // says of its spacing.
    QVERIFY2(hasEqualAdvances(editor.font()), qPrintable(QFontInfo(editor.font()).family()));
    // Whitespace visualisation starts off, so the document's default text option lacks
    // ShowTabsAndSpaces.
    QVERIFY(!(editor.document()->defaultTextOption().flags() & QTextOption::ShowTabsAndSpaces));
}

void SourceEditorTest::tabReplaceSize_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("expected");
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("eight") << 8 << 8;
    QTest::newRow("zero") << 0 << 0;
    // A negative size is stored as 0, and then Tab inserts nothing.
    QTest::newRow("negative") << -3 << 0;
}

void SourceEditorTest::tabReplaceSize()
{
    QFETCH(int, size);
    QFETCH(int, expected);
    EditorProbe editor;
    editor.setTabReplaceSize(size);
    QCOMPARE(editor.tabReplaceSize(), expected);
    // The cursor sits after "a" at column 1.
    editor.setMarkedText("a|");
    QTest::keyClick(&editor, Qt::Key_Tab);
    // Tab inserts exactly the stored number of spaces and does not pad to the next tab stop: with
    // size 2 the result is "a" plus two spaces, not one.
    QCOMPARE(editor.toPlainText(), "a" + QString(expected, ' '));
}

void SourceEditorTest::visualizeWhitespaceKeepsOtherOptions()
{
    QSourceEditor editor;
    QTextOption option = editor.document()->defaultTextOption();
    // An unrelated flag is set first so the test can see that switching whitespace visualisation
    // touches only ShowTabsAndSpaces.
    option.setFlags(option.flags() | QTextOption::AddSpaceForLineAndParagraphSeparators);
    editor.document()->setDefaultTextOption(option);

    editor.setVisualizeWhitespace(true);
    QVERIFY(editor.visualizeWhitespace());
    QTextOption::Flags flags = editor.document()->defaultTextOption().flags();
    QVERIFY(flags & QTextOption::ShowTabsAndSpaces);
    QVERIFY(flags & QTextOption::AddSpaceForLineAndParagraphSeparators);

    // Turning visualisation off clears ShowTabsAndSpaces and leaves the other flag set.
    editor.setVisualizeWhitespace(false);
    flags = editor.document()->defaultTextOption().flags();
    QVERIFY(!(flags & QTextOption::ShowTabsAndSpaces));
    QVERIFY(flags & QTextOption::AddSpaceForLineAndParagraphSeparators);
}

void SourceEditorTest::schemeColoursThePalette()
{
    QSourceEditor editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultDarkStyle());
    // The scheme colours are written into every colour group, so an inactive or disabled editor
    // shows the same text, base and highlight colours.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(editor.palette().color(group, QPalette::Text), QColor("#f8f8f2"));
        QCOMPARE(editor.palette().color(group, QPalette::Base), QColor("#282a36"));
        QCOMPARE(editor.palette().color(group, QPalette::Highlight), QColor("#44475a"));
    }
    // Changing to the light scheme overwrites the dark colours.
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    QCOMPARE(editor.palette().color(QPalette::Base), QColor("#ffffff"));
    QCOMPARE(editor.palette().color(QPalette::Highlight), QColor("#3daee9"));

    // Taking the scheme away keeps the colours it gave.
    editor.setSyntaxStyle(nullptr);
    QCOMPARE(editor.palette().color(QPalette::Base), QColor("#ffffff"));
}

void SourceEditorTest::withoutSchemeNothingBreaks()
{
    // The pages build the editor before their settings choose a scheme.
    EditorProbe editor;
    const QPalette before = editor.palette();
    QKOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    // The cursor is at 21, the start of the second line.
    editor.setMarkedText("var count = (count);\n|count");
    QVERIFY(editor.showOnScreen());
    // Selecting "count" on the first line would outline occurrences in the view.
    editor.select(4, 9);
    // The cursor then moves to 12, just before "(", with an empty selection, so no occurrences are
    // outlined.
    editor.select(12, 12);
    // A style update without a scheme must leave the palette unchanged.
    editor.updateStyle();
    editor.grab();
    QCOMPARE(editor.palette(), before);
    // Even without a scheme the extra selections are built: the current line at 12, then the
    // matching ")" at 18, then the "(" beside the cursor.
    QCOMPARE(editor.extraSelectionRanges(), QStringList({"line@12", "18-19", "12-13"}));
}

void SourceEditorTest::bracketMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The first range is the matching bracket, the second the one next to
    // the cursor.
    QTest::newRow("before the first opening") << "f|(a(b))" << QStringList{"6-7", "1-2"};
    QTest::newRow("after the last closing") << "f(a(b))|" << QStringList{"1-2", "6-7"};
    QTest::newRow("before the inner opening") << "f(a|(b))" << QStringList{"5-6", "3-4"};
    QTest::newRow("between the two closings") << "f(a(b)|)" << QStringList{"3-4", "5-6"};
    QTest::newRow("beside no bracket") << "f(|a(b))" << QStringList{};
    // Only an opening bracket right after the cursor or a closing one right before it counts; here
    // ")" lies after the cursor, so nothing is marked.
    QTest::newRow("before a closing") << "f(a(b|))" << QStringList{};
    // When both apply, the opening bracket after the cursor wins over the closing one before it.
    QTest::newRow("opening after the cursor first") << "(a)|(b)" << QStringList{"5-6", "3-4"};
    QTest::newRow("over lines") << "{\n  x;\n}|" << QStringList{"0-1", "7-8"};
    // The "(" at 1 does not change the search for the "]" that matches "[": the match is found at
    // 2.
    QTest::newRow("other kinds do not count") << "|[(])" << QStringList{"2-3", "0-1"};
    QTest::newRow("unmatched") << "|((a)" << QStringList{};
    // A closing bracket without a partner gives no mark at all, not even for itself.
    QTest::newRow("unmatched backwards") << "(a))|" << QStringList{};
    QTest::newRow("quotes are never marked") << "\"|a\"" << QStringList{};
    QTest::newRow("bracket before, quote after") << "(a)|\"" << QStringList{"0-1", "2-3"};
    // The quote before the cursor is ignored; the "(" after it at 1 is matched with ")" at 3.
    QTest::newRow("quote before, bracket after") << "\"|(a)" << QStringList{"3-4", "1-2"};
}

void SourceEditorTest::bracketMarks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    EditorProbe editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    editor.setMarkedText(text);
    // In an editable editor the first extra selection is always the current line mark, named after
    // the cursor position.
    expected.prepend(QString("line@%1").arg(editor.textCursor().position()));
    QCOMPARE(editor.extraSelectionRanges(), expected);

    // These are the light scheme's colours: the first is for the current line and every other
    // selection is a bracket mark.
    const QColor marked("#b4eeb4");
    const QList<QTextEdit::ExtraSelection> selections = editor.extraSelections();
    QCOMPARE(selections.first().format.background().color(), QColor("#eeeeee"));
    for (int i = 1; i < selections.size(); ++i)
        QCOMPARE(selections[i].format.background().color(), marked);
}

void SourceEditorTest::readOnlyEditorHasNoCurrentLineMark()
{
    EditorProbe editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    editor.setReadOnly(true);
    editor.setMarkedText("f|(a(b))");
    // A read-only editor still marks brackets but drops the current line mark.
    QCOMPARE(editor.extraSelectionRanges(), QStringList({"6-7", "1-2"}));
    editor.setMarkedText("a|b");
    // With no bracket next to the cursor, a read-only editor has no extra selections at all.
    QCOMPARE(editor.extraSelectionRanges(), QStringList());
}

void SourceEditorTest::gutterWidthFollowsDigits()
{
    EditorProbe editor;
    QVERIFY(editor.showOnScreen());
    auto* gutter = editor.findChild<QLineNumberArea*>();
    QVERIFY(gutter);
    // The width of a digit is taken from '9'; the frame is the contents rectangle's left offset,
    // which sits before the gutter.
    const int digit = QFontMetrics(editor.font()).horizontalAdvance('9');
    const int frame = editor.contentsRect().left();

    const struct {
        int lines;
        int digits;
    } rows[] = {{1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {9, 1}};
    for (const auto& row : rows) {
        editor.setPlainText(numberedLines(row.lines));
        // Processing events lets the gutter and the viewport margin follow the new line count.
        QApplication::processEvents();
        // The gutter is 13 pixels plus one digit advance for each digit of the line count; for
        // example 100 lines give 13 + 3 * digit.
        QCOMPARE(gutter->sizeHint().width(), 13 + row.digits * digit);
        // The viewport begins right where the gutter ends inside the frame.
        QCOMPARE(editor.viewport()->x() - frame, gutter->sizeHint().width());
        QCOMPARE(gutter->width(), gutter->sizeHint().width());
    }
}

void SourceEditorTest::gutterNumbersTheTopOfWrappedLines()
{
    EditorProbe editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    editor.setLineWrapMode(QTextEdit::WidgetWidth);
    // A 200-character word with no spaces has to wrap inside the widget width, so the first block
    // spans several screen lines.
    editor.setPlainText(QString(200, 'w') + "\nshort");
    QVERIFY(editor.showOnScreen());
    auto* gutter = editor.findChild<QLineNumberArea*>();
    const QImage image = gutter->grab().toImage();
    const QColor background("#ffffff");
    // Counts the pixel rows in [top, bottom) of the gutter image that hold any pixel differing
    // from the white background.
    auto inkRows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            bool ink = false;
            for (int x = 0; x < image.width(); ++x)
                ink = ink || image.pixelColor(x, y) != background;
            rows += ink;
        }
        return rows;
    };

    const QTextBlock wrapped = editor.document()->firstBlock();
    QVERIFY(wrapped.layout()->lineCount() >= 3);
    const QRectF rect = editor.document()->documentLayout()->blockBoundingRect(wrapped);
    const int lineHeight = int(wrapped.layout()->lineAt(0).height());
    // With the view unscrolled, document y coordinates are used directly as gutter image rows: the
    // number appears in the band of the block's first screen line.
    QVERIFY(inkRows(int(rect.top()), int(rect.top()) + lineHeight) > 0);
    // The screen lines continuing the wrapped block get no number.
    QCOMPARE(inkRows(int(rect.top()) + lineHeight, int(rect.bottom())), 0);
    // The next block, "short", is numbered at its own top.
    QVERIFY(inkRows(int(rect.bottom()), int(rect.bottom()) + lineHeight) > 0);
}

void SourceEditorTest::firstVisibleBlock()
{
    EditorProbe editor;
    editor.setPlainText(numberedLines(500));
    QVERIFY(editor.showOnScreen());
    // Far blocks become reachable by scrolling only once layout has finished.
    QVERIFY(waitForFullLayout(editor));
    QCOMPARE(editor.getFirstVisibleBlock(), 0);

    const QAbstractTextDocumentLayout* layout = editor.document()->documentLayout();
    QScrollBar* scrollBar = editor.verticalScrollBar();
    for (int block : {1, 37, 250, 420}) {
        const QRectF rect = layout->blockBoundingRect(editor.document()->findBlockByNumber(block));
        // Scrolling the block's top to the view's top makes it the first visible block.
        scrollBar->setValue(int(rect.top()));
        QCOMPARE(editor.getFirstVisibleBlock(), block);
        // Its last pixel row still shows; one further, the next block leads.
        scrollBar->setValue(int(rect.bottom()) - 1);
        QCOMPARE(editor.getFirstVisibleBlock(), block);
        scrollBar->setValue(int(rect.bottom()) + 1);
        // Two pixels below its top pixel row of the following block, the next block counts as
        // first.
        QCOMPARE(editor.getFirstVisibleBlock(), block + 1);
    }
}

void SourceEditorTest::occurrences_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expected");

    // "var count = 1;\nCount++;\nvar counter;\nco co"
    const QStringList count = {"4:count", "15:Count", "28:count"};
    QTest::newRow("whole word") << 4 << 9 << count;
    QTest::newRow("whole word selected backwards") << 9 << 4 << count;
    QTest::newRow("other letter case") << 15 << 20 << count;
    // A selection inside a word gives no outlines; the selection must be a whole word.
    QTest::newRow("part of a word") << 4 << 6 << QStringList{};
    // One character is too short to be outlined.
    QTest::newRow("one character") << 0 << 1 << QStringList{};
    QTest::newRow("two words") << 0 << 9 << QStringList{};
    QTest::newRow("no selection") << 5 << 5 << QStringList{};
    // Matches ignore letter case and are also found inside longer words: the selected "co" at 37
    // is found at 40, at 4 and 28 in "count" and "counter", and at 15 in "Count".
    QTest::newRow("short word in several words")
        << 37 << 39 << QStringList{"28:co", "37:co", "40:co", "4:co", "15:Co"};
}

void SourceEditorTest::occurrences()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QStringList, expected);

    EditorProbe editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    editor.setPlainText("var count = 1;\nCount++;\nvar counter;\nco co");
    QVERIFY(editor.showOnScreen());
    const QString text = editor.toPlainText();

    // An earlier selection's outlines go first.
    editor.select(28, 35);
    QCOMPARE(editor.visibleOccurrences().size(), 1);
    editor.select(anchor, position);

    QStringList found;
    for (const QTextCursor& occurrence : editor.visibleOccurrences())
        found << QString("%1:%2").arg(occurrence.selectionStart()).arg(occurrence.selectedText());
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);

    // Outlining edits nothing.
    QCOMPARE(editor.toPlainText(), text);
    QVERIFY(!editor.document()->isModified());
    // Nothing was pushed on the undo stack, and the selection kept its direction.
    QCOMPARE(editor.document()->availableUndoSteps(), 0);
    QCOMPARE(editor.textCursor().anchor(), anchor);
    QCOMPARE(editor.textCursor().position(), position);
}

void SourceEditorTest::occurrencesAreLimitedToTheView()
{
    EditorProbe editor;
    // Each of the 1000 lines starts with "count", so every line has one occurrence.
    editor.setPlainText(numberedLines(1000, "count %1"));
    QVERIFY(editor.showOnScreen());
    QVERIFY(waitForFullLayout(editor));
    editor.select(0, 5);

    const QVector<QTextCursor> top = editor.visibleOccurrences();
    // Only the lines in view are searched, so the count is far below 1000.
    QVERIFY(top.size() > 5);
    QVERIFY(top.size() < 100);
    QCOMPARE(top.first().blockNumber(), 0);

    // At the bottom the same number of lines is in view, ending with the last block.
    editor.verticalScrollBar()->setValue(editor.verticalScrollBar()->maximum());
    const QVector<QTextCursor> bottom = editor.visibleOccurrences();
    QCOMPARE(bottom.size(), top.size());
    QCOMPARE(bottom.last().blockNumber(), 999);
}

void SourceEditorTest::doubleClickOutlinesTheWord()
{
    EditorProbe editor;
    editor.setPlainText("var count = 1;\nCount++;\nvar counter;");
    QVERIFY(editor.showOnScreen());
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(6);
    // Double-clicking inside "count" selects the word, which outlines count, Count and the "count"
    // in counter without editing the document.
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, editor.cursorRect(cursor).center());
    QCOMPARE(editor.textCursor().selectedText(), QString("count"));
    QCOMPARE(editor.visibleOccurrences().size(), 3);
    QVERIFY(!editor.document()->isModified());
}

void SourceEditorTest::pasteInsertsPlainText()
{
    EditorProbe editor;
    editor.setMarkedText("a|b");
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    data->setHtml("<b>bold</b> <i>x</i>");
    data->setText("bold x");
    QApplication::clipboard()->setMimeData(data);
    editor.paste();
    // Only the plain text alternative is inserted, between "a" and "b".
    QCOMPARE(editor.toPlainText(), QString("abold xb"));
    QTextCursor cursor = editor.textCursor();
    // A cursor's character format at a position is that of the character before it, so positions 2
    // to 7 cover the six pasted characters.
    for (int position = 2; position < 8; ++position) {
        cursor.setPosition(position);
        QVERIFY(cursor.charFormat().fontWeight() != QFont::Bold);
        QVERIFY(!cursor.charFormat().fontItalic());
    }
}

void SourceEditorTest::copyKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("afterPaste");

    const QString nbsp(QChar(0x00A0));
    const QString lineSeparator(QChar::LineSeparator);
    // A string literal that holds a no-break space and a line separator inside one paragraph.
    const QString line = "\"a" + nbsp + "b" + lineSeparator + "c\"";
    const QString text = "x = " + line + ";\nend\n";
    QTest::newRow("string with a no-break space and a line separator")
        << text << 4 << 4 + line.size() << line << text + line;
    QTest::newRow("everything") << text << 0 << text.size() << text << text + text;
    // This selection starts and stops inside lines and takes the paragraph breaks between them.
    QTest::newRow("two lines") << text << 2 << text.size() - 2 << text.mid(2, text.size() - 4)
                               << text + text.mid(2, text.size() - 4);
}

// What is copied, cut or dragged is the selection character for character;
// only the breaks between lines become "\n".
void SourceEditorTest::copyKeepsEveryCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, copied);
    QFETCH(QString, afterPaste);

    EditorProbe editor;
    editor.setPlainText(text);
    auto rawText = [&editor] {
        // Raw text keeps the no-break space and the line separator, unlike toPlainText, which
        // would turn the no-break space into a plain space; only the paragraph separators are
        // mapped to '\n' so the text can be compared with the source.
        return editor.document()->toRawText().replace(QChar::ParagraphSeparator, '\n');
    };
    QCOMPARE(rawText(), text);
    editor.select(from, to);
    editor.copy();
    QCOMPARE(QApplication::clipboard()->text(), copied);
    editor.moveCursor(QTextCursor::End);
    editor.paste();
    QCOMPARE(rawText(), afterPaste);

    // The pasted copy is selected from the old end to the new end and cut, which must put the same
    // text on the clipboard and restore the original.
    editor.select(text.size(), afterPaste.size());
    editor.cut();
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(rawText(), text);
}

void SourceEditorTest::highlighterColoursAtOnceAndLeaves()
{
    QSourceEditor editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    // The text is set before the highlighter is attached, so attaching it has to colour existing
    // blocks.
    editor.setPlainText(numberedLines(50));
    QKOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    QCOMPARE(highlighter.document(), editor.document());
    QCOMPARE(highlighter.syntaxStyle(), QSyntaxStyle::defaultStyle());
    // The last block is already coloured right after attaching, without showing the widget or
    // processing events.
    QCOMPARE(keywordColour(editor.document()->findBlockByNumber(49)), QColor("#808000"));

    editor.setHighlighter(nullptr);
    QCOMPARE(highlighter.document(), nullptr);
    // Detaching the highlighter removes the formats it set and unlinks it from the document.
    QVERIFY(editor.document()->findBlockByNumber(49).layout()->formats().isEmpty());
}

void SourceEditorTest::schemeChangeKeepsTheView()
{
    EditorProbe editor;
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    QKOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    editor.setPlainText(numberedLines(6000));
    QVERIFY(editor.showOnScreen());
    QScrollBar* scrollBar = editor.verticalScrollBar();
    QVERIFY(waitForFullLayout(editor));
    // Far beyond what the layout's first step after a change covers.
    scrollBar->setValue(scrollBar->maximum() / 4 * 3);
    const int value = scrollBar->value();
    const int top = editor.cursorForPosition(QPoint(0, 0)).blockNumber();
    // The view has to start deep in the document for the check to mean anything.
    QVERIFY(top > 4000);

    editor.setSyntaxStyle(QSyntaxStyle::defaultDarkStyle());
    // After the switch both the top visible block and the last block carry the dark keyword colour
    // at once.
    QCOMPARE(keywordColour(editor.document()->findBlockByNumber(top)), QColor("#7ce4fb"));
    QCOMPARE(keywordColour(editor.document()->lastBlock()), QColor("#7ce4fb"));
    // The scroll value is unchanged right after the switch and again after pending layout events
    // have run.
    QCOMPARE(scrollBar->value(), value);
    QApplication::processEvents();
    QCOMPARE(scrollBar->value(), value);
    QCOMPARE(editor.cursorForPosition(QPoint(0, 0)).blockNumber(), top);

    // Detaching and reattaching the highlighter recolours everything, and that too must keep the
    // scroll position and the top block.
    editor.setHighlighter(nullptr);
    editor.setHighlighter(&highlighter);
    QApplication::processEvents();
    QCOMPARE(scrollBar->value(), value);
    QCOMPARE(editor.cursorForPosition(QPoint(0, 0)).blockNumber(), top);
}

void SourceEditorTest::schemeChangeResizesTheScrollRange()
{
    // Keywords are bold in the dark scheme only, so in a proportional font
    // wrapped lines of them take more screen lines there.
    EditorProbe editor;
    // A proportional font, so bold keywords make the lines wider.
    editor.setFont(QFont("DejaVu Sans", 10));
    editor.setSyntaxStyle(QSyntaxStyle::defaultStyle());
    QKOSHighlighter highlighter;
    editor.setHighlighter(&highlighter);
    editor.setLineWrapMode(QTextEdit::WidgetWidth);
    QStringList lines;
    // Line k holds k copies of "while ", so the longer lines wrap over several screen lines.
    for (int words = 1; words < 80; ++words)
        lines << QString("while ").repeated(words);
    editor.setPlainText(lines.join('\n'));
    QVERIFY(editor.showOnScreen());
    QVERIFY(waitForFullLayout(editor));
    const int lightRange = editor.verticalScrollBar()->maximum();

    editor.setSyntaxStyle(QSyntaxStyle::defaultDarkStyle());
    // The range is read right after the switch, without waiting, and must already be larger.
    const int darkRange = editor.verticalScrollBar()->maximum();
    QVERIFY(darkRange > lightRange);
    QVERIFY(waitForFullLayout(editor));
    // Finishing the layout does not change the range any further.
    QCOMPARE(editor.verticalScrollBar()->maximum(), darkRange);
}

QTEST_MAIN(SourceEditorTest)
#include "source_editor_test.moc"
