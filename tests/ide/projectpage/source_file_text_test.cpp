// A source file's text in the source editor: loading it as one change of the
// document, an empty line after a lone CR that must not read back as part of
// a CR LF, and random edits on files of mixed line ends, each saved and
// compared with a model in which every line break carries its own line end,
// each sequence's file read back as the lines the editor shows.

#include "key_typing.h"
#include "qsourceeditor.h"
#include "sourcefiletext.h"

#include <QApplication>
#include <QClipboard>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

const QChar kNoBreakSpace(0x00A0);

// The line ends a generated file mixes; the file's own is its first of the
// first three, or a line feed.
const QStringList& generatedEnds()
{
    static const QStringList ends{"\n", "\r\n", "\r", QString(QChar::ParagraphSeparator)};
    return ends;
}

// The positions of the line breaks of a document, in order.
QVector<int> breakPositions(const QTextDocument* document)
{
    QVector<int> positions;
    for (QTextBlock block = document->begin(); block.next().isValid(); block = block.next())
        positions.append(block.position() + block.length() - 1);
    return positions;
}

// The saved text of a document as the model has it: the document's lines,
// each break with the line end the model gives it.
struct ModelText {
    QString text;
    QStringList ends;
};

// The lines of a document as the editor shows them.
QStringList lines(const QTextDocument* document)
{
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines;
}

// An empty line ending in a lone LF right after a lone CR is written with
// CR LF, or the two bytes would read back as one line end.
ModelText modelText(const QTextDocument* document, bool byteOrderMark, const QStringList& ends)
{
    ModelText model{byteOrderMark ? QString(QChar(QChar::ByteOrderMark)) : QString(), ends};
    int line = 0;
    for (QTextBlock block = document->begin(); block.next().isValid(); block = block.next(), ++line) {
        const bool afterLoneCr = line > 0 && ends.value(line - 1) == "\r";
        const QString end = ends.value(line);
        model.text += block.text() + (afterLoneCr && block.text().isEmpty() && end == "\n" ? "\r\n" : end);
    }
    model.text += document->lastBlock().text();
    return model;
}

// One random file and a random sequence of edits on it, each checked with
// the model.
class EditSequence
{
public:
    EditSequence(QSourceEditor* editor, quint32 seed) : m_editor(editor), m_random(seed) {}

