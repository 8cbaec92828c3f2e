// Tells the user interface when the operator has stopped touching the client: after a
// period without input each registered time-out is announced by name, shortest first, each
// counted from the one before; every input event is announced with `active`. While the
// display is dark the press that wakes it is only a wake: it is consumed with its moves and
// its release, so that it never reaches the control under the finger.
#pragma once

#include <QObject>
#include <QTimer>

class ApplicationIdleEventFilter : public QObject
{
    Q_OBJECT
    // Set when the display went dark; the press that wakes it clears it.
    Q_PROPERTY(bool displayDark READ displayDark WRITE setDisplayDark NOTIFY displayDarkChanged)

public:
    struct IdleTimeout
    {
        QString id;
        int interval = 0;
    };

    explicit ApplicationIdleEventFilter(QObject *parent = nullptr);

    Q_INVOKABLE void setTimeout(const QString &id, int interval);
    Q_INVOKABLE void removeTimeout(const QString &id);

    bool displayDark() const { return m_displayDark; }
    void setDisplayDark(bool dark);

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void idle(const QString &id);
    void active();
    void displayDarkChanged();

private:
    void onTimeout();
    void restartFromFirst();

    QList<IdleTimeout> m_entries;
    // Index of the next entry to announce; m_entries.size() when nothing is due. An index
    // rather than an iterator: a receiver of `idle` may change the list.
    qsizetype m_current = 0;
    QTimer m_timer;
    bool m_displayDark = false;
    // The waking press is down: its moves and release go nowhere either.
    bool m_swallowing = false;
};
