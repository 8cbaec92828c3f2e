// The translation catalogues against the sources they translate. Qt's lupdate reads each
// library's sources into a copy of its catalogues, as a translator would bring them up to
// date: every text it finds must have a finished translation that keeps the text's
// placeholders (one that drops "%2" shows the wrong value, one left empty or unfinished shows
// the source text to the reader), and a catalogue must hold no text that no source has any
// more. A folder without a catalogue must hold no text to translate. The catalogues are read
// where the build compiles them from, so a text added to a source without its translation
// fails here at once.
#include "englishspelling.h"
#include "tarviktest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

struct Catalogue
{
    QString language;
    QString sourceLanguage;
    std::vector<Message> messages;
    QString error;
};

Catalogue readCatalogue(const QString &path)
{
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        catalogue.error = file.errorString();
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Message current;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"TS") {
            catalogue.language = xml.attributes().value(u"language"_s).toString();
            catalogue.sourceLanguage = xml.attributes().value(u"sourcelanguage"_s).toString();
        } else if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            current = Message{context, {}, {}, {}};
        } else if (name == u"source") {
            current.source = xml.readElementText();
        } else if (name == u"translation") {
            current.type = xml.attributes().value(u"type"_s).toString();
            current.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            catalogue.messages.push_back(current);
        }
    }
    if (xml.hasError())
        catalogue.error = xml.errorString();
    return catalogue;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression placeholder(u"%L?\\d+"_s);
    QStringList found;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        found.append(match.captured().remove(u'L'));
    found.sort();
    found.removeDuplicates();
    return found;
}

// A library's catalogues (paths from the source root; the first takes new texts) and the
// folders of the sources they translate. Contexts filled at run time hold texts that lupdate
// cannot find in any source: their entries are checked, but never taken for vanished.
struct Library
{
    QString name;
    QStringList catalogues;
    QStringList sources;
    QStringList runtimeContexts;
};

QString sourceRoot()
{
    QDir root(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath());
    root.cd(u"../../.."_s);
    return root.absolutePath();
}

// The Qt Quick Dialogs files of the file dialog the client shows (Material style): Qt's own
// English texts, which the client's Russian catalogue translates.
QStringList qtFileDialogSources()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::QmlImportsPath)
                           + u"/QtQuick/Dialogs/quickimpl/qml"_s;
    return {folder + u"/FileDialog.qml"_s, folder + u"/+Material/FileDialog.qml"_s};
}

std::vector<Library> libraries()
{
    return {
            {u"tarvik_model"_s,
             {u"backend/model/translations/tarvik_model_en.ts"_s},
             {u"backend/model"_s},
             {}},
            {u"tarvik_conversion"_s,
             {u"backend/conversion/translations/tarvik_conversion_en.ts"_s},
             {u"backend/conversion"_s},
             {}},
            {u"tarvik_storage"_s, {u"backend/storage/translations/tarvik_storage_en.ts"_s},
             {u"backend/storage"_s}, {}},
            {u"tarvik_devices"_s, {u"backend/devices/translations/tarvik_devices_en.ts"_s},
             {u"backend/devices"_s}, {}},
            // The node texts come from the node tables at run time; tst_actionnodecatalogue
            // matches them with the nodes' texts both ways.
            {u"tarvik_actions"_s,
             {u"backend/actions/translations/tarvik_actions_en.ts"_s},
             {u"backend/actions"_s},
             {u"ActionNode"_s}},
            {u"tarvik_state"_s,
             {u"backend/state/translations/tarvik_state_en.ts"_s},
             {u"backend/state"_s},
             {}},
            {u"tarvik_api"_s,
             {u"backend/api/translations/tarvik_api_en.ts"_s,
              u"backend/api/translations/tarvik_api_devices_en.ts"_s},
             {u"backend/api"_s},
             {}},
            {u"tarvik_integration"_s,
             {u"backend/integration/translations/tarvik_integration_en.ts"_s},
             {u"backend/integration"_s},
             {}},
            // The data cache shows the fault codes' texts in the client's own English, which
            // differs from the server's in one text ("No gateway").
            {u"tarvik_communicator"_s,
             {u"communicator/translations/tarvik_communicator_en.ts"_s},
             {u"communicator"_s, u"backend/conversion/faultcodes.cpp"_s},
             {}},
            {u"tarvik_system"_s, {u"system/translations/tarvik_system_en.ts"_s}, {u"system"_s}, {}},
            {u"tarvik_models"_s, {u"models/translations/tarvik_models_en.ts"_s}, {u"models"_s}, {}},
            {u"tarvik_qmlhelpers"_s,
             {u"qmlhelpers/translations/tarvik_qmlhelpers_en.ts"_s},
             {u"qmlhelpers"_s},
             {}},
            // The client's own catalogue covers its shell and every QML module.
            {u"frontend (English)"_s,
             {u"app/client/translations/frontend_en.ts"_s},
             {u"app/client"_s, u"qml"_s},
             {}},
            // Qt's own English texts that the Russian client shows: the file dialog's labels,
            // and the dialog buttons' texts, which Qt's platform theme translates at run time
            // (the file dialog's screen test reads them).
            {u"frontend (Russian)"_s,
             {u"app/client/translations/frontend_ru.ts"_s},
             qtFileDialogSources(),
             {u"QPlatformTheme"_s}},
    };
}

