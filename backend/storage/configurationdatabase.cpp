/*
 * Finds the legacy shop and settings documents, converts them to model records and passes them
 * once to a store callback, then deletes or renames what they came from. For each kind, find()
 * tries the XML file first and falls back to the newest row of the matching database table; both
 * ways go through a bounded parse and a check of the content. What it found travels in a Found,
 * which also records what was unreadable, so searching changes nothing on disk and handOver()
 * alone decides what to delete or rename. The load methods share the same reading steps without
 * that cleanup. The append methods write rows in the form the readers expect.
 */
#include "storage/configurationdatabase.h"

#include "storage/journalscope.h"
#include "storage/storagelogging.h"
#include "storage/systemlogdatabase.h"

#include "conversion/xmlprotocol.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

// One kind of legacy document: where it lies and what a readable one holds.
struct ConfigurationDatabase::Kind
{
    // Relative to the legacy folder; hasDocumentsAside() also builds its search patterns from it.
    QString fileName;
    // Inserted into the SQL text as an identifier, so it must be a fixed, known table name.
    QString table;
    // Why a document of the kind cannot be handed over; empty when it reads faithfully.
    QStringList (*problems)(const QDomDocument &document);
};

// A document refused for passing a bound, as the journal tells it.
struct ConfigurationDatabase::Refusal
{
    // The untranslated source text with its placeholders. It points at a string literal, so it
    // needs no owner.
    const char *text = nullptr;
    // In placeholder order: %1 is the place the document was found, %2 the bound it passed.
    QStringList parameters;
};

// What the search for one kind found.
struct ConfigurationDatabase::Found
{
    std::optional<QDomDocument> document;
    // The legacy file the document came from, deleted once the hand-over is stored.
    QString file;
    // A legacy file of this kind that cannot be read, to be renamed aside.
    QString unreadableFile;
    // The database holds a document of this kind that cannot be read.
    bool databaseUnreadable = false;
    // Holds two entries at most for one kind: one for the file and one for the database document
    // tried after it.
    std::vector<Refusal> refusals;
};

// The problems function must belong to the same kind as the converter used on the result, here
// shopFromXml(), because the converter relies on that check having passed.
const ConfigurationDatabase::Kind ConfigurationDatabase::shopKind{
        u"shop.xml"_s, u"Shops"_s, XmlAPI::XmlProtocol::shopProblems};
const ConfigurationDatabase::Kind ConfigurationDatabase::settingsKind{
        u"settings.xml"_s, u"Settings"_s, XmlAPI::XmlProtocol::settingsProblems};

namespace {

// Names of legacy documents kept aside: one that cannot be read, and one that was handed
// over but not wholly stored.
const QString unreadableSuffix = u".unreadable"_s;
// Both suffixes are also search patterns of hasDocumentsAside(): changing one would hide documents
// already kept under the old name.
const QString notStoredSuffix = u".not-stored"_s;

// A document is handed over only when its content can be read faithfully: "root" with
// a format version that has a reader, holding the payload element, and no element that
// the readers could only replace by a fallback. Anything else would store defaults in
// place of the legacy content, and lose it with the legacy files.
bool isReadable(const QDomDocument &document, QStringList (*problems)(const QDomDocument &),
                const QString &where)
{
    // All problems are collected and logged before the verdict, so the log names each one and not
    // just the first.
    const QStringList found = problems(document);
    for (const QString &problem : found) {
        qCWarning(lcTarvikStorage).noquote()
                << u"The legacy document %1 cannot be read: %2"_s.arg(where, problem);
    }
    return found.isEmpty();
}

using XmlAPI::XmlProtocol::DocumentError;

// The journal's words for a document refused by its bounds; nothing for other failures,
// which only the log tells.
std::optional<std::pair<const char *, QString>> refusalText(const DocumentError &error)
{
    // Default limits, the same that readFromDb() gives the parser, so the number in the journal is
    // the bound that was applied there.
    const XmlAPI::XmlProtocol::DocumentLimits limits;
    switch (error.kind) {
    case DocumentError::TooLarge:
        // QT_TRANSLATE_NOOP marks the text for translation but returns it unchanged; %1 and %2 are
        // still open and are filled from the refusal's parameters.
        return std::pair{QT_TRANSLATE_NOOP("SystemMessage",
                                           "Документ устаревшей конфигурации %1 отклонён: он "
                                           "больше %2 байт"),
                         QString::number(limits.maxBytes)};
    case DocumentError::TooDeep:
        return std::pair{QT_TRANSLATE_NOOP("SystemMessage",
                                           "Документ устаревшей конфигурации %1 отклонён: "
                                           "вложенность элементов глубже %2 уровней"),
                         QString::number(limits.maxDepth)};
    case DocumentError::TooMuchText:
        return std::pair{QT_TRANSLATE_NOOP("SystemMessage",
                                           "Документ устаревшей конфигурации %1 отклонён: "
                                           "текст с подстановками длиннее %2 знаков"),
                         QString::number(limits.maxTextCharacters)};
    // None arrives here too, for example when a file parsed well but its content failed
    // isReadable().
    case DocumentError::None:
    case DocumentError::NotXml:
        break;
    }
    return std::nullopt;
}

} // namespace

