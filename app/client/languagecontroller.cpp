/*
 * Keeps the chosen interface locale and keyboard layouts in memory and in a JSON file, and
 * switches the running interface to another language. Construction reads the file, or falls back
 * to the system's locale when it cannot be opened. A later choice is written to the file first;
 * then the members change and signals go out, but only for what differs. The free functions load
 * translation catalogues by the first two letters of a locale's name and read the installation's
 * default locale.
 */
#include "app/client/languagecontroller.h"

#include "app/client/frontendmanager.h"
#include "storage/appdirectory.h"
#include "storage/atomicfile.h"

#include <QFile>
#include <QJsonDocument>
#include <QTranslator>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

const QString defaultLocaleName = u"ru_RU"_s;
const QString localeKey = u"locale"_s;
const QString layoutsKey = u"activeLayouts"_s;

// Trimming drops a line end after the name, which would otherwise become part of it.
QLocale localeFromFile(QFile &file)
{
    return QLocale(QString::fromLatin1(file.readAll()).trimmed());
}

} // namespace

LanguageController::LanguageController(const QDir &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
    load();
}

// "en_US" gives "en_GB"; a name that does not begin with "en", such as "de_DE", gives "ru_RU".
QString LanguageController::localeForSystem(const QString &systemLocaleName)
{
    return systemLocaleName.startsWith(u"en"_s) ? u"en_GB"_s : defaultLocaleName;
}

void LanguageController::load()
{
    QFile file(m_folder.filePath(FileName.toString()));
    if (!file.open(QIODevice::ReadOnly)) {
        m_locale = localeForSystem(QLocale::system().name());
        return;
    }
    // Text that is no JSON ends up as an empty map: the locale is then "ru_RU", not the system's,
    // and no layout is active.
    const QVariantMap map = QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
    m_locale = map.contains(localeKey) ? map.value(localeKey).toString() : defaultLocaleName;
    for (const QVariant &layout : map.value(layoutsKey).toList())
        m_activeLayouts.append(layout.toString());
}

QString LanguageController::languageAbbriviation() const
{
    // "en_GB" gives "EN"; a stored name too short to hold a language gives "RU".
    if (m_locale.size() < 2)
        return u"RU"_s;
    return m_locale.left(2).toUpper();
}

void LanguageController::set(const QString &newLocale, const QStringList &newLayouts)
{
    const QVariantMap map{{localeKey, newLocale}, {layoutsKey, newLayouts}};
    const QByteArray text = QJsonDocument::fromVariant(map).toJson(QJsonDocument::Indented);
    // A file that cannot be written keeps the change for this run only: the switch goes on,
    // and the operator's log says why the choice will not come back.
    QString reason = u"the folder cannot be created"_s;
    const bool stored = ensureDirExists(m_folder)
                        && AtomicFile::write(m_folder.filePath(FileName.toString()), text, &reason);
    if (!stored)
        qWarning().noquote() << "The language choice could not be stored in"
                             << m_folder.filePath(FileName.toString()) << ":" << reason;

    if (newLayouts != m_activeLayouts) {
        // Assigned before the signal, so that a slot reading activeLayouts() gets the new list.
        m_activeLayouts = newLayouts;
        emit activeLayoutsChanged();
    }
    if (newLocale != m_locale) {
        // Here locale() still returns the old name.
        emit localeAboutToChange();
        const QLocale locale(newLocale);
        QLocale::setDefault(locale);
        // Installing the catalogues retranslates the screens, which make their pages anew: a
        // page made then reads the locale it is made in.
        m_locale = newLocale;
        std::vector<std::unique_ptr<QTranslator>> translators = loadClientTranslators(locale);
        if (FrontendManager *shell = FrontendManager::instance())
            shell->setTranslators(translators);
        emit localeChanged();
    }
}

std::unique_ptr<QTranslator> loadTranslator(const QString &prefix, const QLocale &locale)
{
    const QString language = locale.name().left(2).toLower();
    const QString path = u":/translations/%1_%2.qm"_s.arg(prefix, language);
    // Without this check QTranslator::load() would, for a missing file, go on to shorter names
    // with the part after "_" cut off.
    if (!QFile::exists(path))
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(prefix + u'_' + language, u":/translations"_s))
        return nullptr;
    return translator;
}

std::vector<std::unique_ptr<QTranslator>> loadClientTranslators(const QLocale &locale)
{
    std::vector<std::unique_ptr<QTranslator>> translators;
    if (std::unique_ptr<QTranslator> own = loadTranslator(u"frontend"_s, locale))
        translators.push_back(std::move(own));
    const QString language = locale.name().left(2).toLower();
    const QDir libraries(u":/i18n"_s);
    // For "en_GB" the pattern is "*_en.qm".
    for (const QString &name :
         libraries.entryList({u"*_%1.qm"_s.arg(language)}, QDir::Files, QDir::Name)) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(libraries.filePath(name)))
            translators.push_back(std::move(translator));
    }
    return translators;
}

QLocale readDefaultLocale(const QString &folderPath)
{
    QFile file(QDir(folderPath).filePath(u"tarvik.locale"_s));
    if (file.open(QIODevice::ReadOnly))
        return localeFromFile(file);
    QFile resource(u":/tarvik.locale"_s);
    if (resource.open(QIODevice::ReadOnly))
        return localeFromFile(resource);
    return QLocale(defaultLocaleName);
}
