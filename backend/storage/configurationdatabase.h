// The configuration that older servers kept as legacy XML documents, in the
// "configuration" database or in the files "shop.xml" and "settings.xml" of the
// backend folder. Read once at the start of a server instance, in its thread, and
// handed to the controllers, which store it in their own tables.
#pragma once

#include "conversion/xmlprotocol.h"
#include "model/settings.h"
#include "model/shop.h"
#include "storage/clock.h"
#include "storage/dbmanager.h"

#include <QDir>
#include <QDomDocument>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class SystemLogDatabase;

class ConfigurationDatabase : public QObject
{
    Q_OBJECT

public:
    // The legacy content found: the whole plan ("shop") and the radio settings.
    struct LegacyConfiguration
    {
        std::optional<Model::Shop> shop;
        std::optional<Model::Settings> settings;

        bool isEmpty() const { return !shop && !settings; }
    };
    // Stores the handed-over records through the controllers; true only when
    // everything was stored.
    using Store = std::function<bool(const LegacyConfiguration &)>;

    // Creates the backend folder if needed, but no database file.
    explicit ConfigurationDatabase(const QString &backendFolder, QObject *parent = nullptr,
                                   const Clock &clock = Clock::system());

    // Reads the legacy documents and offers their records to store, once: when store
    // reports them stored the legacy files and the database are deleted; when it fails
    // they are renamed with ".not-stored" appended, so that no later start replaces what
    // was stored and changed since. A document that cannot be read faithfully (no XML,
    // no readable format version or payload, or an element the readers could only
    // replace by a fallback; each problem is logged) is never deleted: a
    // file is renamed with ".unreadable" appended (the database document is then
    // used in its place) and a database with an unreadable document is renamed
    // likewise. Without legacy documents store is not called. True when everything
    // handed over was stored and no legacy content is left for the next start.
    // A document past the bounds of its size, depth or expanded text is unreadable too,
    // and is refused before it is built, with an entry in the journal when one is given.
    bool handOver(const Store &store, SystemLogDatabase *journal = nullptr);
    // Whether an earlier hand-over kept legacy documents aside (not wholly stored, or not
    // readable): whoever restores them by hand still needs what they name.
    bool hasDocumentsAside() const;

    // The shop the hand-over would give, read without deleting or renaming anything:
    // a readable "shop.xml", else the latest readable database document.
    std::optional<Model::Shop> loadShop();
    // The latest "Shops" document; no value when there is none or it cannot be read.
    std::optional<Model::Shop> loadShopFromDb();
    // "shop.xml" of the legacy folder; no value when it is missing or cannot be read.
    std::optional<Model::Shop> loadShopFromFile();

    // The settings the hand-over would give, read without deleting or renaming
    // anything: a readable "settings.xml", else the latest readable database document.
    std::optional<Model::Settings> loadSettings();
    // The latest "Settings" document; no value when there is none or it cannot be read.
    std::optional<Model::Settings> loadSettingsFromDb();
    // "settings.xml" of the legacy folder; no value when it is missing or cannot be read.
    std::optional<Model::Settings> loadSettingsFromFile();

    // The latest document of a table ("Shops", "Settings", "ImageLayers"); empty when
    // there is none or it could not be read.
    QByteArray getLastFromDb(const QString &table);
    // Opens and parses a file of dir within the bounds of a document from outside; true
    // when both succeeded. The error, when asked for, says why not.
    static bool readXmlFile(const QDir &dir, QDomDocument &document, const QString &fileName,
                            XmlAPI::XmlProtocol::DocumentError *error = nullptr);

    // Writers of older servers, kept for tools and tests; the server calls none.
    bool appendToDb(const QString &table, const QByteArray &content);
    bool appendShop(const Model::Shop &shop);
    bool appendSettings(const Model::Settings &settings);
    bool appendImageLayers(const QVariant &value);

    // Deletes the database file with its write-ahead log files.
    bool remove();

    QDir legacyDir() const { return m_legacyDir; }
    DbManager *database() { return &m_database; }

private:
    struct Kind;
    static const Kind shopKind;
    static const Kind settingsKind;
    struct Found;
    enum class Read { Nothing, Document, Unreadable };

    struct Refusal;

    Found find(const Kind &kind);
    std::optional<QDomDocument> readFromFile(const Kind &kind,
                                             XmlAPI::XmlProtocol::DocumentError *error = nullptr);
    Read readFromDb(const Kind &kind, QDomDocument &document,
                    XmlAPI::XmlProtocol::DocumentError *error = nullptr);
    // The latest document of the table; with a bound, one longer than it is not read and
    // comes back as its length in `oversize`.
    Read readLatest(const QString &table, QByteArray &content,
                    std::optional<qint64> maxBytes = std::nullopt, qint64 *oversize = nullptr);
    bool createTables(DbManager::Client &client);
    static bool setAside(const QString &path, const QString &suffix);
    bool setDatabaseAside(const QString &suffix);

    const Clock &m_clock;
    QMutex m_mutex;
    QDir m_legacyDir;
    DbManager m_database;
};