// The clock is kept by reference and must outlive this object. Wal mode matters for deletion as
// well: DbManager::remove() deletes the side files in that mode.
ConfigurationDatabase::ConfigurationDatabase(const QString &backendFolder, QObject *parent,
                                             const Clock &clock)
    : QObject(parent)
    , m_clock(clock)
    , m_legacyDir(backendFolder)
    , m_database(QDir(backendFolder), u"configuration"_s, DbManager::Wal)
{
    // Opening a missing SQLite file would create it, hence the check. In an existing database,
    // absent tables are added first, because a SELECT on a missing table fails, and readLatest()
    // would report that as an unreadable database instead of an empty one.
    if (m_database.exists()) {
        DbManager::Client client = m_database.open();
        createTables(client);
    }
}

// Repeatable, since existing tables are left as they are. The chain stops at the first statement
// that fails.
bool ConfigurationDatabase::createTables(DbManager::Client &client)
{
    return client.exec(u"CREATE TABLE IF NOT EXISTS Shops (                  "
                       "id      INTEGER PRIMARY KEY NOT NULL UNIQUE,        "
                       "time    INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                       "content TEXT    NOT NULL                            );"_s)
           && client.exec(u"CREATE TABLE IF NOT EXISTS Settings (               "
                          "id      INTEGER PRIMARY KEY NOT NULL UNIQUE,        "
                          "time    INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                          "content TEXT    NOT NULL                            );"_s)
           && client.exec(u"CREATE TABLE IF NOT EXISTS ImageLayers (            "
                          "id      INTEGER PRIMARY KEY NOT NULL UNIQUE,        "
                          "time    INTEGER NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                          "content TEXT    NOT NULL                            );"_s);
}

bool ConfigurationDatabase::handOver(const Store &store, SystemLogDatabase *journal)
{
    // Both searches finish before anything is renamed or deleted. The database client they use is
    // local to readLatest() and closes there, so this thread holds no connection to the file when
    // it is moved or removed below.
    const Found shop = find(shopKind);
    const Found settings = find(settingsKind);
    if (journal) {
        for (const Found *found : {&shop, &settings}) {
            for (const Refusal &refusal : found->refusals)
                journal->logSystem(QString::fromUtf8(refusal.text), refusal.parameters,
                                   JournalScope::everyone());
        }
    }
    // These files are renamed whatever the store later reports, even when a database document
    // takes their place.
    for (const QString &file : {shop.unreadableFile, settings.unreadableFile}) {
        if (!file.isEmpty())
            setAside(file, unreadableSuffix);
    }
    LegacyConfiguration configuration;
    if (shop.document)
        configuration.shop = XmlAPI::XmlProtocol::shopFromXml(*shop.document);
    if (settings.document)
        configuration.settings = XmlAPI::XmlProtocol::settingsFromXml(*settings.document);
    // What a partly failed hand-over did store has become the controllers' own, and may be
    // changed from now on: offering the same documents at the next start would replace
    // those changes. So the documents are handed over once, and kept aside when not every
    // record could be stored.
    const bool stored = configuration.isEmpty() || (store && store(configuration));
    // An empty configuration counts as stored without calling store. Content with no store
    // callback counts as not stored, so its documents are kept rather than deleted.
    if (!stored) {
        qCWarning(lcTarvikStorage).noquote()
                << u"The legacy configuration in \"%1\" was not wholly stored; its documents "
                   "are kept aside and not handed over again"_s.arg(m_legacyDir.absolutePath());
    }

    bool done = true;
    // Contains just files that were read successfully; the unreadable ones were dealt with above
    // and are not in `file`.
    for (const QString &file : {shop.file, settings.file}) {
        if (file.isEmpty())
            continue;
        if (!stored) {
            // The call stands before `&& done` so that the second file is still renamed after the
            // first one failed.
            done = setAside(file, notStoredSuffix) && done;
        } else if (!QFile::remove(file)) {
            qCWarning(lcTarvikStorage).noquote()
                    << u"Can not delete the handed-over legacy file \"%1\""_s.arg(file);
            done = false;
        }
    }
    if (m_database.exists()) {
        // An unreadable document outweighs the store's result. If the "Shops" row is unreadable
        // and the store fails as well, the database becomes "configuration.sqlite.unreadable", not
        // "configuration.sqlite.not-stored".
        const bool removed = shop.databaseUnreadable || settings.databaseUnreadable
                                     ? setDatabaseAside(unreadableSuffix)
                             : !stored ? setDatabaseAside(notStoredSuffix)
                                       : remove();
        if (!removed) {
            qCWarning(lcTarvikStorage).noquote()
                    << u"Can not remove the legacy database \"%1\""_s.arg(m_database.filePath());
            done = false;
        }
    }
    return stored && done;
}

