// "log_entry" entity: one entry of the system journal. Pure functions, usable on any
// thread.
#pragma once

#include "model/jsonapientity.h"
#include "model/logentry.h"

#include <QByteArray>
#include <QVariantList>

namespace JsonAPI::LogEntry {

// Id: the time in milliseconds since the epoch; "time" in ISO 8601 to the second.
QVariant toVariant(const Model::LogEntry &entry);
// An unknown or missing cause reads as system.
Model::LogEntry fromVariant(const Entity &entity);

// A list reply of "log_entry" entities written entry by entry as a read hands them over:
// the same text as the document layer writes for the entities' variant forms, without a
// variant per entry, so that a reply of many entries costs little more than its own text.
class ReplyWriter
{
public:
    ReplyWriter();

    void append(const Model::LogEntry &entry);
    qint64 count() const { return entries; }
    // The whole reply; the writer is empty afterwards.
    QByteArray take();

private:
    QByteArray json;
    QByteArray tail;
    qint64 entries = 0;
    // Only when the document layer's frame is not the one this writer knows.
    bool framed = true;
    QVariantList variants;
};

} // namespace JsonAPI::LogEntry
