// The language of the server's own texts: names it gives records and journal entries are
// written in it, whatever language a client reads them in. Usable on any thread.
#pragma once

#include <QString>

// The locale whose texts are the source texts, so it needs no catalogue.
inline QString serverLocale()
{
    return QStringLiteral("ru_RU");
}
