/*
 * Converts journal entries to entities and back, and writes long lists of them directly as JSON
 * text. ReplyWriter splits the document layer's empty reply inside its list, append adds entries
 * to the first half, and take joins on the second half and resets the writer. The keys are spelled
 * out in both toVariant and append, so a change to one has to be made in the other as well.
 */
#include "conversion/jsonapilogentry.h"

#include "conversion/jsonapivalues.h"
#include "model/jsonapiresponse.h"

#include <array>

using namespace Qt::StringLiterals;

namespace JsonAPI::LogEntry {

namespace {

// Index = cause.
const std::array<QString, 3> &causeWords()
{
    static const std::array<QString, 3> words = {u"user"_s, u"system"_s, u"schedule"_s};
    return words;
}

} // namespace

QVariant toVariant(const Model::LogEntry &entry)
{
    Entity entity(u"log_entry"_s, QString::number(entry.time.toMSecsSinceEpoch()));
    entity.setAttribute(u"time"_s, dateTimeToText(entry.time));
    if (entry.cause >= 0 && size_t(entry.cause) < causeWords().size())
        entity.setAttribute(u"cause"_s, causeWords()[entry.cause]);
    entity.setAttribute(u"username"_s, entry.username);
    entity.setAttribute(u"action"_s, entry.action);
    return entity.toVariant();
}

Model::LogEntry fromVariant(const Entity &entity)
{
    const QVariantMap &attributes = entity.attributes;
    const auto &words = causeWords();
    const auto word
            = std::find(words.cbegin(), words.cend(), attributes.value(u"cause"_s).toString());
    // The word's position in the table is the cause: "schedule" stands at 2 and gives Cause(2),
    // while a missing text matches no word and gives System.
    const auto cause = word == words.cend() ? Model::LogEntry::System
                                            : Model::LogEntry::Cause(word - words.cbegin());
    return Model::LogEntry(dateTimeFromVariant(attributes.value(u"time"_s)), cause,
                           attributes.value(u"username"_s).toString(),
                           attributes.value(u"action"_s).toString());
}

ReplyWriter::ReplyWriter()
{
    // The frame comes from the document layer, so its keys and their order stay its own;
    // the entries go where its empty list stands.
    const QByteArray frame = Response(QVariantList()).toJson();
    static const QByteArray emptyData = QByteArrayLiteral("\"data\":[]");
    const qsizetype found = frame.indexOf(emptyData);
    if (found < 0) {
        framed = false;
        return;
    }
    // One short of the end of the match, so that the cut falls between the brackets: json ends
    // with "[" and tail begins with "]".
    const qsizetype close = found + emptyData.size() - 1;
    json = frame.left(close);
    tail = frame.mid(close);
}

void ReplyWriter::append(const Model::LogEntry &entry)
{
    // Without a known frame the entries are kept as variants, and take has the document layer
    // write them all at once.
    if (!framed) {
        variants.append(toVariant(entry));
        ++entries;
        return;
    }
    // The keys of an entity and of its attributes in the order the document layer writes
    // them (sorted), the values as toVariant gives them.
    if (entries++ > 0)
        json.append(',');
    // The literals put no quotes around the values, so appendJsonText has to supply them.
    json.append("{\"attributes\":{\"action\":");
    appendJsonText(json, entry.action);
    if (entry.cause >= 0 && size_t(entry.cause) < causeWords().size()) {
        json.append(",\"cause\":");
        appendJsonText(json, causeWords()[entry.cause]);
    }
    json.append(",\"time\":");
    appendJsonText(json, dateTimeToText(entry.time));
    json.append(",\"username\":");
    appendJsonText(json, entry.username);
    json.append("},\"id\":");
    appendJsonText(json, QString::number(entry.time.toMSecsSinceEpoch()));
    json.append(",\"type\":\"log_entry\"}");
}

QByteArray ReplyWriter::take()
{
    if (framed)
        json.append(tail);
    // Taken out before the assignment below replaces the text, the tail, the variants and the
    // count with those of a fresh writer.
    QByteArray reply = framed ? std::move(json) : Response(variants).toJson();
    *this = ReplyWriter();
    return reply;
}

} // namespace JsonAPI::LogEntry
