// Shared pieces of the server state tests: a translator with a fixed table, a journal that
// writes at once, and direct access to the storage file for faults the tests inject.
#pragma once

#include "storage/storagedatabase.h"
#include "model/userinfo.h"
#include "storage/systemlogdatabase.h"
#include "storage/translator.h"

#include "sqlitefile.h"

#include <QHash>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace StateTest {

// Translates (locale, source text) pairs it was given; everything else stays as it is.
class TableTranslator final : public Translator
{
public:
    QString translate(const QString &locale, const char *context, const char *sourceText,
                      const char *, int) const override
    {
        Q_UNUSED(context);
        return table.value({locale, QString::fromUtf8(sourceText)}, QString::fromUtf8(sourceText));
    }
    QHash<QPair<QString, QString>, QString> table;
};

// A data folder with its storage database and a journal whose writes run on the caller's
// thread, so that every entry is readable once the call that wrote it returns.
struct Site
{
    Site()
        : storage(dir.filePath(QStringLiteral("backend")))
        , journal(translator, dir.filePath(QStringLiteral("db")), nullptr)
    { }

    // The entries' texts with their parameters filled in, in the order written, as `reader`
    // reads them (every entry, without one).
    QStringList journalTexts(const QString &locale = QStringLiteral("ru_RU"),
                             const Model::UserInfo *reader = nullptr)
    {
        journal.waitForWrites();
        QStringList texts;
        const auto entries = journal.get(locale, QDateTime::fromMSecsSinceEpoch(0),
                                         QDateTime::currentDateTime().addDays(1), std::nullopt,
                                         nullptr, reader);
        for (const Model::LogEntry &entry : entries)
            texts.append(entry.action);
        return texts;
    }

    SqliteFile storageFile() const
    {
        return SqliteFile(dir.filePath(QStringLiteral("backend/storage.sqlite")));
    }

    // Makes every statement of `statement` kind ("INSERT", "UPDATE", "DELETE") on the table
    // fail, as a full disk or a damaged file would.
    bool failWrites(const QString &table, const QString &statement) const
    {
        return storageFile().exec(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN"
                                                 " SELECT RAISE(ABORT, 'injected failure'); END")
                                          .arg(table, statement));
    }

    QTemporaryDir dir;
    TableTranslator translator;
    StorageDatabase storage;
    SystemLogDatabase journal;
};

// A legacy project of one plan part ({10000000-…-0001}, "Floor") with one zone
// ({20000000-…-0002}, "Hall"); `extra` goes inside the shop element.
inline QByteArray legacyShopXml(const QString &extra = {})
{
    return QStringLiteral(R"xml(<?xml version="1.0" encoding="utf-8"?>
<root type="shop" timestamp="2019-04-01T10:00:00" version="11">
<shop uid="{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}" factory_name="F" terminal_name="T">
 <zone uid="{20000000-0000-0000-0000-000000000002}" name="Hall"><position x="1" y="2"/></zone>
 <shop_part uid="{10000000-0000-0000-0000-000000000001}" name="Floor"
    zones='["{20000000-0000-0000-0000-000000000002}"]'/>
 %1
</shop>
</root>
)xml")
            .arg(extra)
            .toUtf8();
}

// Legacy settings whose full brightness byte is 200.
inline QByteArray legacySettingsXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<root type=\"settings\" timestamp=\"2019-04-01T10:00:00\" version=\"11\">\n"
           " <settings byte_full_brightness=\"200\"/>\n</root>\n";
}

} // namespace StateTest