    // The failure, with the actions that led to it; empty when all held.
    QString run(int count)
    {
        const QString file = generateFile();
        m_log.append("file " + escaped(file));
        m_source.load(file.toUtf8(), m_editor);
        QTextDocument* document = m_editor->document();
        if (document->isModified() || document->isUndoAvailable() || document->isRedoAvailable())
            return failure("the loaded file is an edit");
        if (m_source.text(document) != file)
            return failure("loaded and saved: " + escaped(m_source.text(document)));
        m_history = {modelText(document, m_byteOrderMark, m_ends)};
        m_step = 0;
        const QMetaObject::Connection counter =
            QObject::connect(document, &QTextDocument::undoCommandAdded, [this] { ++m_stepsAdded; });
        QString failed = actions(count);
        QObject::disconnect(counter);
        if (failed.isEmpty())
            failed = readBack();
        return failed.isEmpty() ? QString() : failure(failed);
    }

private:
    QString actions(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString failed = act();
            if (!failed.isEmpty())
                return failed;
        }
        return QString();
    }

    QString generateFile()
    {
        m_byteOrderMark = m_random.bounded(4) == 0;
        const int lines = 1 + m_random.bounded(7);
        const QString characters = QString("ab {}(\t") + kNoBreakSpace + QChar(QChar::LineSeparator);
        QString text;
        m_ends.clear();
        m_fileEnd.clear();
        for (int line = 0; line < lines; ++line) {
            for (int length = m_random.bounded(6); length > 0; --length)
                text += characters.at(m_random.bounded(characters.size()));
            // The last line ends in a line end or in none.
            if (line + 1 == lines && m_random.bounded(2))
                break;
            QString end = generatedEnds().at(m_random.bounded(generatedEnds().size()));
            // A lone CR before an empty line ending in a line feed would read as CRLF.
            if (end == "\n" && text.endsWith('\r'))
                end = "\r\n";
            if (m_fileEnd.isEmpty() && end != QString(QChar::ParagraphSeparator))
                m_fileEnd = end;
            m_ends.append(end);
            text += end;
        }
        if (m_fileEnd.isEmpty())
            m_fileEnd = "\n";
        return (m_byteOrderMark ? QString(QChar(QChar::ByteOrderMark)) : QString()) + text;
    }

    // Selects from anchor to position; both within the document.
    void select(int anchor, int position)
    {
        QTextCursor cursor(m_editor->document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_editor->setTextCursor(cursor);
    }

    int randomPosition() { return m_random.bounded(m_editor->document()->characterCount()); }

    QTextBlock randomBlock()
    {
        return m_editor->document()->findBlockByNumber(m_random.bounded(m_editor->document()->blockCount()));
    }

    // A random cursor, a selection half of the time.
    void placeCursor()
    {
        const int position = randomPosition();
        select(m_random.bounded(2) ? position : randomPosition(), position);
    }

    QString randomPaste()
    {
        const QStringList pieces{"a", "b c", "{", "\n", "\r\n", "\r", QString(QChar::ParagraphSeparator),
                                 QString(kNoBreakSpace), QString(QChar::LineSeparator)};
        QString text;
        for (int i = 1 + m_random.bounded(4); i > 0; --i)
            text += pieces.at(m_random.bounded(pieces.size()));
        return text;
    }

    // One random action, the model brought along and checked.
    QString act()
    {
        const int choice = m_random.bounded(100);
        if (choice < 12)
            return undoOrRedo(true);
        if (choice < 18)
            return undoOrRedo(false);
        if (choice < 48) {
            placeCursor();
            // Typing: a character, Return, or a line separator (Shift+Return).
            const int key = m_random.bounded(10);
            const QString characters = QString("ab {}(") + kNoBreakSpace;
            if (key < 3)
                return edit("Return", [&] { QTest::keyClick(m_editor, Qt::Key_Return); });
            if (key == 3)
                return edit("Shift+Return", [&] { QTest::keyClick(m_editor, Qt::Key_Return, Qt::ShiftModifier); });
            const QString typed = characters.at(m_random.bounded(characters.size()));
            return edit("type " + escaped(typed), [&] { typeText(m_editor, typed); });
        }
        if (choice < 58) {
            placeCursor();
            const QString pasted = randomPaste();
            QApplication::clipboard()->setText(pasted);
            return edit("paste " + escaped(pasted), [&] { QTest::keyClick(m_editor, Qt::Key_V, Qt::ControlModifier); });
        }
        if (choice < 68) {
            // Delete at a line end, Backspace at a line start.
            const QTextBlock block = randomBlock();
            if (m_random.bounded(2)) {
                select(block.position() + block.length() - 1, block.position() + block.length() - 1);
                return edit("Delete at a line end", [&] { QTest::keyClick(m_editor, Qt::Key_Delete); });
            }
            select(block.position(), block.position());
            return edit("Backspace at a line start", [&] { QTest::keyClick(m_editor, Qt::Key_Backspace); });
        }
        if (choice < 80) {
            select(randomPosition(), randomPosition());
            const Qt::Key key = m_random.bounded(2) ? Qt::Key_Delete : Qt::Key_Backspace;
            return edit(key == Qt::Key_Delete ? "Delete" : "Backspace", [&] { QTest::keyClick(m_editor, key); });
        }
        // Tab or Shift+Tab over a selection of one or more lines.
        select(randomPosition(), randomPosition());
        if (!m_editor->textCursor().hasSelection())
            return QString();
        if (m_random.bounded(2))
            return edit("Tab", [&] { QTest::keyClick(m_editor, Qt::Key_Tab); });
        return edit("Shift+Tab", [&] { QTest::keyClick(m_editor, Qt::Key_Backtab, Qt::ShiftModifier); });
    }

    // An edit: the breaks outside what the cursor's selection or the key
    // removes keep their ends, every new break has the file's line end,
    // and the edit is at most one step for undo.
    template<typename Key>
    QString edit(const QString& name, Key press)
    {
        QTextDocument* document = m_editor->document();
        const QTextCursor cursor = m_editor->textCursor();
        const bool indenting = name == "Tab" || name == "Shift+Tab";
        const bool deleting = name.startsWith("Delete") || name.startsWith("Backspace");
        // What the key removes: the selection, or the character it deletes;
        // indenting removes no line break.
        int removedFrom = indenting ? 0 : cursor.selectionStart();
        int removedTo = indenting ? 0 : cursor.selectionEnd();
        if (!cursor.hasSelection() && name.startsWith("Delete"))
            removedTo = qMin(removedTo + 1, document->characterCount() - 1);
        if (!cursor.hasSelection() && name.startsWith("Backspace"))
            removedFrom = qMax(removedFrom - 1, 0);
        m_log.append(QString("%1 at %2..%3").arg(name).arg(cursor.anchor()).arg(cursor.position()));

        const QVector<int> before = breakPositions(document);
        m_stepsAdded = 0;
        press();
        const int breaks = breakPositions(document).size();
        QStringList ends;
        int kept = 0;
        int line = 0;
        for (; line < before.size() && before[line] < removedFrom; ++line, ++kept)
            ends.append(m_ends.at(line));
        while (line < before.size() && before[line] < removedTo)
            ++line;
        const int added = breaks - kept - (before.size() - line);
        if (added < 0 || (added > 0 && (indenting || deleting)))
            return QString("%1 breaks after %2 breaks, %3 removed").arg(breaks).arg(before.size()).arg(line - kept);
        for (int i = 0; i < added; ++i)
            ends.append(m_fileEnd);
        for (; line < before.size(); ++line)
            ends.append(m_ends.at(line));
        m_ends = ends;

        if (m_stepsAdded > 1)
            return QString("%1 steps for undo").arg(m_stepsAdded);
        m_step += m_stepsAdded;
        // A new step, or one that took the edit in, ends what redo had.
        if (!document->isRedoAvailable())
            m_history.resize(m_step + 1);
        m_history[m_step] = modelText(document, m_byteOrderMark, m_ends);
        return compare(m_history[m_step].text);
    }

    // Undo or redo: the text of that step comes back exactly, and the
    // document is modified unless it is back at the loaded text.
    QString undoOrRedo(bool undo)
    {
        QTextDocument* document = m_editor->document();
        m_log.append(undo ? "undo" : "redo");
        if (undo ? document->isUndoAvailable() : document->isRedoAvailable())
            m_step += undo ? -1 : 1;
        m_stepsAdded = 0;
        undo ? m_editor->undo() : m_editor->redo();
        if (m_stepsAdded > 0 || m_step < 0 || m_step >= m_history.size())
            return QString("at undo step %1 of %2").arg(m_step).arg(m_history.size());
        if (document->isModified() != (m_step != 0))
            return QString("modified is %1 at undo step %2").arg(document->isModified()).arg(m_step);
        m_ends = m_history[m_step].ends;
        return compare(m_history[m_step].text);
    }

    // The saved file, opened again, shows the lines the editor shows.
    QString readBack() const
    {
        const QString saved = m_source.text(m_editor->document());
        QSourceEditor reopened;
        SourceFileText source;
        source.load(saved.toUtf8(), &reopened);
        const QStringList shown = lines(m_editor->document());
        const QStringList read = lines(reopened.document());
        if (read == shown)
            return QString();
        return "saved " + escaped(saved) + " reads back as " + escaped(read.join('|')) + ", shown " +
               escaped(shown.join('|'));
    }

    QString compare(const QString& expected) const
    {
        const QString saved = m_source.text(m_editor->document());
        return saved == expected ? QString() : "saved " + escaped(saved) + ", expected " + escaped(expected);
    }

    QString failure(const QString& what) const { return what + "\n  after: " + m_log.join("\n  then: "); }

    static QString escaped(const QString& text)
    {
        QString out;
        for (const QChar c : text)
            out += c.unicode() >= 0x20 && c.unicode() < 0x7F ? QString(c) : QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
        return '"' + out + '"';
    }

    QSourceEditor* m_editor;
    QRandomGenerator m_random;
    SourceFileText m_source;
    bool m_byteOrderMark = false;
    QString m_fileEnd;
    // The line end of each break of the document, in order.
    QStringList m_ends;
    // The model at each undo step, and the step the document is at.
    QVector<ModelText> m_history;
    int m_step = 0;
    // The undo steps that the action at hand added.
    int m_stepsAdded = 0;
    QStringList m_log;
};

} // namespace

