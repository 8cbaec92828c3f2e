// The stored interface locale and keyboard layouts, the catalogue loader and the default
// locale of the installation.
#include "app/client/languagecontroller.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;

// Exercises the controller by giving each test its own temporary folder, so that no stored state
// passes from one test to another. Most tests put a frontend_locale.json there, or leave it out,
// build a controller on that folder and compare what it reports. Tests of set() also read the file
// back, since a change has to reach the getters, the signals and the disk alike. The translator
// and default locale tests call free functions and need no controller.
class tst_LanguageController : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data slot by name and runs the test once for each row, so the
    // two must be renamed together.
    void storedFile_data();
    void storedFile();
    void systemLocale_data();
    void systemLocale();
    void abbreviation_data();
    void abbreviation();
    void setStoresAndSignals();
    void setUnchangedRewritesSilently();
    void setIntoMissingFolder();
    void unwritableFolderKeepsChange();
    void translator_data();
    void translator();
    void clientTranslators();
    void defaultLocale();

private:
    // Kept out of the private slots section, because Qt Test would otherwise run the helpers as
    // tests.
    static void writeFile(const QDir &folder, const QByteArray &content);
    static QVariantMap readFile(const QDir &folder);
};

void tst_LanguageController::writeFile(const QDir &folder, const QByteArray &content)
{
    QFile file(folder.filePath(u"frontend_locale.json"_s));
    // A failed check leaves only this helper, not the calling test, although the test is still
    // marked as failed.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// QVERIFY can't be used here, since it returns without a value. A file that is missing or holds no
// JSON object gives an empty map, so the caller's comparison is what fails.
QVariantMap tst_LanguageController::readFile(const QDir &folder)
{
    QFile file(folder.filePath(u"frontend_locale.json"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).toVariant().toMap();
}

void tst_LanguageController::storedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("layouts");

    QTest::addRow("both keys") << QByteArray(R"({"locale": "en_GB", "activeLayouts": ["en_GB", "de_DE"]})")
                               << u"en_GB"_s << QStringList{u"en_GB"_s, u"de_DE"_s};
    QTest::addRow("no locale") << QByteArray(R"({"activeLayouts": ["ru_RU"]})") << u"ru_RU"_s
                               << QStringList{u"ru_RU"_s};
    QTest::addRow("no layouts") << QByteArray(R"({"locale": "en_GB"})") << u"en_GB"_s
                                << QStringList{};
    // Valid JSON of the wrong shape must end in the same defaults as text that is no JSON at all:
    // ru_RU and no layouts.
    QTest::addRow("not an object") << QByteArray("[1, 2]") << u"ru_RU"_s << QStringList{};
    QTest::addRow("not JSON") << QByteArray("locale=en") << u"ru_RU"_s << QStringList{};
    QTest::addRow("empty locale kept") << QByteArray(R"({"locale": ""})") << QString(u""_s)
                                       << QStringList{};
}

void tst_LanguageController::storedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, locale);
    QFETCH(QStringList, layouts);

    QTemporaryDir folder;
    writeFile(QDir(folder.path()), content);
    const LanguageController controller(QDir(folder.path()));
    QCOMPARE(controller.locale(), locale);
    QCOMPARE(controller.activeLayouts(), layouts);
}

void tst_LanguageController::systemLocale_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("locale");

    // Any territory but GB shows that the language decides: en_US becomes en_GB, the one English
    // locale expected here.
    QTest::addRow("en_US") << u"en_US"_s << u"en_GB"_s;
    QTest::addRow("en_GB") << u"en_GB"_s << u"en_GB"_s;
    QTest::addRow("de_DE") << u"de_DE"_s << u"ru_RU"_s;
    QTest::addRow("C") << u"C"_s << u"ru_RU"_s;
    // The match is case-sensitive, so EN_us is not taken for English and falls back to ru_RU.
    QTest::addRow("upper EN") << u"EN_us"_s << u"ru_RU"_s;
}

void tst_LanguageController::systemLocale()
{
    QFETCH(QString, system);
    QFETCH(QString, locale);
    QCOMPARE(LanguageController::localeForSystem(system), locale);
}

