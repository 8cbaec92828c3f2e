// The model behind the in-program console: the client's recent log lines with the
// operator's input and results, at most 1000 entries, and evaluation of expressions in the
// QML context of a chosen scope object.
#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QJSValue>
#include <QPointer>

#include <memory>

class QQmlEngine;
class QQmlExpression;

class ApplicationJsConsole : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QObject *scope READ scope WRITE setScope NOTIFY scopeChanged)

public:
    enum Roles {
        EntryRole = Qt::UserRole + 1,
        TypeRole,
        TimestampRole,
    };

    static constexpr int MaximumEntries = 1000;

    // The engine is not owned; it gives the root context for a scope without one.
    explicit ApplicationJsConsole(QQmlEngine *engine);
    ~ApplicationJsConsole() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    QObject *scope() const { return m_scope; }
    void setScope(QObject *scope);

    // Undefined before a scope is set and after an error, which goes to the log as a warning.
    Q_INVOKABLE QVariant eval(const QString &code);
    Q_INVOKABLE void log(const QString &type, const QString &value);
    Q_INVOKABLE void debug(const QJSValue &value);
    Q_INVOKABLE QString escapeHtml(const QString &value) const;

public slots:
    // The shell's log signal: Qt's message type and the raw text.
    void onLogMessage(int type, const QString &message);

signals:
    void scopeChanged();

private:
    struct Entry
    {
        QDateTime timestamp;
        QString entry;
        QString type;
    };

    void append(const QString &type, const QString &text);

    QQmlEngine *m_engine;
    QList<Entry> m_entries;
    QPointer<QObject> m_scope;
    std::unique_ptr<QQmlExpression> m_expression;
};