class SourceFileTextTest : public QObject
{
    Q_OBJECT

private slots:
    void loadingIsOneChange_data();
    void loadingIsOneChange();
    void emptyLineAfterLoneCr_data();
    void emptyLineAfterLoneCr();
    void randomEditsKeepEveryEnd();
};

void SourceFileTextTest::loadingIsOneChange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray lf, firstLfThenCrlf, everyOtherCr;
    for (int line = 0; line < 2000; ++line) {
        const QByteArray text = "var v" + QByteArray::number(line) + ";";
        lf += text + "\n";
        firstLfThenCrlf += text + (line == 0 ? "\n" : "\r\n");
        everyOtherCr += text + (line % 2 ? "\r" : "\n");
    }
    QTest::newRow("line feeds") << lf;
    QTest::newRow("a line feed, then CRLF") << firstLfThenCrlf;
    QTest::newRow("every other line a lone CR") << everyOtherCr;
    QTest::newRow("paragraph separators, a mark and no end at the end")
        << QByteArray("\xef\xbb\xbf" "a\r\nb\xe2\x80\xa9" "c\rd\ne");
}

// Loading puts the whole text into the document in one change, however
// many lines keep an end of their own: one change that adds characters,
// after the one that empties the document.
void SourceFileTextTest::loadingIsOneChange()
{
    QFETCH(QByteArray, bytes);
    QSourceEditor editor;
    editor.setPlainText("old text\nof two lines");
    QVector<int> added;
    QObject::connect(editor.document(), &QTextDocument::contentsChange,
                     [&](int, int, int charsAdded) { added.append(charsAdded); });
    SourceFileText text;
    QVERIFY(text.load(bytes, &editor));
    QCOMPARE(added, (QVector<int>{0, editor.document()->characterCount()}));
    QCOMPARE(text.text(editor.document()).toUtf8(), bytes);
    QVERIFY(!editor.document()->isModified());
    QVERIFY(!editor.document()->isUndoAvailable());
}