// Folders of the source tree that hold no program source.
const QStringList notSources{u"tests"_s, u"bench"_s, u"cmake"_s, u"scripts"_s, u"shaders"_s};

struct Run
{
    bool ok = false;
    QString output;
};

Run runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(-1)) {
        run.output = program + u": "_s + process.errorString();
        return run;
    }
    process.waitForFinished(-1);
    run.output = QString::fromLocal8Bit(process.readAll());
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

// lupdate over the sources into `catalogue`, keeping what no source holds as vanished.
Run updateCatalogue(const QString &catalogue, const QStringList &sources)
{
    QStringList arguments{u"-silent"_s, u"-locations"_s, u"none"_s, u"-no-ui-lines"_s};
    arguments << sources << u"-ts"_s << catalogue;
    return runTool(QStringLiteral(TARVIK_LUPDATE), arguments);
}

QString describe(const Message &message)
{
    return message.context + u": \""_s + message.source + u'"';
}

} // namespace

class tst_TranslationCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(TARVIK_LUPDATE)));
        QVERIFY(QFileInfo::exists(QStringLiteral(TARVIK_LCONVERT)));
        QVERIFY(QFileInfo::exists(m_root.filePath(u"CMakeLists.txt"_s)));
    }

    // Every catalogue of the tree belongs to a library of the table, so none is left out of
    // the checks below.
    void everyCatalogueIsChecked()
    {
        QSet<QString> known;
        for (const Library &library : libraries()) {
            for (const QString &catalogue : library.catalogues) {
                QVERIFY2(QFileInfo::exists(m_root.filePath(catalogue)), qPrintable(catalogue));
                known.insert(catalogue);
            }
        }
        QStringList unknown;
        QDirIterator files(m_root.path(), {u"*.ts"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = m_root.relativeFilePath(files.next());
            if (path.contains(u"/translations/"_s) && !path.startsWith(u"build"_s)
                && !path.contains(u"node_modules"_s) && !known.contains(path))
                unknown.append(path);
        }
        QCOMPARE(unknown, QStringList());
    }

    void catalogueMatchesItsSources_data()
    {
        QTest::addColumn<int>("index");
        const std::vector<Library> list = libraries();
        for (int i = 0; i < int(list.size()); ++i)
            QTest::addRow("%s", qPrintable(list[std::size_t(i)].name)) << i;
    }

    void catalogueMatchesItsSources()
    {
        QFETCH(int, index);
        const Library library = libraries()[std::size_t(index)];

        // The library's catalogues as one: a text kept in one of them is found by the others.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString copy = work.filePath(u"catalogue.ts"_s);
        QStringList convert;
        QStringList faults;
        QHash<QPair<QString, QString>, QString> holder;
        for (const QString &catalogue : library.catalogues) {
            const Catalogue read = readCatalogue(m_root.filePath(catalogue));
            QVERIFY2(read.error.isEmpty(), qPrintable(catalogue + u": "_s + read.error));
            QVERIFY2(!read.messages.empty(), qPrintable(catalogue));
            const bool russian = catalogue.endsWith(u"_ru.ts"_s);
            QCOMPARE(read.language, russian ? u"ru_RU"_s : u"en_GB"_s);
            QCOMPARE(read.sourceLanguage, russian ? u"en"_s : u"ru_RU"_s);
            for (const Message &message : read.messages) {
                const QPair<QString, QString> key{message.context, message.source};
                if (holder.contains(key))
                    faults.append(u"twice (%1, %2): %3"_s.arg(holder.value(key), catalogue,
                                                              describe(message)));
                holder.insert(key, catalogue);
            }
            convert << u"-i"_s << m_root.filePath(catalogue);
        }
        convert << u"-o"_s << copy;
        const Run merged = runTool(QStringLiteral(TARVIK_LCONVERT), convert);
        QVERIFY2(merged.ok, qPrintable(merged.output));

        QStringList sources;
        for (const QString &source : library.sources) {
            const QString path = QDir::isAbsolutePath(source) ? source : m_root.filePath(source);
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
            sources.append(path);
        }
        const Run updated = updateCatalogue(copy, sources);
        QVERIFY2(updated.ok, qPrintable(updated.output));

        const Catalogue result = readCatalogue(copy);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        for (const Message &message : result.messages) {
            const bool runtime = library.runtimeContexts.contains(message.context);
            if (message.type == u"vanished"_s || message.type == u"obsolete"_s) {
                if (!runtime)
                    faults.append(u"no source has it any more: "_s + describe(message));
            } else if (!message.type.isEmpty()) {
                faults.append(u"not translated: "_s + describe(message));
            } else if (message.translation.trimmed().isEmpty()) {
                faults.append(u"empty translation: "_s + describe(message));
            } else if (placeholders(message.translation) != placeholders(message.source)) {
                faults.append(u"placeholders differ: "_s + describe(message) + u" -> \""_s
                              + message.translation + u'"');
            } else if (library.catalogues.first().endsWith(u"_en.ts"_s)
                       && message.translation.contains(m_cyrillic)) {
                faults.append(u"Russian letters in the English text: "_s + describe(message)
                              + u" -> \""_s + message.translation + u'"');
            }
        }
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << fault;
        QCOMPARE(faults, QStringList());
    }

    // The English texts read right: every word is spelt as a word list has it, and a name,
    // unit or abbreviation the Russian text writes in Latin letters ("PIN", "BACnet", "ru_RU")
    // stands in the English text too.
    void englishTextsReadRight_data()
    {
        QTest::addColumn<QString>("catalogue");
        for (const Library &library : libraries()) {
            for (const QString &catalogue : library.catalogues) {
                if (catalogue.endsWith(u"_en.ts"_s))
                    QTest::addRow("%s", qPrintable(QFileInfo(catalogue).fileName())) << catalogue;
            }
        }
    }

    void englishTextsReadRight()
    {
        QFETCH(QString, catalogue);
        QVERIFY2(EnglishSpelling::loadError().isEmpty(), qPrintable(EnglishSpelling::loadError()));
        const Catalogue read = readCatalogue(m_root.filePath(catalogue));
        QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
        static const QRegularExpression notNames(u"https?://\\S+|%L?\\d+"_s);
        static const QRegularExpression latin(u"(?<![A-Za-z0-9])[A-Za-z][A-Za-z0-9]+"_s);
        QStringList faults;
        for (const Message &message : read.messages) {
            if (message.type == u"vanished"_s || message.type == u"obsolete"_s)
                continue;
            const QString arrow = describe(message) + u" -> \""_s + message.translation + u'"';
            const QStringList unknown = EnglishSpelling::unknownWords(message.translation);
            if (!unknown.isEmpty())
                faults.append(u"misspelt \"%1\": "_s.arg(unknown.join(u"\", \""_s)) + arrow);
            const QString source = QString(message.source).replace(notNames, u" "_s);
            QStringList dropped;
            for (const QRegularExpressionMatch &name : latin.globalMatch(source)) {
                // As a word ("ping" does not write "PIN"), or the plural of one.
                const QRegularExpression word(u"(?<![A-Za-z0-9])"_s
                                                      + QRegularExpression::escape(name.captured())
                                                      + u"s?(?![A-Za-z0-9])"_s,
                                              QRegularExpression::CaseInsensitiveOption);
                if (!message.translation.contains(word))
                    dropped.append(name.captured());
            }
            if (!dropped.isEmpty())
                faults.append(u"drops \"%1\": "_s.arg(dropped.join(u"\", \""_s)) + arrow);
            // A value the Russian text writes bare (a date, a number, a uid) is no name to
            // quote: "Consumed by '2026-12-30'" read as a typed string shown raw.
            static const QRegularExpression quotedValue(u"['\"“](%L?\\d+)['\"”]"_s);
            QStringList quoted;
            for (const QRegularExpressionMatch &value : quotedValue.globalMatch(message.translation)) {
                const QRegularExpression inSource(u"[«'\"“„]"_s
                                                  + QRegularExpression::escape(value.captured(1))
                                                  + u"[»'\"”“]"_s);
                if (!message.source.contains(inSource))
                    quoted.append(value.captured(1));
            }
            if (!quoted.isEmpty())
                faults.append(u"quotes %1, which the Russian text does not: "_s.arg(quoted.join(u", "_s)) + arrow);
            // A unit reads one way throughout: the table's captions stand beside its footer
            // and its header's readings.
            static const std::pair<QString, QRegularExpression> units[] = {
                    {u"кВт-ч"_s, QRegularExpression(u"(?<![A-Za-z])kWh(?![A-Za-z])"_s)}};
            for (const auto &[russian, english] : units) {
                if (message.source.contains(russian) && !message.translation.contains(english))
                    faults.append(u"writes \"%1\" otherwise than %2: "_s.arg(russian, english.pattern())
                                  + arrow);
            }
        }
        for (const QString &fault : std::as_const(faults))
            qWarning().noquote() << fault;
        QCOMPARE(faults, QStringList());
    }

    // Source folders outside every library of the table hold no text to translate: such a
    // text would reach the reader in Russian whatever the language.
    void noTextOutsideTheCatalogues()
    {
        QStringList covered;
        for (const Library &library : libraries()) {
            for (const QString &source : library.sources) {
                if (!QDir::isAbsolutePath(source))
                    covered.append(source);
            }
        }
        QStringList uncovered;
        const std::function<void(const QString &)> walk = [&](const QString &folder) {
            const QDir dir(m_root.filePath(folder));
            for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                const QString path = folder.isEmpty() ? name : folder + u'/' + name;
                if (folder.isEmpty() && (notSources.contains(name) || name.startsWith(u"build"_s)))
                    continue;
                if (covered.contains(path))
                    continue;
                const bool holdsCovered = std::any_of(
                        covered.cbegin(), covered.cend(),
                        [&path](const QString &source) { return source.startsWith(path + u'/'); });
                if (holdsCovered)
                    walk(path);
                else
                    uncovered.append(m_root.filePath(path));
            }
        };
        walk(QString());
        QVERIFY(uncovered.size() >= 4);

        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString empty = work.filePath(u"untranslated_en.ts"_s);
        const Run found = updateCatalogue(empty, uncovered);
        QVERIFY2(found.ok, qPrintable(found.output));
        QStringList texts;
        if (QFileInfo::exists(empty)) {
            for (const Message &message : readCatalogue(empty).messages)
                texts.append(describe(message));
        }
        for (const QString &text : std::as_const(texts))
            qWarning().noquote() << "text in a folder without catalogue:" << text;
        QCOMPARE(texts, QStringList());
    }

private:
    const QDir m_root{sourceRoot()};
    const QRegularExpression m_cyrillic{u"[\\x{0400}-\\x{04FF}]"_s};
};

TARVIK_TEST_MAIN(tst_TranslationCatalogues)
#include "tst_translationcatalogues.moc"
