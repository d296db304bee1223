// The views of the running machine: registers, stack, RAM image and the
// tree of VM flags.

#include "zuasmdebugger.h"
#include "kolm_opcodes.h"

#include "qmaterialfont.h"
#include "ui_zuasmdebugger.h"

#include <QDateTime>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QtEndian>

#include <algorithm>

namespace {

// The rows of the flags tree under its two top-level items.
enum VmFlagRow { ErrorRow, SegvRow, HaltRow, AckRow, CryptRow };
enum OtherRow { InterruptRow, StackDepthRow };

// Bit 8 of the flag word marks the fault; faulted() tests it alone, and kFlagBits uses it for the
// Segv row.
constexpr tvar SegvMask = 0x100;
// The low byte holds the error code, an index into errorCodeText's table: flags 0x10A give code 10
// with Segv set.
constexpr tvar ErrorMask = 0xFF;
// The error code whose text names the Segv flag.
constexpr tvar SegvCode = 10;

// Pairs a row under the VM flags item with the one bit that turns it on; updateInfo walks
// kFlagBits to set each row's text and icon.
struct FlagBit {
    int row;
    tvar mask;
};
// The Error row is not listed: it shows the text of a whole code, not a single bit.
const FlagBit kFlagBits[] = {{SegvRow, SegvMask}, {HaltRow, 0x800}, {AckRow, 0x1000}, {CryptRow, 0x2000}};

// The machine's error codes, in the page's translation context.
const char *errorCodeText(tvar code)
{
    // Indexed by error code, so the entries must stay in code order; SegvCode must remain the
    // index of the segmentation fault text.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("ZuASMDebugger", "no error"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "invalid size"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "invalid BOM"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "invalid bytecode header"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "unsupported language revision"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "invalid vtable"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "corrupted vtable data"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "stack overflow"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "stack corruption"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "end of file"),
        QT_TRANSLATE_NOOP("ZuASMDebugger", "segmentation fault"),
    };
    // A code past the table, 11 to 255 after masking, gives the unknown text instead of reading
    // past the array.
    return code < sizeof texts / sizeof *texts ? texts[code] : QT_TRANSLATE_NOOP("ZuASMDebugger", "unknown code");
}

QString registerName(int index)
{
    // Index 4 is %EIP, which is why updateRegisters takes regs.at(4) as the instruction address.
    static const char *const names[] = {"%EAX", "%EBX", "%ECX", "%EDX", "%EIP", "%EBP", "%ESP"};
    if (index < 7)
        return QLatin1String(names[index]);
    // From index 7 on the name carries the 1-based number: index 7 gives REG8.
    return QStringLiteral("REG%1").arg(index + 1);
}

void appendRow(QStandardItem *parent, const QString &name)
{
    // The value cell starts empty; updateInfo fills column 1 of each child.
    parent->appendRow({new QStandardItem(name), new QStandardItem(QString())});
}

} // namespace

// The two top-level items are kept so that updateInfo can reach rows by the VmFlagRow and OtherRow
// values; the names in each loop must stay in those enums' order, or values land on the wrong
// rows.
void ZuASMDebugger::buildFlagsTree()
{
    m_flagsModel->setHorizontalHeaderLabels({tr("Name"), tr("Value")});
    m_vmFlagsItem = new QStandardItem(tr("Virtual Machine Flags"));
    m_otherItem = new QStandardItem(tr("Other"));
    m_flagsModel->appendRow(m_vmFlagsItem);
    m_flagsModel->appendRow(m_otherItem);
    for (const QString &name : {tr("Error"), tr("Segv"), tr("Halt"), tr("Ack"), tr("Crypt")})
        appendRow(m_vmFlagsItem, name);
    for (const QString &name : {tr("Interrupt Level"), tr("Stack Depth")})
        appendRow(m_otherItem, name);
}

void ZuASMDebugger::setupRegs(int count)
{
    QStringList names;
    // A zero or negative count builds an empty table.
    for (int i = 0; i < std::min(count, MaxRegisters); ++i)
        names << registerName(i);
    m_registersModel.init(names, {});
    reserveRegisterRows();
}

void ZuASMDebugger::reserveRegisterRows()
{
    // The page shrinks the other views first: the machine's registers stay
    // in view, each of them.
    QTableView *view = ui->registersView;
    // At most kolm_isa::kRegisterCount rows are reserved; further registers reported by a device
    // only add rows that scroll.
    const int rows = std::min(m_registersModel.rowCount(), int(kolm_isa::kRegisterCount));
    // Header height, plus one default row height per register, plus the frame on both edges.
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height()
                           + rows * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth());
}

void ZuASMDebugger::setupStack(int depth)
{
    // A negative depth becomes 0.
    depth = std::clamp(depth, 0, MaxStackDepth);
    // Kept for the Stack Depth row of the tree and for the number of slots updateRam reads.
    m_stackDepth = tvar(depth);
    QStringList names;
    for (int i = 0; i < depth; ++i)
        names << QStringLiteral("V%1").arg(i);
    m_stackModel.init(names, {});
}

