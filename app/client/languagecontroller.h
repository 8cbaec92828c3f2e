// The client's interface locale and on-screen keyboard layouts, stored in
// "frontend_locale.json" in the client's "frontend" folder, and the switch of the running
// interface to another language; with the loader of the client's translation catalogues and
// the reader of the installation's default locale. GUI thread.
#pragma once

#include <QDir>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

class LanguageController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(QStringList activeLayouts READ activeLayouts NOTIFY activeLayoutsChanged)
    Q_PROPERTY(QString languageAbbriviation READ languageAbbriviation NOTIFY localeChanged)

public:
    static constexpr QStringView FileName = u"frontend_locale.json";

    // Reads the stored choice; touches no translation.
    explicit LanguageController(const QDir &folder, QObject *parent = nullptr);

    QString locale() const { return m_locale; }
    QStringList activeLayouts() const { return m_activeLayouts; }
    QString languageAbbriviation() const;

    // Stores both (always, also when nothing changed) and applies what changed: the layouts
    // first, then the locale, whose catalogue the application shell installs.
    Q_INVOKABLE void set(const QString &locale, const QStringList &layouts);

    // The interface locale for a system locale name, when nothing is stored.
    static QString localeForSystem(const QString &systemLocaleName);

signals:
    // Before the catalogues of another locale are installed, which makes the client log in to
    // its server again for the server's texts in that language.
    void localeAboutToChange();
    void localeChanged();
    void activeLayoutsChanged();

private:
    void load();

    QDir m_folder;
    QString m_locale;
    QStringList m_activeLayouts;
};

// The client catalogue ":/translations/<prefix>_<language>.qm" of the locale's language,
// loaded; null when there is none or it does not load.
std::unique_ptr<QTranslator> loadTranslator(const QString &prefix, const QLocale &locale);

// What the client shows in the locale's language: the "frontend" catalogue, then the
// catalogue of every library the program carries (":/i18n/<library>_<language>.qm", in name
// order), whose models and controllers hand their own texts to the screens. Those that do
// not load are left out.
std::vector<std::unique_ptr<QTranslator>> loadClientTranslators(const QLocale &locale);

// The locale named by "tarvik.locale" in the folder, else by the resource ":/tarvik.locale",
// else "ru_RU".
QLocale readDefaultLocale(const QString &folderPath);
