// The outcome of one item of a server change operation: the item's uid under an
// event key ("added/uid", "changed/uid", "deleted/uid"), a "data" value, nothing
// (plain success) or an error. The key texts are read byte for byte by the change
// report. Plain value, usable on any thread.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <optional>
#include <utility>

namespace Model {

enum class ResultError : int;

class Result
{
public:
    // Shaped like one JSON:API error: code -> "code", detail -> "title", uid -> "detail".
    struct Error
    {
        bool operator==(const Error &other) const = default;

        QString code; // snake_case
        QString detail; // the translated message for the user
        QString uid; // uid text of the item; left empty by the server's operations
    };

    Result() = default;

    static Result makeEmpty();
    static Result make(const QByteArray &key, const QVariant &value);
    static Result makeKeyValue(const QByteArray &event, const QString &uid);
    static Result added(const QUuid &uid);
    static Result changed(const QUuid &uid);
    static Result deleted(const QUuid &uid);
    static Result addedUid(const QString &uid);
    static Result changedUid(const QString &uid);
    static Result deletedUid(const QString &uid);
    static Result makeData(const QVariant &value);
    static Result makeError(const QString &code, const QString &detail, const QString &uid);
    // The code and the message of a known failure, the message's placeholders filled
    // with the arguments in order; the uid is left empty.
    static Result makeError(ResultError error, const QStringList &arguments = {});

    // A result carrying an error has an empty key and a null value.
    QByteArray key() const { return m_key; }
    QVariant value() const { return m_value; }
    std::optional<Error> error() const { return m_error; }
    // Key and value unless the result carries an error (also for the empty result).
    std::optional<std::pair<QByteArray, QVariant>> data() const;

    bool operator==(const Result &other) const = default;

private:
    QByteArray m_key;
    QVariant m_value;
    std::optional<Error> m_error;
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Result::Error)
Q_DECLARE_METATYPE(Model::Result)
