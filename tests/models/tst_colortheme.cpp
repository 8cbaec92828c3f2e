// The client's palette: the power scale at its stops, between them (truncated, never
// rounded) and past both ends in either theme, the colour mix, the theme switch and its
// log line, and the QML singleton "Colors".
#include "models/colortheme.h"

#include "tarviktest.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <limits>
#include <memory>

// Pins the exact colours ColorTheme gives out and the way its theme is changed from C++ and from
// QML. Qt Test runs a slot once for each row of the matching _data slot, and the column names
// given there must equal the names fetched with QFETCH. Slots that need a palette build their own,
// so no theme carries over between them; the QML slot uses a static one that lives until the
// process ends. Expected colours of the scale are literals, so a moved stop or a change of
// rounding shows up as a different hex text.
class tst_ColorTheme : public QObject
{
    Q_OBJECT

private slots:
    void brightnessScale_data();
    void brightnessScale();
    void offColourFollowsTheTheme_data();
    void offColourFollowsTheTheme();
    void namedColours();
    void blend_data();
    void blend();
    void setTheme();
    void qmlSingleton();
};

void tst_ColorTheme::brightnessScale_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("color");

    // Past the full end.
    QTest::addRow("100") << 100 << "#00c34a";
    QTest::addRow("250") << 250 << "#00c34a";
    // The stops themselves, unchanged.
    QTest::addRow("20") << 20 << "#f24841";
    QTest::addRow("40") << 40 << "#ff7900";
    QTest::addRow("60") << 60 << "#ffb000";
    QTest::addRow("80") << 80 << "#ffe500";
    // Between stops: each channel truncated (90's red is 127.5).
    QTest::addRow("30") << 30 << "#f86020";
    QTest::addRow("50") << 50 << "#ff9400";
    // 85 is a quarter of the way from 80 to 100: red 255 * 0.75 = 191.25 gives bf, green 229 - 34
    // * 0.25 = 220.5 gives dc, blue 74 * 0.25 = 18.5 gives 12.
    QTest::addRow("85") << 85 << "#bfdc12";
    QTest::addRow("90") << 90 << "#7fd425";
    QTest::addRow("99") << 99 << "#0cc446";
    QTest::addRow("21") << 21 << "#f24a3d";
    QTest::addRow("79") << 79 << "#ffe200";
    // Below 20 the scale runs from #f24841 darkened to half its value (#792420).
    QTest::addRow("1") << 1 << "#7f2521";
    // Halfway between #792420 and #f24841: red (121 + 242) / 2 = 181.5 gives b5, blue (32 + 65) /
    // 2 = 48.5 gives 30. The dark end belongs to 0, so 1 already lies a twentieth of the way up.
    QTest::addRow("10") << 10 << "#b53630";
    QTest::addRow("19") << 19 << "#eb463f";
}

void tst_ColorTheme::brightnessScale()
{
    QFETCH(int, brightness);
    QFETCH(QString, color);
    for (const ColorTheme::Theme theme : {ColorTheme::ThemeLight, ColorTheme::ThemeDark}) {
        ColorTheme colors;
        colors.setTheme(theme);
        const QColor result = colors.brightnessToColor(brightness);
        QCOMPARE(result.name(), color);
        // name() holds only red, green and blue, so a translucent result would pass the line above
        // unnoticed.
        QCOMPARE(result.alpha(), 255);
    }
}

void tst_ColorTheme::offColourFollowsTheTheme_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addRow("0") << 0;
    QTest::addRow("-5") << -5;
    // The lowest int has no positive counterpart, so arithmetic on the brightness before the test
    // for zero or less could overflow here.
    QTest::addRow("lowest int") << std::numeric_limits<int>::min();
}

void tst_ColorTheme::offColourFollowsTheTheme()
{
    QFETCH(int, brightness);
    ColorTheme colors;
    QCOMPARE(colors.brightnessToColor(brightness).name(), QStringLiteral("#d0d5d9"));
    colors.setTheme(ColorTheme::ThemeDark);
    // Asked on the same object, so the off colour has to follow the theme at the time of the call
    // and not the one the object started with.
    QCOMPARE(colors.brightnessToColor(brightness).name(), QStringLiteral("#b2b7bb"));
    // Only the off colour depends on the theme.
    QCOMPARE(colors.brightnessToColor(30).name(), QStringLiteral("#f86020"));
    colors.setTheme(ColorTheme::ThemeLight);
    QCOMPARE(colors.brightnessToColor(brightness).name(), QStringLiteral("#d0d5d9"));
}

