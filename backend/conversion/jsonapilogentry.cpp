#include "conversion/jsonapilogentry.h"

#include "conversion/jsonapivalues.h"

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
    const auto cause = word == words.cend() ? Model::LogEntry::System
                                            : Model::LogEntry::Cause(word - words.cbegin());
    return Model::LogEntry(dateTimeFromVariant(attributes.value(u"time"_s)), cause,
                           attributes.value(u"username"_s).toString(),
                           attributes.value(u"action"_s).toString());
}

} // namespace JsonAPI::LogEntry