void ZuASMDebugger::setupRam(int size)
{
    // The image is the RAM plus four bytes per stack row, so setupStack must run first for the
    // stack area to be counted: size 256 with depth 8 gives a 288-byte image.
    m_ramModel.init(std::clamp(size, 0, MaxRamSize) + 4 * m_stackModel.rowCount());
}

int ZuASMDebugger::registerCount() const
{
    return m_registersModel.rowCount();
}

int ZuASMDebugger::ramImageSize() const
{
    return m_ramModel.image().size();
}

void ZuASMDebugger::setRam(int offset, const QByteArray &chunk)
{
    // Only the part inside the image is stored.
    m_ramModel.set(offset, chunk);
}

void ZuASMDebugger::updateRegisters(const QVector<tvar> &regs)
{
    // A reply whose length differs from the set-up register count is dropped whole, with no
    // register or position changed.
    if (regs.size() != m_registersModel.rowCount())
        return;
    m_registersModel.sync(regs);
    // Moves the listing and the source to the instruction in %EIP.
    if (regs.size() > 4)
        setEip(regs.at(4));
}

void ZuASMDebugger::setFlagWord(tvar flags)
{
    m_flags = flags;
}

void ZuASMDebugger::setInterruptLevel(tvar isr)
{
    m_isr = isr;
}

bool ZuASMDebugger::faulted() const
{
    return m_flags & SegvMask;
}

QString ZuASMDebugger::errorText() const
{
    // tr finds the text marked by QT_TRANSLATE_NOOP, since both use this class's context.
    return tr(errorCodeText(m_flags & ErrorMask));
}

QString ZuASMDebugger::faultText() const
{
    const tvar code = m_flags & ErrorMask;
    // Code 0 means the fault wrote none, so the segmentation fault's text stands in: flags 0x100
    // give segmentation fault, flags 0x107 give stack overflow.
    return tr(errorCodeText(code != 0 ? code : SegvCode));
}

void ZuASMDebugger::updateFlags(tvar flags)
{
    m_flags = flags;
    // Unlike setFlagWord, the tree is refreshed at once.
    updateInfo();
}

void ZuASMDebugger::updateISR(tvar isr)
{
    m_isr = isr;
    updateInfo();
}

// buildFlagsTree must have run first: the stored items and their children are used without checks.
void ZuASMDebugger::updateInfo()
{
    m_vmFlagsItem->child(ErrorRow, 1)->setText(errorText());
    for (const FlagBit &bit : kFlagBits) {
        QStandardItem *value = m_vmFlagsItem->child(bit.row, 1);
        const bool on = (m_flags & bit.mask) != 0;
        value->setText(on ? tr("on") : tr("off"));
        value->setIcon(QMaterialIcon::icon(on ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank")));
    }
    m_otherItem->child(InterruptRow, 1)->setText(QString::number(m_isr));
    m_otherItem->child(StackDepthRow, 1)->setText(QString::number(m_stackDepth));
}

void ZuASMDebugger::updateRam()
{
    const QByteArray &image = m_ramModel.image();
    // Never more rows than the stack model holds.
    const qint64 rows = std::min<qint64>(m_stackDepth, m_stackModel.rowCount());
    for (int i = 0; i < rows; ++i) {
        // A stack area larger than the image (no setupRam after setupStack)
        // has rows outside it: they are left alone.
        const qint64 offset = qint64(image.size()) - 4 * (qint64(i) + 1);
        if (offset < 0)
            break;
        m_stackModel.update(i, qFromLittleEndian<quint32>(image.constData() + offset));
    }
}

void ZuASMDebugger::clear()
{
    // The stack model is left as it is until setupStack rebuilds it; the tree shows these zeros at
    // the next updateInfo.
    m_flags = 0;
    m_stackDepth = 0;
    m_isr = 0;
    m_vtableModel.init(QStringList(), {});
    m_registersModel.init(QStringList(), {});
    m_ramModel.init(0);
    clearPosition();
}

void htmlMakeCollapsable(QString &body, const QString &title)
{
    // The hash of the body, seeded with the current second, names the panel; the same body wrapped
    // twice within one second gets the same id.
    const QString id = QString::number(qHash(body, uint(QDateTime::currentSecsSinceEpoch())));
    // %1 is both the link target and the collapsible div's id; the title goes in as given, without
    // escaping.
    body.prepend(QStringLiteral("<div class=\"panel-group\"><div class=\"panel-heading\"><h4 class=\"panel-title\">"
                                "<a data-toggle=\"collapse\" href=\"#%1\">%2</a></h4></div>"
                                "<div id=\"%1\" class=\"panel-collapse collapse\">")
                     .arg(id, title));
    body.append(QStringLiteral("</div></div>"));
}