bool ConfigurationDatabase::hasDocumentsAside() const
{
    // Three names with two suffixes give six patterns. The closing `*` also matches numbered
    // copies such as "shop.xml.not-stored.1" and the side files of a renamed database.
    QStringList patterns;
    for (const QString &name : {shopKind.fileName, settingsKind.fileName,
                                QFileInfo(m_database.filePath()).fileName()}) {
        for (const QString &suffix : {notStoredSuffix, unreadableSuffix})
            patterns.append(name + suffix + u'*');
    }
    return !m_legacyDir.entryList(patterns, QDir::Files).isEmpty();
}

ConfigurationDatabase::Found ConfigurationDatabase::find(const Kind &kind)
{
    Found found;
    const QString path = m_legacyDir.filePath(kind.fileName);
    // Adds an entry when a bound was passed; refusalText() gives nothing for other errors, which
    // then stay in the log.
    const auto noteRefusal = [&found](const DocumentError &error, const QString &where) {
        if (const auto text = refusalText(error))
            found.refusals.push_back({text->first, {where, text->second}});
    };
    if (QFileInfo::exists(path)) {
        DocumentError error;
        found.document = readFromFile(kind, &error);
        if (found.document) {
            // A readable file ends the search for this kind: the database is not opened, and
            // `file` tells handOver() what to clean up.
            found.file = path;
            return found;
        }
        qCWarning(lcTarvikStorage).noquote()
                << u"The legacy file \"%1\" cannot be read"_s.arg(path);
        noteRefusal(error, u"\"%1\""_s.arg(path));
        // The search goes on from here, so the result can hold both an unreadable file and a
        // document from the database. `file` then stays empty, as the document did not come from
        // it.
        found.unreadableFile = path;
    }

    QDomDocument document;
    DocumentError error;
    const Read read = readFromDb(kind, document, &error);
    noteRefusal(error, u"\"%1\" (%2)"_s.arg(m_database.filePath(), kind.table));
    switch (read) {
    case Read::Document:
        found.document = document;
        break;
    case Read::Unreadable:
        found.databaseUnreadable = true;
        break;
    case Read::Nothing:
        break;
    }
    return found;
}

std::optional<QDomDocument> ConfigurationDatabase::readFromFile(const Kind &kind,
                                                               DocumentError *error)
{
    // QMutex is not recursive by default, so nothing called under this lock may come back to
    // readFromFile().
    QMutexLocker locker(&m_mutex);
    QDomDocument document;
    // The content is checked after the parse succeeded. `error` is filled by the parse step alone,
    // so a well-formed file with unreadable content leads to log lines but no journal entry.
    if (readXmlFile(m_legacyDir, document, kind.fileName, error)
        && isReadable(document, kind.problems,
                      u"\"%1\""_s.arg(m_legacyDir.filePath(kind.fileName))))
        return document;
    return std::nullopt;
}

std::optional<Model::Shop> ConfigurationDatabase::loadShop()
{
    // find() just records what it saw, which is why loading leaves unreadable files under their
    // own names.
    const std::optional<QDomDocument> document = find(shopKind).document;
    if (!document)
        return std::nullopt;
    return XmlAPI::XmlProtocol::shopFromXml(*document);
}

std::optional<Model::Shop> ConfigurationDatabase::loadShopFromDb()
{
    QDomDocument document;
    if (readFromDb(shopKind, document) != Read::Document)
        return std::nullopt;
    return XmlAPI::XmlProtocol::shopFromXml(document);
}

std::optional<Model::Shop> ConfigurationDatabase::loadShopFromFile()
{
    if (!QFileInfo::exists(m_legacyDir.filePath(shopKind.fileName)))
        return std::nullopt;
    const std::optional<QDomDocument> document = readFromFile(shopKind);
    if (!document)
        return std::nullopt;
    return XmlAPI::XmlProtocol::shopFromXml(*document);
}

