#ifndef KOLM_TEST_CAUGHT_WARNINGS_H
#define KOLM_TEST_CAUGHT_WARNINGS_H

// Records the warnings Qt prints (qWarning, Qt's own "device not open" and
// the like) while it lives, and still passes them on to the handler before
// it. One at a time; messages of other threads are recorded as well.
//
//     CaughtWarnings warnings;
//     ... code that must not warn ...
//     QCOMPARE(warnings.texts(), QStringList());

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class CaughtWarnings
{
public:
    CaughtWarnings()
    {
        QMutexLocker lock(&mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&CaughtWarnings::handle);
    }

    ~CaughtWarnings()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        current() = nullptr;
    }

    CaughtWarnings(const CaughtWarnings &) = delete;
    CaughtWarnings &operator=(const CaughtWarnings &) = delete;

    QStringList texts() const
    {
        QMutexLocker lock(&mutex());
        return m_texts;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (CaughtWarnings *self = current()) {
                if (type == QtWarningMsg)
                    self->m_texts.append(message);
                previous = self->m_previous;
            }
        }
        if (previous)
            previous(type, context, message);
    }

    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }

    static CaughtWarnings *&current()
    {
        static CaughtWarnings *instance = nullptr;
        return instance;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_texts;
};

#endif
