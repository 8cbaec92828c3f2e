#include "app/client/appsettingsproxy.h"

#include "storage/atomicfile.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

AppSettingsProxy::AppSettingsProxy(const QString &folderName, const QString &fileName,
                                   QObject *parent)
    : QObject(parent)
    , m_settingsFilePath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + u'/' + folderName + u'/' + fileName)
{ }

AppSettingsProxy::AppSettingsProxy(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settingsFilePath(filePath)
{ }

// QSettings saves its INI file through Qt's buffered save file, which on a full disk can
// report the save as done and leave the file empty or cut short. So a change is saved by
// QSettings into a draft beside the file, the draft is read back under a name no settings
// object has seen (QSettings keeps what it wrote of a file and would not read it again), and
// only a draft that holds every key is put in place through the atomic write.
bool AppSettingsProxy::update(const std::function<void(QSettings &settings)> &change)
{
    static QAtomicInteger<quint32> drafts;
    const QString draft = u"%1.draft-%2-%3"_s.arg(m_settingsFilePath)
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(drafts.fetchAndAddRelaxed(1));
    const QString readBack = draft + u"-read"_s;
    const QFileInfo before(m_settingsFilePath);
    const bool existed = before.exists();
    QString error;
    const auto fail = [&](const QString &reason) {
        qWarning().noquote() << u"Cannot write the client's settings file %1: %2"_s.arg(
                m_settingsFilePath, reason);
        QFile::remove(draft);
        QFile::remove(readBack);
        return false;
    };
    if (existed && !AtomicFile::copy(m_settingsFilePath, draft, &error))
        return fail(error);

    QVariantMap expected;
    {
        QSettings settings(draft, QSettings::IniFormat);
        change(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return fail(u"the settings could not be saved"_s);
        for (const QString &key : settings.allKeys())
            expected.insert(key, settings.value(key));
    }
    // A change that wrote nothing into a file that was not there leaves nothing to put.
    if (!QFileInfo::exists(draft)) {
        if (expected.isEmpty() && !existed)
            return true;
        return fail(u"the settings were not saved"_s);
    }
    if (!QFile::rename(draft, readBack))
        return fail(u"the saved settings could not be read back"_s);
    {
        const QSettings written(readBack, QSettings::IniFormat);
        if (written.status() != QSettings::NoError || written.allKeys().size() != expected.size())
            return fail(u"the disk did not take the whole file"_s);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (written.value(it.key()) != it.value())
                return fail(u"the disk did not take the whole file"_s);
        }
    }
    if (!AtomicFile::copy(readBack, m_settingsFilePath, &error))
        return fail(error);
    QFile::remove(readBack);
    // QSettings reads a file again only when its size or time differ from what it last saw;
    // a change of the same size within the same millisecond would be read as the old one.
    const QFileInfo after(m_settingsFilePath);
    if (existed && after.size() == before.size() && after.lastModified() == before.lastModified()) {
        QFile file(m_settingsFilePath);
        if (!file.open(QIODevice::ReadOnly)
            || !file.setFileTime(before.lastModified().addMSecs(1),
                                 QFileDevice::FileModificationTime))
            qWarning() << "Cannot mark the client's settings file as changed"
                       << m_settingsFilePath;
    }
    return true;
}

void AppSettingsProxy::setValue(const QString &key, const QVariant &value)
{
    update([&](QSettings &settings) { settings.setValue(key, value); });
}

QVariant AppSettingsProxy::getValue(const QString &key, const QVariant &defaultValue) const
{
    const QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    return settings.value(key, defaultValue);
}

QVariant AppSettingsProxy::getValue(const QString &key) const
{
    return getValue(key, QVariant());
}

void AppSettingsProxy::removeArray(const QString &key)
{
    update([&](QSettings &settings) { settings.remove(key); });
}

void AppSettingsProxy::removeArrayEntry(const QString &key, int index)
{
    QList<QVariantMap> entries = getArray(key);
    if (index < 0 || index >= entries.size())
        return;
    entries.removeAt(index);
    // Written again from index 0, so that the numbering has no gap; in one change, so that a
    // failed write keeps the whole array.
    update([&](QSettings &settings) {
        settings.remove(key);
        if (entries.isEmpty())
            return;
        settings.beginWriteArray(key, int(entries.size()));
        for (int i = 0; i < entries.size(); ++i) {
            settings.setArrayIndex(i);
            for (auto it = entries[i].cbegin(); it != entries[i].cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        settings.endArray();
    });
}

void AppSettingsProxy::appendToArray(const QString &key, const QVariantMap &values)
{
    update([&](QSettings &settings) {
        const int size = settings.beginReadArray(key);
        settings.endArray();
        settings.beginWriteArray(key);
        settings.setArrayIndex(size);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            settings.setValue(it.key(), it.value());
        settings.endArray();
    });
}

QList<QVariantMap> AppSettingsProxy::getArray(const QString &key) const
{
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    const int size = settings.beginReadArray(key);
    QList<QVariantMap> entries;
    entries.reserve(size);
    for (int i = 0; i < size; ++i) {
        settings.setArrayIndex(i);
        QVariantMap entry;
        for (const QString &entryKey : settings.allKeys())
            entry.insert(entryKey, settings.value(entryKey));
        entries.append(entry);
    }
    settings.endArray();
    return entries;
}

QVariantList AppSettingsProxy::getVariantArray(const QString &key) const
{
    QVariantList list;
    for (const QVariantMap &entry : getArray(key))
        list.append(entry);
    return list;
}

QString AppSettingsProxy::getArrayJson(const QString &key) const
{
    QString text = u"[ { "_s;
    for (const QVariantMap &entry : getArray(key)) {
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            text += u'"' + it.key() + u"\" : \""_s + it.value().toString() + u"\", "_s;
        // The last separator goes; an entry without keys has none, and cutting would eat
        // the text before it.
        if (!entry.isEmpty())
            text.chop(2);
        text += u"},{"_s;
    }
    text.chop(2);
    text += u" ]"_s;
    text.replace(u'\n', u"<br>"_s);
    text.remove(u'\r');
    text.replace(u'\t', u' ');
    return text;
}

QString AppSettingsProxy::getArrayXml(const QString &key) const
{
    QString text = u"<xml>"_s;
    for (const QVariantMap &entry : getArray(key)) {
        text += u"<item>"_s;
        for (auto it = entry.cbegin(); it != entry.cend(); ++it)
            text += u'<' + it.key() + u'>' + it.value().toString() + u"</"_s + it.key() + u'>';
        text += u"</item>"_s;
    }
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\t', u' ');
    text.replace(u"<br>"_s, u" "_s);
    text += u"</xml>"_s;
    return text;
}

bool AppSettingsProxy::checkValueArray(const QString &key, const QString &arrayKey,
                                       const QString &value) const
{
    return getIndexOfValueInArray(key, arrayKey, value) >= 0;
}

int AppSettingsProxy::getIndexOfValueInArray(const QString &key, const QString &arrayKey,
                                             const QString &value) const
{
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    const int size = settings.beginReadArray(key);
    int found = -1;
    for (int i = 0; i < size && found < 0; ++i) {
        settings.setArrayIndex(i);
        if (settings.value(arrayKey).toString() == value)
            found = i;
    }
    settings.endArray();
    return found;
}

int AppSettingsProxy::getTimeZone() const
{
    return timeZoneAt(QDateTime::currentDateTime());
}

int AppSettingsProxy::timeZoneAt(const QDateTime &moment)
{
    const QDateTime local = moment.toLocalTime();
    const QDateTime utc = moment.toUTC();
    int hours = local.time().hour() - utc.time().hour();
    if (local.date() > utc.date())
        hours += 24;
    else if (local.date() < utc.date())
        hours -= 24;
    return hours;
}

QDateTime AppSettingsProxy::stringToDate(const QString &s) const
{
    return QDateTime::fromString(s, u"yyyy-MM-dd'T'hh:mm:ss"_s);
}