std::optional<Model::Settings> ConfigurationDatabase::loadSettings()
{
    const std::optional<QDomDocument> document = find(settingsKind).document;
    if (!document)
        return std::nullopt;
    return XmlAPI::XmlProtocol::settingsFromXml(*document);
}

std::optional<Model::Settings> ConfigurationDatabase::loadSettingsFromDb()
{
    QDomDocument document;
    if (readFromDb(settingsKind, document) != Read::Document)
        return std::nullopt;
    return XmlAPI::XmlProtocol::settingsFromXml(document);
}

std::optional<Model::Settings> ConfigurationDatabase::loadSettingsFromFile()
{
    if (!QFileInfo::exists(m_legacyDir.filePath(settingsKind.fileName)))
        return std::nullopt;
    const std::optional<QDomDocument> document = readFromFile(settingsKind);
    if (!document)
        return std::nullopt;
    return XmlAPI::XmlProtocol::settingsFromXml(*document);
}

ConfigurationDatabase::Read ConfigurationDatabase::readFromDb(const Kind &kind,
                                                              QDomDocument &document,
                                                              DocumentError *error)
{
    const XmlAPI::XmlProtocol::DocumentLimits limits;
    QByteArray content;
    qint64 oversize = 0;
    const Read read = readLatest(kind.table, content, limits.maxBytes, &oversize);
    DocumentError parsed;
    // This must be tested before `read`, because an overlong document comes back as NULL and looks
    // like no document. With a bound of 10 and a row of 12 bytes, readLatest() returns Nothing
    // with empty content and sets `oversize` to 12; this branch turns that into a TooLarge
    // refusal.
    if (oversize > 0) {
        parsed = {DocumentError::TooLarge,
                  u"it holds %1 bytes, more than %2"_s.arg(oversize).arg(limits.maxBytes)};
    } else if (read != Read::Document) {
        // Covers an absent document and a failed query. Neither fills `error`, so the caller has
        // nothing to put in the journal.
        return read;
    } else {
        parsed = XmlAPI::XmlProtocol::parseDocument(content, document, limits);
    }
    if (parsed) {
        qCWarning(lcTarvikStorage).noquote()
                << u"The legacy \"%1\" document in \"%2\" is refused: %3"_s.arg(
                           kind.table, m_database.filePath(), parsed.message);
        if (error)
            *error = parsed;
        return Read::Unreadable;
    }
    // Well-formed XML can still lack what the converters need. The result is the same Unreadable,
    // but `error` stays untouched.
    if (!isReadable(document, kind.problems,
                    u"\"%1\" in \"%2\""_s.arg(kind.table, m_database.filePath()))) {
        qCWarning(lcTarvikStorage).noquote()
                << u"The legacy \"%1\" document in \"%2\" cannot be read"_s.arg(
                           kind.table, m_database.filePath());
        return Read::Unreadable;
    }
    return Read::Document;
}

ConfigurationDatabase::Read ConfigurationDatabase::readLatest(const QString &table,
                                                              QByteArray &content,
                                                              std::optional<qint64> maxBytes,
                                                              qint64 *oversize)
{
    // Opening would create the file, and a mere read must not leave a new database behind.
    if (!m_database.exists())
        return Read::Nothing;
    DbManager::Client client = m_database.open();
    bool found = false;
    bool ok = false;
    if (!maxBytes) {
        // An identifier cannot be a bound value, so the table name goes into the text itself;
        // callers must pass a known table name.
        ok = client.exec(u"SELECT content   FROM `%1`  ORDER BY time DESC Limit 1;"_s.arg(table),
                         [&](QSqlQuery &query) {
                             while (query.next()) {
                                 content = query.value(0).toByteArray();
                                 found = true;
                             }
                         });
    } else {
        // A document past the bound stays in the file: only its length is read.
        ok = client.exec(u"SELECT length(CAST(content AS BLOB)), CASE WHEN "
                         "length(CAST(content AS BLOB)) <= :limit THEN content END "
                         "FROM `%1` ORDER BY time DESC Limit 1;"_s.arg(table),
                         {{u":limit"_s, *maxBytes}}, [&](QSqlQuery &query) {
                             while (query.next()) {
                                 // A length in bytes: SQLite's length() counts characters for text
                                 // but bytes for a blob, and the cast makes both count bytes. In
                                 // UTF-8, three Cyrillic letters count as 6, not 3.
                                 const qint64 length = query.value(0).toLongLong();
                                 // NULL for a document past the bound, which gives an empty array.
                                 // One exactly as long as the bound is still read.
                                 content = query.value(1).toByteArray();
                                 if (length > *maxBytes && oversize)
                                     *oversize = length;
                                 found = true;
                             }
                         });
    }
    // Kept apart from Nothing so that handOver() renames a database whose query failed instead of
    // deleting it.
    if (!ok)
        return Read::Unreadable;
    // A row with empty content counts as no document.
    return found && !content.isEmpty() ? Read::Document : Read::Nothing;
}