void tst_ColorTheme::namedColours()
{
    const ColorTheme colors;
    QCOMPARE(colors.blue().name(), QStringLiteral("#1483dc"));
    QCOMPARE(colors.grey().name(), QStringLiteral("#dde1e4"));
    QCOMPARE(colors.green().name(), QStringLiteral("#00a84c"));
    QCOMPARE(colors.red().name(), QStringLiteral("#99110a"));
    QCOMPARE(colors.yellow().name(), QStringLiteral("#e1e500"));
    QCOMPARE(colors.orange().name(), QStringLiteral("#ff7900"));
    // Reads the colour by name through the meta-object, as QML does; a getter that is not declared
    // as a property would yield an invalid QVariant and fail here.
    QCOMPARE(colors.property("orange").value<QColor>(), colors.orange());
}

void tst_ColorTheme::blend_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("mix");
    QTest::addColumn<QColor>("expected");

    const QColor black(0, 0, 0, 0);
    const QColor white(255, 255, 255, 255);
    QTest::addRow("mix 0 gives the first") << QColor(10, 20, 30, 40) << white << 0.0
                                           << QColor(10, 20, 30, 40);
    QTest::addRow("mix 1 gives the second") << black << QColor(10, 20, 30, 40) << 1.0
                                            << QColor(10, 20, 30, 40);
    QTest::addRow("mix 0.5 is the mean, alpha too")
            << black << white << 0.5 << QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.5f);
    // The first colour weighs 1 - mix: red is 0.75 * 200 = 150, green 0.25 * 200 = 50, and blue
    // stays at 100 because both sides have it.
    QTest::addRow("a quarter") << QColor(200, 0, 100) << QColor(0, 200, 100) << 0.25
                               << QColor::fromRgbF(0.75f * 200 / 255, 0.25f * 200 / 255,
                                                   100.0f / 255, 1.0f);
    // Not clamped: Qt's own rules take the out-of-range components.
    QTest::addRow("beyond one") << QColor(0, 0, 0) << QColor(255, 0, 0) << 2.0
                                << QColor::fromRgbF(2.0f, 0.0f, 0.0f, 1.0f);
}

void tst_ColorTheme::blend()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, mix);
    QFETCH(QColor, expected);
    const ColorTheme colors;
    const QColor result = colors.blend(first, second, mix);
    // rgba64() compares 16 bits per channel, alpha included. The 8-bit hex name would hide small
    // differences, such as a mix rounded to whole 8-bit steps.
    QCOMPARE(result.rgba64(), expected.rgba64());
}

void tst_ColorTheme::setTheme()
{
    ColorTheme colors;
    QSignalSpy changed(&colors, &ColorTheme::themeChanged);
    QCOMPARE(colors.theme(), ColorTheme::ThemeLight);

    // The expectation must be set before the call that logs. It covers one message, and the test
    // fails if that message never comes, so this line checks the log text as well as silencing it.
    QTest::ignoreMessage(QtDebugMsg, "ColorTheme::ThemeDark");
    colors.setTheme(ColorTheme::ThemeDark);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(colors.theme(), ColorTheme::ThemeDark);

    // The same value again: logged, not signalled.
    QTest::ignoreMessage(QtDebugMsg, "ColorTheme::ThemeDark");
    colors.setTheme(ColorTheme::ThemeDark);
    QCOMPARE(changed.size(), 1);

    QTest::ignoreMessage(QtDebugMsg, "ColorTheme::ThemeLight");
    // The write goes by property name and must reach the same setter, with its log line and
    // signal. setProperty() returns false for a name that is not a declared property.
    QVERIFY(colors.setProperty("theme", ColorTheme::ThemeLight));
    QCOMPARE(changed.size(), 2);
}

void tst_ColorTheme::qmlSingleton()
{
    static ColorTheme shared; // outlives every engine, as the shell's does
    ColorTheme::registerQmlSingleton(&shared);
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // QML hands real numbers to the int argument, truncated.
        component.setData("import QtQml\nimport colors 1.0\n"
                          "QtObject {\n"
                          "  property var scale: Colors.brightnessToColor(30.9)\n"
                          "  property int dark: Colors.ThemeDark\n"
                          "  function toDark() { Colors.theme = Colors.ThemeDark }\n"
                          "}\n",
                          QUrl());
        // Declared after the engine and the component, so the object is destroyed before both when
        // the block ends. create() returns null if the QML text does not compile, and the next
        // line then prints the reason.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("scale").value<QColor>().name(), QStringLiteral("#f86020"));
        QCOMPARE(object->property("dark").toInt(), int(ColorTheme::ThemeDark));
        QTest::ignoreMessage(QtDebugMsg, "ColorTheme::ThemeDark");
        // The result of the call is not looked at: a function that did not run would show up as a
        // missing log message and as an unchanged theme on the shared object.
        QMetaObject::invokeMethod(object.get(), "toDark");
        QCOMPARE(shared.theme(), ColorTheme::ThemeDark);
    }
    // The engine is gone; the application still owns the theme.
    QCOMPARE(shared.brightnessToColor(0).name(), QStringLiteral("#b2b7bb"));
}

TARVIK_TEST_MAIN(tst_ColorTheme)
#include "tst_colortheme.moc"
