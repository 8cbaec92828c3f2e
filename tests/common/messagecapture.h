// Every message the process logs while a capture lives, for tests that check what reaches
// the log (and what never may). GUI thread; one capture at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class MessageCapture
{
public:
    MessageCapture()
    {
        messages().clear();
        warnings().clear();
        m_previous = qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext &, const QString &text) {
                    messages().append(text);
                    if (type != QtDebugMsg && type != QtInfoMsg)
                        warnings().append(text);
                });
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    static QStringList &messages()
    {
        static QStringList captured;
        return captured;
    }
    // The warnings and worse among them.
    static QStringList &warnings()
    {
        static QStringList captured;
        return captured;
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
    QtMessageHandler m_previous = nullptr;
};