QByteArray ConfigurationDatabase::getLastFromDb(const QString &table)
{
    QByteArray content;
    return readLatest(table, content) == Read::Document ? content : QByteArray();
}

bool ConfigurationDatabase::readXmlFile(const QDir &dir, QDomDocument &document,
                                        const QString &fileName, DocumentError *error)
{
    QFile file(dir.filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const DocumentError read = XmlAPI::XmlProtocol::readDocument(file, document);
    // An error object tests true when it holds an error, so its negation means the document was
    // read. A file that could not be opened returned earlier, with `error` untouched.
    if (!read)
        return true;
    qCWarning(lcTarvikStorage).noquote()
            << u"\"%1\" is refused: %2"_s.arg(file.fileName(), read.message);
    if (error)
        *error = read;
    return false;
}

bool ConfigurationDatabase::appendToDb(const QString &table, const QByteArray &content)
{
    // Unlike the readers, this creates the database when it is missing, which is why the tables
    // are made before the insert. Rows are added and none replaced; the newest is picked by
    // `time`, in milliseconds since the epoch.
    DbManager::Client client = m_database.open();
    return createTables(client)
           && client.exec(
                   u"INSERT INTO `%1` (`time`, `content`) VALUES (:time, :content);"_s.arg(table),
                   {{u":time"_s, m_clock.now().toMSecsSinceEpoch()}, {u":content"_s, content}});
}

bool ConfigurationDatabase::appendShop(const Model::Shop &shop)
{
    return appendToDb(u"Shops"_s, XmlAPI::XmlProtocol::shopToXml(shop).toByteArray(1));
}

bool ConfigurationDatabase::appendSettings(const Model::Settings &settings)
{
    return appendToDb(u"Settings"_s, XmlAPI::XmlProtocol::settingsToXml(settings).toByteArray(1));
}

bool ConfigurationDatabase::appendImageLayers(const QVariant &value)
{
    // QJsonDocument::fromVariant() accepts a map, hash, list or string list; any other value gives
    // an empty document.
    return appendToDb(u"ImageLayers"_s,
                      QJsonDocument::fromVariant(value).toJson(QJsonDocument::Indented));
}

bool ConfigurationDatabase::remove()
{
    return m_database.remove();
}

bool ConfigurationDatabase::setAside(const QString &path, const QString &suffix)
{
    // Looks for a free name, so copies from earlier starts survive. If "shop.xml.unreadable" is
    // taken, the file becomes "shop.xml.unreadable.1", then ".2" and so on.
    QString target = path + suffix;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = path + suffix + u".%1"_s.arg(n);
    if (!QFile::rename(path, target)) {
        qCWarning(lcTarvikStorage).noquote()
                << u"Can not rename \"%1\" to \"%2\""_s.arg(path, target);
        return false;
    }
    qCWarning(lcTarvikStorage).noquote() << u"Kept \"%1\" as \"%2\""_s.arg(path, target);
    return true;
}

bool ConfigurationDatabase::setDatabaseAside(const QString &suffix)
{
    const QString path = m_database.filePath();
    // A name is free only if its side files are free too: SQLite would otherwise find a leftover
    // "-wal" beside the renamed database and take it for that database's log.
    const auto taken = [](const QString &base) {
        return QFileInfo::exists(base) || QFileInfo::exists(base + u"-wal"_s)
               || QFileInfo::exists(base + u"-shm"_s);
    };
    QString target = path + suffix;
    for (int n = 1; taken(target); ++n)
        target = path + suffix + u".%1"_s.arg(n);

    // The log files go with the main file, under the names SQLite looks for beside it.
    bool renamed = QFile::rename(path, target);
    // The loop variable hides the parameter of the same name; here it is the side file's ending.
    // "configuration.sqlite-wal" becomes "configuration.sqlite.unreadable-wal".
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        // An absent side file is no failure, since SQLite deletes both when the last connection
        // closes cleanly.
        if (QFileInfo::exists(path + suffix) && !QFile::rename(path + suffix, target + suffix))
            renamed = false;
    }
    if (renamed)
        qCWarning(lcTarvikStorage).noquote() << u"Kept \"%1\" as \"%2\""_s.arg(path, target);
    return renamed;
}
