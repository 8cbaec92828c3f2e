// The server settings pages in a window of the client on the demonstration site: the radio
// gateways page (a LoRa modem and an RS485 bus added, edited through their dialogs and
// removed; the LoRa frequency band rule) and the PWM table saved. Every effect is read back
// from the server's settings record.
#include "guisite.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace {

QQuickItem *findIn(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class tst_SettingsOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void radioPageListsTheServersGateways();
    void loraGatewayAddedAndEdited();
    void loraFrequencyBand_data();
    void loraFrequencyBand();
    void rs485GatewayEditedAndRemoved();
    void pwmTableSaved();

private:
    // The server's settings record as its API gives it.
    QVariantMap settings()
    {
        const std::optional<QVariantMap> reply = m_site->api(u"GET"_s, u"settings"_s);
        if (!reply)
            return {};
        QVariant data = reply->value(u"data"_s);
        if (data.typeId() == QMetaType::QVariantList)
            data = data.toList().value(0);
        return data.toMap().value(u"attributes"_s).toMap();
    }
    QVariantList rows(const QString &transport) { return settings().value(transport).toList(); }
    QQuickItem *page() const { return m_window->property("radioPage").value<QQuickItem *>(); }
    QObject *dialog(const char *name) const { return page()->property(name).value<QObject *>(); }
    static QQuickItem *content(QObject *dialog) { return dialog->property("item").value<QQuickItem *>(); }
    static QQuickItem *positive(QObject *dialog)
    {
        return dialog->property("positiveButton").value<QQuickItem *>();
    }
    QQuickItem *named(const QString &name) { return m_site->item(name); }
    // Scrolls the item into view, then clicks it as a person would.
    void clickInPage(QQuickItem *item)
    {
        QMetaObject::invokeMethod(m_window, "reveal", Q_ARG(QVariant, QVariant::fromValue(item)));
        QCoreApplication::processEvents();
        m_site->click(item);
    }
    // Scrolls the open dialog's content so that the field is in view (a person's wheel).
    static void revealInDialog(QQuickItem *field)
    {
        QQuickItem *flickable = nullptr;
        for (QQuickItem *up = field->parentItem(); up && !flickable; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable"))
                flickable = up;
        }
        if (!flickable)
            return;
        QQuickItem *contentItem = flickable->property("contentItem").value<QQuickItem *>();
        const qreal top = field->mapToItem(contentItem, QPointF(0, 0)).y();
        const qreal contentY = flickable->property("contentY").toReal();
        const qreal height = flickable->height();
        if (top < contentY)
            flickable->setProperty("contentY", top);
        else if (top + field->height() > contentY + height)
            flickable->setProperty("contentY", top + field->height() - height);
        QCoreApplication::processEvents();
    }
    void typeInto(QQuickItem *field, const QString &text)
    {
        revealInDialog(field);
        m_site->click(field);
        m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
        m_site->pressKey(Qt::Key_Delete);
        m_site->typeText(text);
    }
    // Opens the menu field and clicks the row that shows `text`.
    bool pickInMenu(QQuickItem *menu, const QString &text)
    {
        if (!menu)
            return false;
        QQuickItem *list = menu->property("list").value<QQuickItem *>();
        QObject *popup = menu->property("popup").value<QObject *>();
        if (!list || !popup)
            return false;
        revealInDialog(menu);
        m_site->click(menu);
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 10000))
            return false;
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 2));
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            if (row && row->property("text").toString() == text) {
                QCoreApplication::processEvents();
                m_site->click(row);
                return QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, 10000);
            }
        }
        return false;
    }
    // Adds a gateway of the transport through the page; its row of the server's list.
    int addThroughPage(const QString &transport)
    {
        const int before = int(rows(transport).size());
        clickInPage(named(u"radioAdd "_s + transport));
        if (!QTest::qWaitFor([&] { return rows(transport).size() == before + 1; }, 10000))
            return -1;
        const QString rowName = u"radioRow %1 %2"_s.arg(transport).arg(before);
        if (!QTest::qWaitFor([&] { return named(rowName) != nullptr; }, 10000))
            return -1;
        return before;
    }
    // Clicks "Ок" and waits until the dialog has gone, so its overlay takes no later click.
    bool accept(QObject *dialog)
    {
        m_site->click(positive(dialog));
        return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 10000);
    }
    bool openRow(const QString &transport, int index, QObject *dialog)
    {
        if (!QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 10000))
            return false;
        clickInPage(named(u"radioRow %1 %2"_s.arg(transport).arg(index)));
        return QTest::qWaitFor([&] { return dialog->property("opened").toBool() && content(dialog); },
                               10000);
    }

    std::unique_ptr<GuiSite> m_site;
    QQuickWindow *m_window = nullptr;
    int m_lora = -1;
};

void tst_SettingsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    m_window = m_site->showWindow(QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/SettingsSite.qml"_s));
    QVERIFY(m_window);
    QVERIFY(!settings().isEmpty());
}