void tst_LanguageController::abbreviation_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("abbreviation");

    QTest::addRow("en_GB") << QByteArray(R"({"locale": "en_GB"})") << u"EN"_s;
    // Two letters are the least that make an abbreviation: "e" is too short and gives RU, while
    // "de" in the next row gives DE.
    QTest::addRow("one letter") << QByteArray(R"({"locale": "e"})") << u"RU"_s;
    QTest::addRow("two letters") << QByteArray(R"({"locale": "de"})") << u"DE"_s;
    QTest::addRow("empty") << QByteArray(R"({"locale": ""})") << u"RU"_s;
}

void tst_LanguageController::abbreviation()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, abbreviation);
    QTemporaryDir folder;
    writeFile(QDir(folder.path()), content);
    QCOMPARE(LanguageController(QDir(folder.path())).languageAbbriviation(), abbreviation);
}

void tst_LanguageController::setStoresAndSignals()
{
    QTemporaryDir folder;
    writeFile(QDir(folder.path()), R"({"locale": "ru_RU"})");
    LanguageController controller(QDir(folder.path()));
    QSignalSpy locale(&controller, &LanguageController::localeChanged);
    QSignalSpy layouts(&controller, &LanguageController::activeLayoutsChanged);
    // Each spy counts only its own signal. This shared list records how the two signals follow one
    // another.
    QStringList order;
    connect(&controller, &LanguageController::localeChanged, this, [&] { order << u"locale"_s; });
    connect(&controller, &LanguageController::activeLayoutsChanged, this,
            [&] { order << u"layouts"_s; });

    // The stored file had no layouts, so the empty list changes nothing and only the locale signal
    // is expected.
    controller.set(u"en_GB"_s, {});
    QCOMPARE(locale.size(), 1);
    QCOMPARE(layouts.size(), 0);
    QCOMPARE(controller.languageAbbriviation(), u"EN"_s);
    // The unchanged empty list is written as well. It is compared as a QVariantList because that
    // is what a JSON array turns into.
    QCOMPARE(readFile(QDir(folder.path())),
             (QVariantMap{{u"locale"_s, u"en_GB"_s}, {u"activeLayouts"_s, QVariantList{}}}));

    controller.set(u"ru_RU"_s, {u"en_GB"_s, u"ru_RU"_s});
    // The list covers both calls: the first added "locale", the second added "layouts" and then
    // "locale". Layouts are thus announced before the locale when both change.
    QCOMPARE(order, (QStringList{u"locale"_s, u"layouts"_s, u"locale"_s}));
    QCOMPARE(controller.activeLayouts(), (QStringList{u"en_GB"_s, u"ru_RU"_s}));
    QCOMPARE(readFile(QDir(folder.path())).value(u"activeLayouts"_s).toStringList(),
             (QStringList{u"en_GB"_s, u"ru_RU"_s}));
    // A new controller reads what was stored.
    const LanguageController again(QDir(folder.path()));
    QCOMPARE(again.locale(), u"ru_RU"_s);
    QCOMPARE(again.activeLayouts(), (QStringList{u"en_GB"_s, u"ru_RU"_s}));
    // The default locale belongs to the whole process, so it is set to C for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::c());
}

void tst_LanguageController::setUnchangedRewritesSilently()
{
    QTemporaryDir folder;
    writeFile(QDir(folder.path()), R"({"locale": "ru_RU", "activeLayouts": ["de_DE"]})");
    LanguageController controller(QDir(folder.path()));
    // Removed after the constructor has read it, so the file can only exist again if set() wrote
    // it.
    QFile::remove(QDir(folder.path()).filePath(u"frontend_locale.json"_s));
    QSignalSpy locale(&controller, &LanguageController::localeChanged);
    QSignalSpy layouts(&controller, &LanguageController::activeLayoutsChanged);
    controller.set(u"ru_RU"_s, {u"de_DE"_s});
    QCOMPARE(locale.size(), 0);
    QCOMPARE(layouts.size(), 0);
    QCOMPARE(readFile(QDir(folder.path())).value(u"locale"_s).toString(), u"ru_RU"_s);
}

void tst_LanguageController::setIntoMissingFolder()
{
    QTemporaryDir parent;
    // Neither "a" nor "frontend" exists, so storing has to create both levels.
    const QDir folder(QDir(parent.path()).filePath(u"a/frontend"_s));
    LanguageController controller(folder);
    controller.set(controller.locale(), {u"en_GB"_s});
    QCOMPARE(readFile(folder).value(u"activeLayouts"_s).toStringList(), QStringList{u"en_GB"_s});
}

