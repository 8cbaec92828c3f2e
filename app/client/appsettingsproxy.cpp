#include "app/client/appsettingsproxy.h"

#include <QSettings>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

AppSettingsProxy::AppSettingsProxy(const QString &folderName, const QString &fileName,
                                   QObject *parent)
    : QObject(parent)
    , m_settingsFilePath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                         + u'/' + folderName + u'/' + fileName)
{ }

void AppSettingsProxy::setValue(const QString &key, const QVariant &value)
{
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    settings.setValue(key, value);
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
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    settings.remove(key);
}

void AppSettingsProxy::removeArrayEntry(const QString &key, int index)
{
    QList<QVariantMap> entries = getArray(key);
    if (index < 0 || index >= entries.size())
        return;
    entries.removeAt(index);
    removeArray(key);
    // Written again from index 0, so that the numbering has no gap.
    for (const QVariantMap &entry : std::as_const(entries))
        appendToArray(key, entry);
}

void AppSettingsProxy::appendToArray(const QString &key, const QVariantMap &values)
{
    QSettings settings(m_settingsFilePath, QSettings::IniFormat);
    const int size = settings.beginReadArray(key);
    settings.endArray();
    settings.beginWriteArray(key);
    settings.setArrayIndex(size);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
    settings.endArray();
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
