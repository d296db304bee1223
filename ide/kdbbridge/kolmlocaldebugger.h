#ifndef KOLM_KOLMLOCALDEBUGGER_H
#define KOLM_KOLMLOCALDEBUGGER_H

// The local emulator: halvane-kdb in emulator mode as a long-lived child
// process serving the device link on the TCP port of the settings. Its log
// lines are sorted into plain output and errors; the end of the process is
// reported. The owner connects its transport to the port itself.

#include "kdbprogram.h"

#include <QObject>
#include <QProcess>
#include <QString>

class KolmLocalDebugger : public QObject {
    Q_OBJECT

public:
    // The port setting ("RemoteTCP/EMUPort"), read through AppSettings::EmulatorPort.
    static const char *const PortKey;
    // How long stop(true) waits for the end of the process.
    static constexpr int StopWaitMs = 10000;

    explicit KolmLocalDebugger(QObject *parent = nullptr);
    ~KolmLocalDebugger() override;

    // For state queries by the owner.
    QProcess *process() const;
    // The port the emulator was last started on (the setting of that
    // moment); 0 before the first start.
    int port() const;
    // The process was asked to end: what it reports from then on is no
    // failure. Holds until the next start.
    bool stopping() const;
    // The last failure since the last start: a line of the process's
    // standard error, its end, or a missing program; empty when none.
    QString lastFailure() const;

public slots:
    // Starts the emulator unless it runs or is missing (a failure of its
    // own); does not wait.
    void start();
    // Asks a running emulator to terminate; with wait, waits up to
    // StopWaitMs for its end. What the process reports from then on (its
    // final report, its end) is no failure: it comes as output.
    void stop(bool wait);
    void stop();
    // The owner closed a connection to the running emulator itself: the
    // emulator's word about the end of that connection, whatever the error
    // it met, is not shown. The emulator ends each connection with one
    // network warning or error; the next one not yet heard is this one's.
    void ownConnectionClosed();

signals:
    // result: exit code 0 with a normal exit.
    void finished(bool result, int code);
    void output(const QString &message);
    void error(const QString &message);
    // The emulator ended a connection that the owner did not close itself:
    // its network warning or error, which tells why.
    void connectionEnded(const QString &reason);

private slots:
    void dbg_stdout();
    void dbg_stderr();
    void dbg_error(QProcess::ProcessError err);
    void dbg_finished(int code, QProcess::ExitStatus status);

private:
    typedef void (KolmLocalDebugger::*LineHandler)(const QString &);

    bool checkStart();
    // Hands every line that chunk ends to handler, or routes it by its log
    // prefix when handler is null: the network category's warnings and
    // errors come as ends of connections (but for those of connections the
    // owner closed), its notes are dropped.
    void processInput(ChildLines &lines, const QString &chunk, LineHandler handler);
    void processAsmOutput(const QString &line);
    // A line that tells of a failure: an error, unless the process was
    // asked to end.
    void reportFailure(const QString &line);

    const QString m_program;
    QProcess *m_process;
    ChildLines m_stdout;
    ChildLines m_stderr;
    int m_port = 0;
    // Connections the owner closed whose end the emulator has not told yet.
    int m_ownCloses = 0;
    // The running process was asked to end.
    bool m_stopping = false;
    QString m_lastFailure;
};

#endif
