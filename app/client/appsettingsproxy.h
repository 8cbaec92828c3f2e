// The client's own key-value store for QML, "frontend.ini" in a folder below the
// application's data location: single values, arrays of records in the array form of
// QSettings, their renderings as JSON-like and XML-like text for display, and two small date
// and time helpers. Keeps no settings object open: each call reads and writes the file
// through one of its own. GUI thread.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class QSettings;

class AppSettingsProxy : public QObject
{
    Q_OBJECT

public:
    // The file `fileName` in the folder `folderName` of the writable application data
    // location.
    AppSettingsProxy(const QString &folderName, const QString &fileName,
                     QObject *parent = nullptr);
    // The file at `filePath`.
    explicit AppSettingsProxy(const QString &filePath, QObject *parent = nullptr);

    QString settingsFilePath() const { return m_settingsFilePath; }

    // A change that cannot be written leaves the file as it was and is warned about.
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant getValue(const QString &key, const QVariant &defaultValue) const;
    Q_INVOKABLE QVariant getValue(const QString &key) const;
    // The array with its size.
    Q_INVOKABLE void removeArray(const QString &key);
    // The later entries move up one; an index outside the array changes nothing.
    Q_INVOKABLE void removeArrayEntry(const QString &key, int index);
    Q_INVOKABLE void appendToArray(const QString &key, const QVariantMap &values);
    Q_INVOKABLE QList<QVariantMap> getArray(const QString &key) const;
    Q_INVOKABLE QVariantList getVariantArray(const QString &key) const;
    // Display texts; nothing in them is escaped.
    Q_INVOKABLE QString getArrayJson(const QString &key) const;
    Q_INVOKABLE QString getArrayXml(const QString &key) const;
    // Whether (at which index) an entry's value under `arrayKey`, as text, equals `value`.
    Q_INVOKABLE bool checkValueArray(const QString &key, const QString &arrayKey,
                                     const QString &value) const;
    Q_INVOKABLE int getIndexOfValueInArray(const QString &key, const QString &arrayKey,
                                           const QString &value) const;
    // The local zone's offset from UTC now, in whole hours of the clock faces.
    Q_INVOKABLE int getTimeZone() const;
    // "yyyy-MM-ddThh:mm:ss"; an invalid date and time for any other text.
    Q_INVOKABLE QDateTime stringToDate(const QString &s) const;

    // The offset `getTimeZone` gives at `moment`.
    static int timeZoneAt(const QDateTime &moment);

private:
    bool update(const std::function<void(QSettings &settings)> &change);

    const QString m_settingsFilePath;
};
