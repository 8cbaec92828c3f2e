// Every message the process logs while a capture lives, for tests that check what reaches
// the log (and what never may). One capture at a time; messages come from every thread (the
// embedded server and its pools log too), so what is kept is guarded and read as copies.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>

class MessageCapture
{
public:
    MessageCapture()
    {
        clear();
        m_previous = qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                    Store &kept = store();
                    QtMessageHandler previous = nullptr;
                    {
                        QMutexLocker locker(&kept.mutex);
                        kept.messages.append(text);
                        if (type != QtDebugMsg && type != QtInfoMsg)
                            kept.warnings.append(text);
                        previous = kept.previous;
                    }
                    // The process aborts once this returns: the handler before the capture
                    // says why (the test framework's names the test function and closes its
                    // log), or else it is written out here, never ending with a bare abort.
                    if (type == QtFatalMsg) {
                        if (previous) {
                            previous(type, context, text);
                        } else {
                            std::fprintf(stderr, "QFATAL : %s\n", qPrintable(text));
                            std::fflush(stderr);
                        }
                    }
                });
        QMutexLocker locker(&store().mutex);
        store().previous = m_previous;
    }
    ~MessageCapture()
    {
        {
            QMutexLocker locker(&store().mutex);
            store().previous = nullptr;
        }
        qInstallMessageHandler(m_previous);
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    static QStringList messages()
    {
        Store &kept = store();
        QMutexLocker locker(&kept.mutex);
        return kept.messages;
    }
    // The warnings and worse among them.
    static QStringList warnings()
    {
        Store &kept = store();
        QMutexLocker locker(&kept.mutex);
        return kept.warnings;
    }
    static void clearMessages()
    {
        Store &kept = store();
        QMutexLocker locker(&kept.mutex);
        kept.messages.clear();
    }
    static void clearWarnings()
    {
        Store &kept = store();
        QMutexLocker locker(&kept.mutex);
        kept.warnings.clear();
    }
    static void clear()
    {
        clearMessages();
        clearWarnings();
    }
    // True when some message contains `text`.
    static bool logged(const QString &text)
    {
        for (const QString &message : messages()) {
            if (message.contains(text))
                return true;
        }
        return false;
    }

private:
    struct Store
    {
        QMutex mutex;
        QStringList messages;
        QStringList warnings;
        QtMessageHandler previous = nullptr;
    };
    static Store &store()
    {
        static Store kept;
        return kept;
    }

    QtMessageHandler m_previous = nullptr;
};