void tst_LanguageController::unwritableFolderKeepsChange()
{
    QTemporaryDir parent;
    // A file where the folder should be: nothing can be stored below it.
    const QString blocked = QDir(parent.path()).filePath(u"frontend"_s);
    {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The braces matter: with parentheses this line would declare a function taking a QDir named
    // blocked.
    LanguageController controller{QDir(blocked)};
    QSignalSpy layouts(&controller, &LanguageController::activeLayoutsChanged);
    // Has to precede the call that warns. The test also fails if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"could not be stored"_s));
    controller.set(controller.locale(), {u"de_DE"_s});
    // The change is announced and kept in memory even though it could not be stored.
    QCOMPARE(layouts.size(), 1);
    QCOMPARE(controller.activeLayouts(), QStringList{u"de_DE"_s});
}

void tst_LanguageController::translator_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("context");
    QTest::addColumn<QByteArray>("source");
    // Empty: no catalogue for the language.
    QTest::addColumn<QString>("text");

    QTest::addRow("en_GB") << u"en_GB"_s << QByteArray("Main")
                           << QByteArray("Добавление подключения") << u"Add connection"_s;
    // There is no separate American text: en_US is expected to find the same English catalogue as
    // en_GB.
    QTest::addRow("en_US") << u"en_US"_s << QByteArray("Main")
                           << QByteArray("Добавление подключения") << u"Add connection"_s;
    // Russian is the source language: its catalogue holds Qt's own English texts.
    QTest::addRow("ru_RU") << u"ru_RU"_s << QByteArray("FileDialog") << QByteArray("File name")
                           << u"Имя файла"_s;
    QTest::addRow("de_DE") << u"de_DE"_s << QByteArray() << QByteArray() << QString();
}

void tst_LanguageController::translator()
{
    QFETCH(QString, locale);
    QFETCH(QByteArray, context);
    QFETCH(QByteArray, source);
    QFETCH(QString, text);
    const std::unique_ptr<QTranslator> translator = loadTranslator(u"frontend"_s, QLocale(locale));
    // An empty expected text stands for a null translator, as in the de_DE row.
    QCOMPARE(translator != nullptr, !text.isEmpty());
    if (translator)
        QCOMPARE(translator->translate(context.constData(), source.constData()), text);
    // An unknown catalogue name must give null even for a language that has other catalogues.
    QVERIFY(!loadTranslator(u"nothing"_s, QLocale(locale)));
}

void tst_LanguageController::clientTranslators()
{
    // The shell's own texts and those its list models hand to the screens.
    const auto translate = [](const std::vector<std::unique_ptr<QTranslator>> &translators,
                              const char *context, const char *source) {
        // Asks the translators in turn and takes the first text found, so a check doesn't depend
        // on which catalogue holds it.
        for (const std::unique_ptr<QTranslator> &translator : translators) {
            const QString text = translator->translate(context, source);
            if (!text.isEmpty())
                return text;
        }
        return QString();
    };
    const std::vector<std::unique_ptr<QTranslator>> english
            = loadClientTranslators(QLocale(u"en_GB"_s));
    QCOMPARE(translate(english, "Main", "Добавление подключения"), u"Add connection"_s);
    QCOMPARE(translate(english, "ActionBlueprintListModel", "Зона"), u"Zone"_s);
    const std::vector<std::unique_ptr<QTranslator>> russian
            = loadClientTranslators(QLocale(u"ru_RU"_s));
    QCOMPARE(translate(russian, "FileDialog", "Filter"), u"Фильтр"_s);
    QCOMPARE(translate(russian, "QPlatformTheme", "Cancel"), u"Отмена"_s);
    // Source texts that are already Russian have no entry. Qt shows the source text itself when no
    // translation is found.
    QCOMPARE(translate(russian, "Main", "Добавление подключения"), QString());
}

void tst_LanguageController::defaultLocale()
{
    QTemporaryDir folder;
    // Checked before the file is created: without it the default is ru_RU.
    QCOMPARE(readDefaultLocale(folder.path()).name(), u"ru_RU"_s);
    QFile file(QDir(folder.path()).filePath(u"tarvik.locale"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The line break must not become part of the name, or the locale would not be recognised as
    // en_GB.
    file.write("en_GB\n");
    // Closing flushes the buffered bytes, which the next read needs to see.
    file.close();
    QCOMPARE(readDefaultLocale(folder.path()).name(), u"en_GB"_s);
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_LanguageController)
#include "tst_languagecontroller.moc"
