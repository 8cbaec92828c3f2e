// The ways one series of a statistics query fails, for the tests of the query's readers: the
// server refuses it with its text, or as more records than a reply carries, no reply comes in
// time, or the reply is no JSON. Each comes with the reason the reader is to show.
#pragma once

#include "fakecommunicator.h"

#include <QString>

#include <functional>

namespace StatisticsReadFailures {

// Calls `row` once per failure with its name in a row's title, its key for `fail` and the
// reason the reader is to show.
inline void forEach(const std::function<void(const char *title, const QString &failure,
                                             const QString &reason)> &row)
{
    row("unreadable at the server", QStringLiteral("storage"),
        QStringLiteral("Не удалось прочитать статистику"));
    row("past the reply's size", QStringLiteral("size"),
        QStringLiteral("Слишком много записей в ответе: не больше 500000, сузьте интервал"));
    row("timed out", QStringLiteral("timeout"),
        QStringLiteral("Сервер не ответил на запрос статистики"));
    row("reply not JSON", QStringLiteral("notJson"),
        QStringLiteral("Ответ сервера на запрос статистики не читается"));
}

// Ends `request` with the failure `forEach` named `failure` (a time-out ends every request
// still waiting).
inline void fail(FakeCommunicator &communicator, const FakeCommunicator::Request &request,
                 const QString &failure, const QString &reason)
{
    if (failure == QLatin1String("storage"))
        communicator.replyErrors(request, {{QStringLiteral("storage_error"), reason, {}}});
    else if (failure == QLatin1String("size"))
        communicator.replyErrors(request, {{QStringLiteral("query_size_error"), reason, {}}});
    else if (failure == QLatin1String("timeout"))
        communicator.expire();
    else
        communicator.replyJson(request, "not a document");
}

} // namespace StatisticsReadFailures