void tst_SettingsOnSite::radioPageListsTheServersGateways()
{
    const QVariantMap record = settings();
    RadioDevicesListModel &model = m_site->shell().models()->radioDevices;
    const int total = int(record.value(u"mrf"_s).toList().size() + record.value(u"lora"_s).toList().size()
                          + record.value(u"rs485"_s).toList().size());
    QVERIFY(GuiSite::waitForRows(model, total));
    for (const QString &transport : {u"mrf"_s, u"lora"_s, u"rs485"_s}) {
        const int count = int(record.value(transport).toList().size());
        QQuickItem *list = named(u"radioList "_s + transport);
        QVERIFY2(list, qPrintable(transport));
        QTRY_COMPARE(list->property("count").toInt(), count);
        // The empty text shows exactly while the transport has no gateway.
        QCOMPARE(named(u"radioEmpty "_s + transport)->isVisible(), count == 0);
    }
    // Status lines are asked for once a second while the page shows.
    QTRY_VERIFY(named(u"radioList mrf"_s)->property("count").toInt() == 0
                || !named(u"radioStatusText"_s)->property("text").toString().isEmpty());
}

void tst_SettingsOnSite::loraGatewayAddedAndEdited()
{
    m_lora = addThroughPage(u"lora"_s);
    QVERIFY(m_lora >= 0);
    const QVariantMap added = rows(u"lora"_s).value(m_lora).toMap();
    QCOMPARE(added.value(u"frequency"_s).toLongLong(), 434000000LL);
    QCOMPARE(added.value(u"address"_s).toInt(), 12288);
    QQuickItem *row = named(u"radioRow lora %1"_s.arg(m_lora));
    QCOMPARE(row->property("text").toString(), u"Передатчик [%1]"_s.arg(m_lora));
    QVERIFY2(row->property("subText").toString().contains(u"Частота: 434 МГц"_s),
             qPrintable(row->property("subText").toString()));
    // No modem answers on the demonstration site: the status line says so, in red, without
    // latency figures.
    QQuickItem *status = findIn(row->parentItem(), u"radioStatusText"_s);
    QVERIFY(status);
    QTRY_COMPARE(status->property("text").toString(), u"Не подключен"_s);
    QCOMPARE(status->property("color").value<QColor>(), QColor(u"#f44336"_s));
    QVERIFY(!m_site->screenshot(u"legacy-radio-settings"_s).isEmpty());

    QObject *lora = dialog("loraDialog");
    QVERIFY(openRow(u"lora"_s, m_lora, lora));
    QCOMPARE(lora->property("title").toString(), u"Настройки LoRa [%1]"_s.arg(m_lora));
    QQuickItem *frequency = findIn(content(lora), u"loraFrequency"_s);
    QCOMPARE(frequency->property("text").toString(), u"434"_s);
    QVERIFY(positive(lora)->isEnabled());

    typeInto(frequency, u"868.1"_s);
    QVERIFY(QTest::qWaitFor([&] { return positive(lora)->isEnabled(); }, 2000));
    QVERIFY(pickInMenu(findIn(content(lora), u"loraDutyCycle"_s), u"10%"_s));
    QVERIFY(pickInMenu(findIn(content(lora), u"loraBandwidth"_s), u"125 кГц"_s));
    QVERIFY(accept(lora));
    QTRY_COMPARE_WITH_TIMEOUT(rows(u"lora"_s).value(m_lora).toMap().value(u"frequency"_s).toLongLong(),
                              868100000LL, 10000);
    const QVariantMap saved = rows(u"lora"_s).value(m_lora).toMap();
    QCOMPARE(saved.value(u"duty_cycle"_s).toString(), u"duty10"_s);
    QCOMPARE(saved.value(u"bandwidth"_s).toInt(), 7);
    // Fields left alone keep the stored values.
    QCOMPARE(saved.value(u"power"_s).toInt(), 30);
    QCOMPARE(saved.value(u"spreading_factor"_s).toInt(), 6);
    QCOMPARE(saved.value(u"coding_rate"_s).toInt(), 4);
    QCOMPARE(saved.value(u"maximum_reply_length"_s).toInt(), 64);
    QTRY_VERIFY(named(u"radioRow lora %1"_s.arg(m_lora))->property("subText").toString()
                        .contains(u"Частота: 868.1 МГц, Полоса: 125 кГц"_s));
}

void tst_SettingsOnSite::loraFrequencyBand_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("below the range") << u"409.9"_s << false;
    QTest::addRow("lowest") << u"410"_s << true;
    QTest::addRow("top of the low band") << u"510"_s << true;
    QTest::addRow("just above the low band") << u"510.000001"_s << false;
    QTest::addRow("between the bands") << u"600"_s << false;
    QTest::addRow("just below the high band") << u"861.999999"_s << false;
    QTest::addRow("bottom of the high band") << u"862"_s << true;
    QTest::addRow("highest") << u"893"_s << true;
    QTest::addRow("above the range") << u"893.5"_s << false;
}

