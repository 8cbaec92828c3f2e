// The zones of some commands that a switched-on toggle button holds in another mode than the
// commands ask for, so that the commands would end unheard: each zone by name, sorted, and
// the first such button. Plain value, any thread.
#pragma once

#include "storage/journalscope.h"

#include <QString>
#include <QUuid>

#include <vector>

struct HeldZones
{
    std::vector<JournalScope::Named> zones;
    QUuid holder;
    QString holderName;

    bool isEmpty() const { return zones.empty(); }
    // The zones' names as the refusal and its journal entry list them.
    QString names() const { return JournalScope::joined(zones); }
    // What the refusal's journal entry is about: its first parameter lists the zones, and the
    // button is its second.
    JournalScope journalScope() const
    {
        return JournalScope::listing(0, zones).also(JournalScope::about(holder));
    }
};
