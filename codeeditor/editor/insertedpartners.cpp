#include "insertedpartners.h"

#include <algorithm>

namespace {

// Pairs are followed through every edit of the document, so only the most
// recent ones are kept.
constexpr int MaxPairs = 16;

// A cursor that selects the one character at the position and follows it
// through later edits: text typed right before or after it stays out of the
// selection.
QTextCursor characterMark(QTextDocument* document, int position)
{
    QTextCursor mark(document);
    mark.setPosition(position);
    mark.setPosition(position + 1, QTextCursor::KeepAnchor);
    mark.setKeepPositionOnInsert(true);
    return mark;
}

// Whether the mark still selects its character in the document. An edit that
// removes the character leaves the selection empty, and text inserted there
// later reverses it, so a mark once emptied never holds a character again.
bool holdsCharacter(const QTextCursor& mark, const QTextDocument* document)
{
    return mark.document() == document && mark.position() - mark.anchor() == 1;
}

} // namespace

void InsertedPartners::add(QTextDocument* document, int position)
{
    prune(document);
    if (m_pairs.size() >= MaxPairs)
        m_pairs.removeFirst();
    m_pairs.append({characterMark(document, position - 1), characterMark(document, position)});
}

bool InsertedPartners::take(const QTextDocument* document, int position)
{
    prune(document);
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (m_pairs.at(i).closing.anchor() == position) {
            m_pairs.removeAt(i);
            return true;
        }
    }
    return false;
}

bool InsertedPartners::takePairAround(const QTextDocument* document, int position)
{
    prune(document);
    for (int i = 0; i < m_pairs.size(); ++i) {
        const Pair& pair = m_pairs.at(i);
        if (!pair.left && holdsCharacter(pair.opening, document)
            && pair.opening.position() == position && pair.closing.anchor() == position) {
            m_pairs.removeAt(i);
            return true;
        }
    }
    return false;
}

void InsertedPartners::cursorMoved(const QTextDocument* document, int position)
{
    prune(document);
    for (Pair& pair : m_pairs) {
        if (!holdsCharacter(pair.opening, document) || position < pair.opening.position()
            || position > pair.closing.anchor())
            pair.left = true;
    }
}

void InsertedPartners::prune(const QTextDocument* document)
{
    m_pairs.erase(std::remove_if(m_pairs.begin(), m_pairs.end(),
                                 [document](const Pair& pair) {
                                     return !holdsCharacter(pair.closing, document);
                                 }),
                  m_pairs.end());
}
