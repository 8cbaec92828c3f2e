// Tells the user interface when the operator has stopped touching the client: after a
// period without input each registered time-out is announced by name, shortest first, each
// counted from the one before; every input event is announced with `active`.
#pragma once

#include <QObject>
#include <QTimer>

class ApplicationIdleEventFilter : public QObject
{
    Q_OBJECT

public:
    struct IdleTimeout
    {
        QString id;
        int interval = 0;
    };

    explicit ApplicationIdleEventFilter(QObject *parent = nullptr);

    Q_INVOKABLE void setTimeout(const QString &id, int interval);
    Q_INVOKABLE void removeTimeout(const QString &id);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void idle(const QString &id);
    void active();

private:
    void onTimeout();
    void restartFromFirst();

    QList<IdleTimeout> m_entries;
    // Index of the next entry to announce; m_entries.size() when nothing is due. An index
    // rather than an iterator: a receiver of `idle` may change the list.
    qsizetype m_current = 0;
    QTimer m_timer;
};
