// Display data of a device type declared in QML itself (the element "DeviceTypeInfo"):
// a type number, tags, name and description. Holds values only; lives in the thread of
// the QML engine that created it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class DeviceData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)

public:
    explicit DeviceData(QObject *parent = nullptr);

    int type() const;
    void setType(int type);
    QStringList tags() const;
    void setTags(const QStringList &tags);
    QString name() const;
    void setName(const QString &name);
    QString description() const;
    void setDescription(const QString &description);

signals:
    void typeChanged();
    void tagsChanged();
    void nameChanged();
    void descriptionChanged();

private:
    int m_type = 0;
    QStringList m_tags;
    QString m_name;
    QString m_description;
};