void tst_SettingsOnSite::loraFrequencyBand()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    QVERIFY(m_lora >= 0);
    QObject *lora = dialog("loraDialog");
    QVERIFY(openRow(u"lora"_s, m_lora, lora));
    const long long stored = rows(u"lora"_s).value(m_lora).toMap().value(u"frequency"_s).toLongLong();
    QQuickItem *frequency = findIn(content(lora), u"loraFrequency"_s);
    typeInto(frequency, typed);
    QTRY_COMPARE(positive(lora)->isEnabled(), accepted);
    QCOMPARE(frequency->property("hasError").toBool(), !accepted);
    if (!accepted) {
        QCOMPARE(frequency->property("errorText").toString(),
                 u"Значение от 410 до 510 или от 862 до 893"_s);
        if (typed == u"600"_s)
            QVERIFY(!m_site->screenshot(u"legacy-radio-lora-dialog"_s).isEmpty());
    }
    // Cancelling sends nothing.
    m_site->pressKey(Qt::Key_Escape);
    QTRY_VERIFY(!lora->property("visible").toBool());
    QTest::qWait(300);
    QCOMPARE(rows(u"lora"_s).value(m_lora).toMap().value(u"frequency"_s).toLongLong(), stored);
}

void tst_SettingsOnSite::rs485GatewayEditedAndRemoved()
{
    const int bus = addThroughPage(u"rs485"_s);
    QVERIFY(bus >= 0);
    QCOMPARE(rows(u"rs485"_s).value(bus).toMap().value(u"speed"_s).toInt(), 9600);
    QObject *rs485 = dialog("rs485Dialog");
    QVERIFY(openRow(u"rs485"_s, bus, rs485));
    QCOMPARE(rs485->property("title").toString(), u"Настройки RS-485 [%1]"_s.arg(bus));
    QQuickItem *form = content(rs485);
    typeInto(findIn(form, u"rs485Address"_s), u"70000"_s);
    QTRY_VERIFY(!positive(rs485)->isEnabled());
    typeInto(findIn(form, u"rs485Address"_s), u"17"_s);
    QTRY_VERIFY(positive(rs485)->isEnabled());
    typeInto(findIn(form, u"rs485Speed"_s), u"19200"_s);
    QVERIFY(pickInMenu(findIn(form, u"rs485RawMode"_s), u"Включен"_s));
    QVERIFY(accept(rs485));
    QTRY_COMPARE_WITH_TIMEOUT(rows(u"rs485"_s).value(bus).toMap().value(u"address"_s).toInt(), 17, 10000);
    const QVariantMap saved = rows(u"rs485"_s).value(bus).toMap();
    QCOMPARE(saved.value(u"speed"_s).toInt(), 19200);
    QCOMPARE(saved.value(u"raw_mode"_s).toBool(), true);
    QCOMPARE(saved.value(u"duty_cycle"_s).toString(), u"duty50"_s);
    QTRY_VERIFY(named(u"radioRow rs485 %1"_s.arg(bus))->property("subText").toString()
                        .endsWith(u", Прямой режим"_s));

    // The row's close button removes at once, without a confirmation.
    const int before = int(rows(u"rs485"_s).size());
    QQuickItem *remove = findIn(named(u"radioRow rs485 %1"_s.arg(bus)), u"radioRemove"_s);
    QVERIFY(remove);
    clickInPage(remove);
    QTRY_COMPARE_WITH_TIMEOUT(int(rows(u"rs485"_s).size()), before - 1, 10000);
    if (before == 1)
        QTRY_VERIFY(named(u"radioEmpty rs485"_s)->isVisible());
}

void tst_SettingsOnSite::pwmTableSaved()
{
    m_window->setProperty("page", u"pwm"_s);
    QQuickItem *pwm = m_window->property("pwmPage").value<QQuickItem *>();
    const QVariantMap stored = settings().value(u"pwm"_s).toMap();
    QQuickItem *byte80 = findIn(pwm, u"pwm byteFor80Power"_s);
    QVERIFY(byte80);
    QTRY_COMPARE(byte80->property("value").toInt(), stored.value(u"80"_s).toInt());
    const int wanted = stored.value(u"80"_s).toInt() == 200 ? 201 : 200;
    typeInto(byte80, QString::number(wanted));
    // Nothing reaches the server before saving.
    QTest::qWait(300);
    QCOMPARE(settings().value(u"pwm"_s).toMap().value(u"80"_s).toInt(), stored.value(u"80"_s).toInt());
    QVariant saved;
    QMetaObject::invokeMethod(pwm, "onSave", Q_RETURN_ARG(QVariant, saved));
    QCOMPARE(saved.toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(settings().value(u"pwm"_s).toMap().value(u"80"_s).toInt(), wanted, 10000);
    const QVariantMap after = settings().value(u"pwm"_s).toMap();
    for (const QString &key : {u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"100"_s})
        QCOMPARE(after.value(key), stored.value(key));
    QVERIFY(!m_site->screenshot(u"pwm-settings"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_SettingsOnSite)

#include "tst_settingsonsite.moc"
