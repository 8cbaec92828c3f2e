// Translation of the server's own texts into the locale a client asked for
// ("ru_RU", "en_GB"). The server root implements it with its catalogues; the
// history stores and controllers only read through it, from any thread.
#pragma once

#include <QString>
#include <QStringList>

class Translator
{
public:
    virtual ~Translator() = default;

    // The source text (UTF-8) translated in the context for the locale, or the
    // source text itself when the locale or the text has no translation.
    virtual QString translate(const QString &locale, const char *context, const char *sourceText,
                              const char *disambiguation = nullptr, int n = -1) const = 0;
    // The locales that have a catalogue, beside the source language, which needs none.
    virtual QStringList translatedLocales() const { return {}; }
};
