#include "kolmlocaldebugger.h"

#include "app_settings.h"
#include "kdbprogram.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif

namespace {

// Takes prefix off the front of line; false when line does not begin with
// it.
bool takePrefix(QString &line, QLatin1String prefix)
{
    if (!line.startsWith(prefix))
        return false;
    line.remove(0, prefix.size());
    return true;
}

// The emulator process ends with the IDE: should the IDE die without
// stopping it (killed, crashed), the system sends the child SIGTERM, which
// ends it as a stop does, so that it does not keep the port taken.
class EmulatorProcess : public QProcess {
public:
    explicit EmulatorProcess(QObject *parent)
        : QProcess(parent)
#ifdef Q_OS_LINUX
        , m_parent(::getpid())
#endif
    {
    }

protected:
    // Runs in the child between fork and exec.
    void setupChildProcess() override
    {
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The IDE may have died before the request was in place.
        if (::getppid() != m_parent)
            ::_exit(1);
#endif
    }

private:
#ifdef Q_OS_LINUX
    const pid_t m_parent;
#endif
};

} // namespace

const char *const KolmLocalDebugger::PortKey = AppSettings::EmulatorPort.key;

KolmLocalDebugger::KolmLocalDebugger(QObject *parent)
    : QObject(parent)
    , m_program(kdbProgramPath())
    , m_process(new EmulatorProcess(this))
{
    connect(m_process, &QProcess::readyReadStandardOutput, this, &KolmLocalDebugger::dbg_stdout);
    connect(m_process, &QProcess::readyReadStandardError, this, &KolmLocalDebugger::dbg_stderr);
    connect(m_process, &QProcess::errorOccurred, this, &KolmLocalDebugger::dbg_error);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &KolmLocalDebugger::dbg_finished);
}

KolmLocalDebugger::~KolmLocalDebugger()
{
    disconnect(m_process, nullptr, this, nullptr);
    stop(false);
    delete m_process;
}

QProcess *KolmLocalDebugger::process() const
{
    return m_process;
}

int KolmLocalDebugger::port() const
{
    return m_port;
}

bool KolmLocalDebugger::stopping() const
{
    return m_stopping;
}

QString KolmLocalDebugger::lastFailure() const
{
    return m_lastFailure;
}

bool KolmLocalDebugger::checkStart()
{
    // The running process keeps what it has reported.
    if (m_process->state() != QProcess::NotRunning) {
        emit error(tr("cannot start the emulator process - already running"));
        return false;
    }
    // A new start: what an earlier one reported is no reason for this one.
    m_stdout.clear();
    m_stderr.clear();
    m_stopping = false;
    m_ownCloses = 0;
    m_lastFailure.clear();
    if (!QFileInfo::exists(m_program)) {
        reportFailure(tr("emulator executable is missing"));
        return false;
    }
    return true;
}

void KolmLocalDebugger::start()
{
    if (!checkStart())
        return;
    QSettings settings(QCoreApplication::organizationName(), QCoreApplication::applicationName());
    m_port = AppSettings::EmulatorPort.value(settings);
    // Warnings and errors, the network's among them, which tell why a
    // connection ended; no note of every transfer.
    m_process->start(m_program,
                     {QStringLiteral("-e"), QStringLiteral("-l"), QStringLiteral("warn"), QStringLiteral("--no-core"),
                      QStringLiteral("--log-net"), QStringLiteral("-p"), QString::number(m_port)},
                     QIODevice::ReadWrite);
}

void KolmLocalDebugger::stop(bool wait)
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_stopping = true;
    m_process->terminate();
    if (wait)
        m_process->waitForFinished(StopWaitMs);
}

void KolmLocalDebugger::stop()
{
    stop(false);
}

void KolmLocalDebugger::ownConnectionClosed()
{
    if (m_process->state() != QProcess::NotRunning)
        ++m_ownCloses;
}

void KolmLocalDebugger::dbg_stdout()
{
    processInput(m_stdout, decodeChildChunk(m_process->readAllStandardOutput()), &KolmLocalDebugger::output);
}

void KolmLocalDebugger::dbg_stderr()
{
    processInput(m_stderr, decodeChildChunk(m_process->readAllStandardError()), nullptr);
}

void KolmLocalDebugger::processInput(ChildLines &lines, const QString &chunk, LineHandler handler)
{
    for (QString line : lines.take(chunk)) {
        if (handler) {
            (this->*handler)(line);
        } else if (!takePrefix(line, QLatin1String("asm "))) {
            reportFailure(line);
        } else if (takePrefix(line, QLatin1String("hal "))) {
            processAsmOutput(line);
        } else if (!line.startsWith(QLatin1String("net "))) {
            processAsmOutput(line);
        } else if (!line.startsWith(QLatin1String("net note: "))) {
            // The network's warnings and errors tell why the emulator ended
            // a connection, which the owner knows of one it closed itself;
            // its notes tell of every transfer.
            if (m_ownCloses > 0)
                --m_ownCloses;
            else
                emit connectionEnded(line);
        }
    }
}

void KolmLocalDebugger::processAsmOutput(const QString &line)
{
    QString text = line;
    if (takePrefix(text, QLatin1String("note: ")))
        emit output(text);
    else if (takePrefix(text, QLatin1String("error: ")) || takePrefix(text, QLatin1String("warning: ")))
        reportFailure(text);
    else
        reportFailure(line);
}

void KolmLocalDebugger::reportFailure(const QString &line)
{
    if (m_stopping) {
        emit output(line);
        return;
    }
    m_lastFailure = line;
    emit error(line);
}

void KolmLocalDebugger::dbg_error(QProcess::ProcessError err)
{
    switch (err) {
    case QProcess::FailedToStart: reportFailure(tr("emulator process failed to start")); break;
    case QProcess::Crashed: reportFailure(tr("emulator process has crashed")); break;
    case QProcess::ReadError: reportFailure(tr("emulator process could not be read from")); break;
    case QProcess::WriteError: reportFailure(tr("emulator process cannot be written to")); break;
    default: reportFailure(tr("emulator process produced an error (%1)").arg(int(err))); break;
    }
}

void KolmLocalDebugger::dbg_finished(int code, QProcess::ExitStatus status)
{
    if (code == 0 && status == QProcess::NormalExit)
        emit finished(true, 0);
    else
        emit finished(false, m_process->exitCode());
}
