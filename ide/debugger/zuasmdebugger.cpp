#include "zuasmdebugger.h"

#include "app_settings.h"
#include "kolmproject.h"
#include "qmaterialfont.h"
#include "qsyntaxstyle.h"
#include "themedetector.h"
#include "ui_zuasmdebugger.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyle>
#include <QtMath>
#include <QSettings>

#include <algorithm>

ZuASMDebugger::ZuASMDebugger(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ZuASMDebugger)
    , m_flagsModel(new QStandardItemModel(this))
{
    qRegisterMetaType<ZuASMDebugger::Mode>();
    ui->setupUi(this);
    ui->ramSyncButton->hide();

    m_vtableModel.connectController(ui->vtableViewCfg);
    m_registersModel.connectController(ui->registersViewCfg);
    m_ramModel.connectController(ui->ramViewCfg);
    m_stackModel.connectController(ui->stackViewCfg);

    ui->vtableView->setModel(&m_vtableModel);
    ui->registersView->setModel(&m_registersModel);
    ui->ramView->setModel(&m_ramModel);
    ui->stackView->setModel(&m_stackModel);
    ui->asmTable->setModel(&m_asmModel);

    connect(&m_asmModel, &AsmViewModel::rowSelected, this, &ZuASMDebugger::scrollToRow, Qt::QueuedConnection);

    ui->registersView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->stackView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->vtableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->ramView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->asmTable->horizontalHeader()->setStretchLastSection(true);
    sizeListingColumns();

    ui->toolBox->setCurrentIndex(0);
    connect(ui->codeViewCombo, QOverload<int>::of(&QComboBox::activated), this, &ZuASMDebugger::codeViewActivated);

    QMaterialIcon::setIcon(QStringLiteral("expand_less"), ui->runtimeCollapseTool);
    QMaterialIcon::setIcon(QStringLiteral("expand_more"), ui->runtimeExpandTool);
    connect(ui->runtimeCollapseTool, &QToolButton::clicked, ui->runtimeTree, &QTreeView::collapseAll);
    connect(ui->runtimeExpandTool, &QToolButton::clicked, ui->runtimeTree, &QTreeView::expandAll);

    buildFlagsTree();
    ui->runtimeTree->setModel(m_flagsModel);
    // Both columns as wide as their texts: a long value scrolls sideways
    // instead of being cut, and the titles sit at the columns' left edges,
    // where a narrow view shows them whole.
    QHeaderView *header = ui->runtimeTree->header();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The two group rows hold no value: their names span the row, so the
    // name column is as wide as the flags' names and leaves the values room.
    // A spanning row does not count in the columns' widths: each column is
    // at least half a group name wide, so that the two together hold it
    // also while the groups are collapsed and only the titles size them.
    int groupRow = 0;
    for (int row = 0; row < m_flagsModel->rowCount(); ++row) {
        ui->runtimeTree->setFirstColumnSpanned(row, QModelIndex(), true);
        groupRow = std::max(groupRow, flagsRowWidth(m_flagsModel->item(row)->text()));
    }
    header->setMinimumSectionSize(std::max(header->minimumSectionSize(), (groupRow + 1) / 2));

    readSettings();
}

int ZuASMDebugger::flagsRowWidth(const QString &text) const
{
    // A top-level row: its indentation, the text and the item's margins.
    // The row is painted with the font's fractional advances, and cut where
    // they add up to more than the room: the width is their sum rounded up.
    const QTreeView *tree = ui->runtimeTree;
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    return tree->indentation() + qCeil(QFontMetricsF(tree->font()).horizontalAdvance(text)) + 2 * margin;
}

void ZuASMDebugger::fitListingColumn(int column, qreal text)
{
    QTableView *table = ui->asmTable;
    QHeaderView *header = table->horizontalHeader();
    // The item's text margins on both sides and the grid line.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1)
        + (table->showGrid() ? 1 : 0);
    header->resizeSection(column, qMax(qCeil(text) + margins, header->sectionSizeHint(column)));
}

void ZuASMDebugger::sizeListingColumns()
{
    const QFontMetricsF metrics(ui->asmTable->font());
    for (int column : {0, 1})
        fitListingColumn(column, AsmViewModel::widestText(column, metrics));
}

void ZuASMDebugger::sizeArgumentsColumn()
{
    fitListingColumn(2, m_asmModel.widestArguments(QFontMetricsF(ui->asmTable->font())));
}

ZuASMDebugger::~ZuASMDebugger()
{
    delete ui;
}

ZuASMDebugger::Mode ZuASMDebugger::mode() const
{
    return m_mode;
}

void ZuASMDebugger::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged(mode);
}

void ZuASMDebugger::setProject(KolmProject *project)
{
    m_project = project;
}

void ZuASMDebugger::unsetProject()
{
    m_project = nullptr;
    m_shownFile.clear();
}

void ZuASMDebugger::readSettings()
{
    const int theme = AppSettings::EditorTheme.value(QSettings());
    const bool dark = theme == 2 || (theme != 1 && ThemeDetector::isDarkThemeEnabled());
    ui->codeEditor->setSyntaxStyle(dark ? QSyntaxStyle::defaultDarkStyle() : QSyntaxStyle::defaultStyle());
}

void ZuASMDebugger::on_ramSyncButton_clicked()
{
    emit syncRam();
}