void SourceFileTextTest::emptyLineAfterLoneCr_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    // 0: Return at the start of the line; n: the text of n lines from
    // there deleted, line by line.
    QTest::addColumn<int>("emptied");
    QTest::addColumn<QByteArray>("saved");
    // Line 2 ends in a lone CR in a file of line feeds.
    QTest::newRow("Return at the start of the next line") << QByteArray("x\na\rb\n") << 2 << 0
                                                          << QByteArray("x\na\r\r\nb\n");
    QTest::newRow("the next line emptied") << QByteArray("x\na\rb\n") << 2 << 1 << QByteArray("x\na\r\r\n");
    QTest::newRow("two lines emptied") << QByteArray("x\na\rb\nc\nd\n") << 2 << 2
                                       << QByteArray("x\na\r\r\n\nd\n");
    QTest::newRow("the next line emptied, CR LF file") << QByteArray("x\r\na\rb\nc\r\n") << 2 << 1
                                                       << QByteArray("x\r\na\r\r\nc\r\n");
    QTest::newRow("the last line emptied, no end after it") << QByteArray("x\na\rb") << 2 << 1
                                                            << QByteArray("x\na\r");
    // A file of lone CRs: line 1 ends in the file's end, line 2 in a kept LF.
    QTest::newRow("the line of a kept LF emptied, CR file") << QByteArray("a\rb\nc\r") << 1 << 1
                                                            << QByteArray("a\r\r\nc\r");
    QTest::newRow("Return before a kept LF line, CR file") << QByteArray("a\rb\nc\r") << 1 << 0
                                                           << QByteArray("a\r\rb\nc\r");
}

// Return at the start of the line after a lone CR, or the text of that
// line deleted: the saved file reads back as the lines the editor shows,
// every byte the user did not edit kept.
void SourceFileTextTest::emptyLineAfterLoneCr()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(int, emptied);
    QFETCH(QByteArray, saved);
    QSourceEditor editor;
    SourceFileText source;
    QVERIFY(source.load(bytes, &editor));
    QTextCursor cursor(editor.document()->findBlockByNumber(line));
    editor.setTextCursor(cursor);
    if (emptied == 0)
        QTest::keyClick(&editor, Qt::Key_Return);
    for (int i = 0; i < emptied; ++i) {
        cursor = QTextCursor(editor.document()->findBlockByNumber(line + i));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        QTest::keyClick(&editor, Qt::Key_Delete);
    }
    QCOMPARE(source.text(editor.document()).toUtf8(), saved);

    QSourceEditor reopened;
    QVERIFY(SourceFileText().load(saved, &reopened));
    QCOMPARE(lines(reopened.document()), lines(editor.document()));
}

void SourceFileTextTest::randomEditsKeepEveryEnd()
{
    const quint32 seed = qEnvironmentVariableIsSet("KOLM_TEST_SEED") ? qEnvironmentVariableIntValue("KOLM_TEST_SEED")
                                                                     : 20261212;
    QRandomGenerator seeds(seed);
    QSourceEditor editor;
    for (int sequence = 0; sequence < 2000; ++sequence) {
        EditSequence edits(&editor, seeds.generate());
        const QString failed = edits.run(10);
        QVERIFY2(failed.isEmpty(), qPrintable(QString("seed %1 (KOLM_TEST_SEED), sequence %2: %3")
                                                  .arg(seed)
                                                  .arg(sequence)
                                                  .arg(failed)));
    }
}

QTEST_MAIN(SourceFileTextTest)
#include "source_file_text_test.moc"
