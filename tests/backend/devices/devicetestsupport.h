// Shared pieces of the device tests: a faults register over a temporary folder, as a
// server instance has one, and type folders written on the fly.
#pragma once

#include "devices/faultscontroller.h"
#include "storage/heartbeatdatabase.h"
#include "storage/translator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

// Texts stay as written in the source.
class SourceTextTranslator final : public Translator
{
public:
    QString translate(const QString &, const char *, const char *sourceText, const char *,
                      int) const override
    {
        return QString::fromUtf8(sourceText);
    }
};

class FaultsRegister
{
public:
    explicit FaultsRegister(const Clock &clock = Clock::system())
        : heartbeat(folder.path(), nullptr, clock)
        , faults(translator, QDir(folder.path()), heartbeat, nullptr, clock)
    { }

    QTemporaryDir folder;
    SourceTextTranslator translator;
    HeartbeatDatabase heartbeat;
    FaultsController faults;
};

// Writes a file below root, creating its folders.
inline bool writeFile(const QDir &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = root.filePath(relativePath);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
