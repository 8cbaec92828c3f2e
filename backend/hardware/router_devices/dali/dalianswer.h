// The interface unit's answer lines as the DALI gateway reads them, and whom an answer
// belongs to, apart from the gateway so that they can be read without a connection.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <cstddef>
#include <deque>
#include <optional>

// A send that timed out: the unit may still answer it, and such a late answer belongs to
// it, not to the request at the head of the queue now. It is forgotten once it expires.
struct DaliOwedAnswer
{
    QSet<QString> replyCommands;
    QDeadlineTimer expires;
};

// Whom an answer belongs to, and what the gateway does with it.
struct DaliAnswerMatch
{
    enum Owner {
        // Nothing waits for it: it is dropped.
        Nobody,
        // A late answer: it settles the owed sends up to the one it answers.
        OwedSend,
        // The answer of the request on the wire.
        Head,
    };
    Owner owner = Nobody;
    // For OwedSend: how many owed sends, oldest first, the answer settles.
    std::size_t settledSends = 0;
    // For Head: whether the unit reports success.
    bool success = false;
};

// One answer line of the unit (without its line feed) as its fields; nothing for a line
// that is no JSON object.
std::optional<QVariantMap> parseDaliAnswerLine(const QByteArray &line);

// The owner of an answer, given the sends still owed an answer (oldest first, expired ones
// already forgotten) and the answer names of the request on the wire (nullptr when none is:
// an empty queue, or a head that waits for an owed answer before it goes out). The unit
// answers in order, so an answer one of the owed sends accepts is that late answer.
DaliAnswerMatch matchDaliAnswer(const QVariantMap &answer, const std::deque<DaliOwedAnswer> &owed,
                                const QSet<QString> *headReplyCommands);

// The short address a "dali-initialization-feedback" answer reports found: the first
// number of its "data"; nothing when "data" holds no list or an empty one.
std::optional<uint> daliFoundBallastAddress(const QVariantMap &answer);

// The short address a "dali-scanshortaddr-feedback" answer reports under test.
int daliTestedShortAddress(const QVariantMap &answer);
