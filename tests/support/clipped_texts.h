#ifndef KOLM_TEST_CLIPPED_TEXTS_H
#define KOLM_TEST_CLIPPED_TEXTS_H

// The texts of a window that do not show whole: labels, buttons, check
// boxes, group box titles, tabs, column titles and the rows of tree views
// narrower than the width their text asks for, or running over the edge of
// their view. For pictures of a window in a language whose texts are longer than
// the English ones.
//
//     QVERIFY2(clippedTexts(dialog).isEmpty(), qPrintable(clippedTexts(dialog).join('\n')));

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

namespace clipped_texts_detail {

inline QString describe(const QWidget *w, const QString &text, int width, qreal wanted)
{
    return QStringLiteral("%1 %2 \"%3\": %4 px of %5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(width)
        .arg(wanted);
}

// The column titles of a horizontal header that show cut: a section
// narrower than its title, or a title that runs over the header's right
// edge (a title wholly beyond it is scrolled away, not cut).
inline QStringList clippedColumnTitles(const QHeaderView *header)
{
    QStringList found;
    const QAbstractItemModel *model = header->model();
    if (header->orientation() != Qt::Horizontal || !model)
        return found;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString title = model->headerData(section, Qt::Horizontal).toString();
        if (title.isEmpty())
            continue;
        const int textWidth = header->fontMetrics().horizontalAdvance(title);
        const int wanted = textWidth + 2 * margin;
        const int left = header->sectionViewportPosition(section);
        const int size = header->sectionSize(section);
        const Qt::Alignment align = header->defaultAlignment();
        const int textLeft = align & Qt::AlignLeft ? left + margin
                             : align & Qt::AlignRight ? left + size - margin - textWidth
                                                      : left + (size - textWidth) / 2;
        const bool overEdge = textLeft < header->width() && textLeft + textWidth > header->width();
        if (size < wanted || overEdge)
            found << describe(header, title, qMin(size, header->width() - left), wanted);
    }
    return found;
}

inline QFont cellFont(const QTreeView *view, const QModelIndex &index)
{
    const QVariant font = index.data(Qt::FontRole);
    return font.isValid() ? font.value<QFont>() : view->font();
}

// The text the style paints in a cell of a tree view: the cell's text
// rectangle less the item's text margins, and the text elided to that room
// as the font's fractional advances measure it.
inline QString paintedCellText(const QTreeView *view, const QModelIndex &index, int *room)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.font = cellFont(view, index);
    option.fontMetrics = QFontMetrics(option.font);
    option.text = index.data().toString();
    option.textElideMode = view->textElideMode();
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.features = QStyleOptionViewItem::HasDisplay;
    if (index.data(Qt::DecorationRole).isValid()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        const int small = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(small, small);
    }
    const QRect text = view->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    *room = text.width() - 2 * margin;
    return option.fontMetrics.elidedText(option.text, option.textElideMode, *room);
}

// The cells of the rows a tree view shows (children of expanded rows, at
// least partly inside the view) whose text the style paints elided. A cell
// scrolled sideways out of the view is not cut.
inline void clippedRows(const QTreeView *view, const QModelIndex &parent, QStringList &found)
{
    const QAbstractItemModel *model = view->model();
    const QRect shown = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            const QString text = index.data().toString();
            const QRect rect = view->visualRect(index);
            if (text.isEmpty() || view->isColumnHidden(column) || !rect.intersects(shown))
                continue;
            int room = 0;
            const QString painted = paintedCellText(view, index, &room);
            if (painted != text)
                found << describe(view, painted, room, QFontMetricsF(cellFont(view, index)).horizontalAdvance(text));
        }
        const QModelIndex first = model->index(row, 0, parent);
        if (view->isExpanded(first))
            clippedRows(view, first, found);
    }
}

inline bool showsText(const QAbstractButton *button)
{
    if (button->text().isEmpty())
        return false;
    const auto *tool = qobject_cast<const QToolButton *>(button);
    return !tool || tool->toolButtonStyle() != Qt::ToolButtonIconOnly;
}

} // namespace clipped_texts_detail

// One line per clipped text of the visible widgets of `root` (root
// included): class, object name, text, the width it has and the one it
// asks for.
inline QStringList clippedTexts(const QWidget &root)
{
    using namespace clipped_texts_detail;
    QStringList found;
    QList<const QWidget *> widgets{&root};
    for (const QWidget *w : root.findChildren<QWidget *>())
        widgets << w;
    for (const QWidget *w : widgets) {
        if (!w->isVisibleTo(&root) && w != &root)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w)) {
            if (!label->wordWrap() && !label->text().isEmpty() && label->width() < label->sizeHint().width())
                found << describe(w, label->text(), label->width(), label->sizeHint().width());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w)) {
            if (showsText(button) && button->width() < button->sizeHint().width())
                found << describe(w, button->text(), button->width(), button->sizeHint().width());
        } else if (const auto *box = qobject_cast<const QGroupBox *>(w)) {
            if (box->title().isEmpty())
                continue;
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            if (box->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            const int wanted = box->fontMetrics().size(Qt::TextShowMnemonic, box->title()).width();
            const int room = qMin(title.width(), box->width() - title.left());
            if (room < wanted)
                found << describe(w, box->title(), room, wanted);
        } else if (const auto *tree = qobject_cast<const QTreeView *>(w)) {
            if (tree->model())
                clippedRows(tree, tree->rootIndex(), found);
        } else if (const auto *header = qobject_cast<const QHeaderView *>(w)) {
            found << clippedColumnTitles(header);
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            // The room a tab asks for: its text, its icon and the style's
            // spacing, as the tab bar measures a tab.
            const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
            for (int i = 0; i < tabs->count(); ++i) {
                const QString text = QString(tabs->tabText(i)).remove(QLatin1Char('&'));
                const int icon = tabs->tabIcon(i).isNull() ? 0 : tabs->iconSize().width() + 4;
                const int wanted = tabs->fontMetrics().horizontalAdvance(text) + icon + space;
                const QRect rect = tabs->tabRect(i);
                if (rect.width() < wanted || rect.right() >= tabs->width())
                    found << describe(w, tabs->tabText(i), rect.width(), wanted);
            }
        }
    }
    return found;
}

#endif
