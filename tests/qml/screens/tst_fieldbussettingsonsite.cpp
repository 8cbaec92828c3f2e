// The Modbus TCP and BACnet IP pages in a window of the client on the demonstration site.
// Modbus: register entries added and edited through the entry dialog (a float64 property
// spans four input registers, a meter's array element is mapped with its index), overlapping
// entries and a malformed address refused before anything is sent, the saved map read back
// from the server with "Сохранено" only after it accepted, the edits kept when the page is
// shown again (the server's change told, its map taken by the page's button), the dialog's
// edit landing on its own entry after a reading moved it, and the spreadsheet export.
// BACnet: the server's settings and objects shown, an object edited and saved (read back,
// then "Сохранено"), duplicates marked and refused by the server without "Сохранено", edits
// kept over readings until the refresh, the dialog editing its own object after a reading
// reordered them, the reset, and the interface and language menus.
#include "settingspagestest.h"
#include "testports.h"
#include "xlsxreadback.h"

#include "conversion/jsonapizone.h"

#include <QColor>
#include <QHash>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QScopeGuard>
#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QColor red(u"#f44336"_s);


// A device of the site with a number parameter that a register can carry, under a name that
// no other device shows, so that the dialog's list leads to it alone.
struct NumberParameter
{
    QString deviceUid;
    QString deviceName;
    QString identificator;
    QString description;
};

// A reading that lands while a field is being typed into: the page and the field, the
// attribute of the server's map it shows and the page model's property that holds it (empty:
// whichever property went from the held to the other station's value), what the server holds
// first, what is typed before the reading lands ("" empties the field), what another station
// stores meanwhile (nothing: the reading brings the same map), what is typed after it, what
// the save stores, and the screenshot taken over the reading (none where empty).
struct TypingOverAReading
{
    QString page;
    QString field;
    QString attribute;
    QString property;
    QVariant held;
    QString before;
    QVariant elsewhere;
    QString after;
    QVariant saved;
    QString screenshot;
};

// The page model's properties as texts, by name.
QHash<QString, QString> propertiesOf(const QObject &model)
{
    QHash<QString, QString> found;
    const QMetaObject *meta = model.metaObject();
    for (int i = QAbstractItemModel::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(&model);
        if (value.canConvert<QString>())
            found.insert(QString::fromLatin1(property.name()), value.toString());
    }
    return found;
}

int roleOf(const QAbstractItemModel &model, const QByteArray &name)
{
    return model.roleNames().key(name, -1);
}

} // namespace

class tst_FieldbusSettingsOnSite : public SettingsPagesTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void modbusPropertyEntrySpansFourRegisters();
    void modbusZoneEntry();
    void modbusZoneSharingANameNamesItsPart();
    void modbusButtonEntry();
    void modbusSavedMappingReadBack();
    void modbusBoolParameterAsUInt16();
    void modbusMeterArrayElement();
    void modbusOverlapRefusedBeforeSending();
    void modbusAddressField_data();
    void modbusAddressField();
    void modbusEditsKeptWhenShownAgain();
    void modbusReadingKeepsTheFocusedRow();
    void modbusDialogEditsItsOwnEntry();
    void modbusExport();
    void modbusPortAndUnitIdOutOfRange_data();
    void modbusPortAndUnitIdOutOfRange();
    void modbusServerThatCannotListenShown();
    void modbusRegisterNumberThatIsNoneKeptAndOkWaits_data();
    void modbusRegisterNumberThatIsNoneKeptAndOkWaits();
    void bacnetShowsTheServersMapping();
    void bacnetObjectEditedAndSaved();
    void bacnetDeviceObjectMultiplier();
    void bacnetDuplicatesRefusedByTheServer();
    void bacnetEditsKeptWhenShownAgain();
    void bacnetDialogEditsItsOwnEntry();
    void bacnetResetRegeneratesObjects();
    void bacnetInterfaceMenu();
    void bacnetLanguageMenu_data();
    void bacnetLanguageMenu();
    void bacnetObjectNameNotEditable();
    void bacnetObjectIdThatIsNoneKeptAndOkWaits_data();
    void bacnetObjectIdThatIsNoneKeptAndOkWaits();
    void bacnetEmptyInterfaceSavedAsTheServerHasIt();
    void bacnetSettingsNumberOutOfRange_data();
    void bacnetSettingsNumberOutOfRange();
    void bacnetDeviceThatCannotStartShown();
    void mapsSavedOnlyFromTheConnectedServer();
    void bacnetTextLongerThanTheDeviceServes_data();
    void bacnetTextLongerThanTheDeviceServes();
    void bacnetDescriptionLongerThanTheDeviceServes();
    void bacnetAddressThatIsNoneMarked_data();
    void bacnetAddressThatIsNoneMarked();
    void readingLeavesTheTypedTextAlone_data();
    void readingLeavesTheTypedTextAlone();
    void readingLeavesEveryTypedFieldAlone_data();
    void readingLeavesEveryTypedFieldAlone();
    void cleanupTestCase();

private:
    QQuickItem *modbusPage() const
    {
        return m_window->property("modbusPage").value<QQuickItem *>();
    }
    QQuickItem *bacnetPage() const
    {
        return m_window->property("bacnetPage").value<QQuickItem *>();
    }

    // The attributes of the server's mapping record ("modbus_mapping", "bacnet_mapping").
    QVariantMap mapping(const QString &resource) { return record(resource); }
    QVariantList bacnetEntries()
    {
        return mapping(u"bacnet_mapping"_s).value(u"entries"_s).toList();
    }

    // Stores the attributes as the server's record of that resource, as another client would;
    // true once the server took them.
    bool postRecord(const QString &resource, const QVariantMap &attributes)
    {
        const std::optional<QVariantMap> reply
                = m_site->api(u"POST"_s, resource,
                              QVariantMap{{u"type"_s, resource},
                                          {u"id"_s, u"1"_s},
                                          {u"attributes"_s, attributes}});
        return reply && !reply->contains(u"errors"_s);
    }
    // The client's connection drops and comes back, as after a network fault: the pages read
    // the server again.
    bool reconnectClient()
    {
        AbstractBackendCommunicator &backend = m_site->communicator();
        backend.reconnect();
        (void)QTest::qWaitFor(
                [&backend] { return backend.status() != AbstractBackendCommunicator::Connected; },
                5000);
        return m_site->waitConnected();
    }
    // The Modbus map's attributes with the multiplier of the property entry at that register.
    static QVariantMap withMultiplier(QVariantMap map, int address, double multiplier)
    {
        QVariantList properties = map.value(u"device_properties"_s).toList();
        for (QVariant &entry : properties) {
            QVariantMap fields = entry.toMap();
            if (fields.value(u"address"_s).toInt() == address) {
                fields.insert(u"multiplier"_s, multiplier);
                entry = fields;
            }
        }
        map.insert(u"device_properties"_s, properties);
        return map;
    }
    // Whether the page says that the server's mapping changed under its unsaved edits.
    bool noteShown(const QString &page) const
    {
        const QQuickItem *note = m_site->item(page + u"ServerChanged"_s);
        return note && note->isVisible();
    }

    // The dialog's OK is off, and a click on it leaves the dialog open, as the screenshot shows.
    void okWaits(QObject *dialog, const QString &screenshot)
    {
        auto *ok = dialog->property("positiveButton").value<QQuickItem *>();
        QVERIFY(!ok->isEnabled());
        QVERIFY(m_site->click(ok));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(dialog->property("opened").toBool());
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(screenshot).isEmpty());
    }
    // The BACnet page shown, the stored mapping and the setting's field, once it shows the
    // stored value unmarked.
    void showBacnetSetting(const QString &field, const QString &attribute, QVariantMap *stored,
                           QQuickItem **input)
    {
        TARVIK_STEP(showPage(u"bacnet"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"bacnetRow 0"_s), GuiSite::WaitMs);
        *stored = mapping(u"bacnet_mapping"_s);
        *input = m_site->item(field);
        QVERIFY(*input);
        QTRY_COMPARE_WITH_TIMEOUT((*input)->property("text").toString(),
                                  stored->value(attribute).toString(), GuiSite::WaitMs);
        QVERIFY(!(*input)->property("hasError").toBool());
    }
    // Stores the BACnet mapping's attributes again and has the page read them, until the
    // setting's field shows the stored value.
    void restoreBacnetSetting(const QVariantMap &stored, QQuickItem *input,
                              const QString &attribute)
    {
        QVERIFY(postRecord(u"bacnet_mapping"_s, stored));
        clickInPage(u"refreshButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(),
                                  stored.value(attribute).toString(), GuiSite::WaitMs);
    }
    void showPage(const QString &name)
    {
        m_window->setProperty("page", name);
        QVERIFY(m_site->waitForFrame());
    }
    // The set-up of a case that goes on from what the cases before it leave, so that it also
    // runs alone: the steps they take, taken here where the page or the server does not show
    // them yet. The float64 property at register 10 and the zone at 12 on the page:
    void addFirstEntries()
    {
        if (!modbusRow(u"300010"_s))
            TARVIK_STEP(modbusPropertyEntrySpansFourRegisters());
        if (!modbusRow(u"400012"_s) || m_zoneUid.isEmpty())
            TARVIK_STEP(modbusZoneEntry());
    }
    // ... and saved, at the server.
    void saveFirstEntries()
    {
        for (const QVariant &entry : mapping(u"modbus_mapping"_s).value(u"device_properties"_s).toList()) {
            if (entry.toMap().value(u"address"_s).toInt() == 10 && !m_zoneUid.isEmpty())
                return;
        }
        TARVIK_STEP(modbusSavedMappingReadBack());
    }
    // Whether the server holds the edit of the case that edits the zone power object, in the
    // row that case took.
    bool firstObjectHeldEdited()
    {
        const QVariantMap entry = m_bacnetRow >= 0 ? bacnetEntries().value(m_bacnetRow).toMap() : QVariantMap();
        return entry.value(u"type"_s).toString() == u"zone_power"_s
                && entry.value(u"object_type"_s).toString() == u"analog_value"_s
                && entry.value(u"instance_id"_s).toInt() == 4242;
    }
    // The BACnet page, its zone power object edited and saved (m_bacnetRow): made again where
    // a case before undid it (a reset, another id saved).
    void editFirstObject()
    {
        TARVIK_STEP(showPage(u"bacnet"_s));
        if (!firstObjectHeldEdited())
            TARVIK_STEP(bacnetObjectEditedAndSaved());
    }

    // Clicks the opener until the dialog opens: a reading that the server's answer brings
    // after a save rebuilds the rows, and a click that lands as they go is lost.
    bool openDialog(const QString &opener, QObject *dialog)
    {
        if (!QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs))
            return false;
        // Clicked again only where a click went nowhere: a dialog that a loaded machine opens
        // slowly took the next click meanwhile (on its dim, or on the row under it, opening it
        // anew over what had been typed).
        for (int attempt = 0; attempt < 3; ++attempt) {
            clickInPage(opener);
            if (QTest::qWaitFor(
                        [&] { return dialog->property("opened").toBool() && content(dialog); },
                        GuiSite::WaitMs))
                return true;
            if (dialog->property("visible").toBool())
                return false;
        }
        return false;
    }
    void clickSave()
    {
        m_window->setProperty("lastSaveResult", QVariant());
        m_site->click(m_site->item(u"saveButton"_s));
        QTRY_VERIFY(m_window->property("lastSaveResult").isValid());
    }
    // Until the error popup shows the text; then closed with its button.
    void expectErrorPopup(const QString &text)
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"errorPopupText"_s)
                                         && m_site->item(u"errorPopupText"_s)->isVisible(),
                                 GuiSite::WaitMs);
        QCOMPARE(m_site->text(u"errorPopupText"_s), text);
        m_site->click(m_site->item(u"errorPopupOk"_s));
        QTRY_VERIFY(!m_site->item(u"errorPopupText"_s)
                    || !m_site->item(u"errorPopupText"_s)->isVisible());
    }

    // The Modbus rows by their first register's text: the row item, or null.
    QQuickItem *modbusRow(const QString &firstRegister) const
    {
        for (int row = 0;; ++row) {
            QQuickItem *item = m_site->item(u"modbusRow %1"_s.arg(row));
            if (!item)
                return nullptr;
            QQuickItem *label = findIn(item, u"modbusFirstRegister"_s);
            if (label && label->property("text").toString() == firstRegister)
                return item;
        }
    }
    // The object name of that row, wherever the sort put it; empty when there is none.
    QString modbusRowName(const QString &firstRegister) const
    {
        QQuickItem *wanted = modbusRow(firstRegister);
        for (int row = 0; wanted; ++row) {
            QQuickItem *item = m_site->item(u"modbusRow %1"_s.arg(row));
            if (!item)
                break;
            if (item == wanted)
                return item->objectName();
        }
        return {};
    }
    int modbusRowCount() const
    {
        return modbusPage()->property("entries").value<QAbstractItemModel *>()->rowCount();
    }
    // A device with a parameter of one of the types, under a name no other device shows, so
    // that the dialog's list leads to it alone; empty when the site has none.
    NumberParameter deviceWith(const QStringList &types) const
    {
        const EndDevicesListModel &devices = m_site->shell().models()->devices;
        const int nameRole = roleOf(devices, "prettyString");
        const int typeRole = roleOf(devices, "typeInfo");
        QMap<QString, int> names;
        for (int row = 0; row < devices.rowCount(); ++row)
            ++names[devices.index(row).data(nameRole).toString()];
        for (int row = 0; row < devices.rowCount(); ++row) {
            const QModelIndex index = devices.index(row);
            if (names.value(index.data(nameRole).toString()) != 1)
                continue;
            for (const QVariant &entry : index.data(typeRole).toMap().value(u"state"_s).toList()) {
                const QVariantMap parameter = entry.toMap();
                if (types.contains(parameter.value(u"type"_s).toString()))
                    return {index.data(roleOf(devices, "uid")).toString(),
                            index.data(nameRole).toString(),
                            parameter.value(u"identificator"_s).toString(),
                            parameter.value(u"description"_s).toString()};
            }
        }
        return {};
    }
    // A device whose type's state has an "array" of numbers, under a name no other device
    // shows; empty when the site has none.
    NumberParameter deviceWithArray() const
    {
        const EndDevicesListModel &devices = m_site->shell().models()->devices;
        const int nameRole = roleOf(devices, "prettyString");
        const int typeRole = roleOf(devices, "typeInfo");
        QMap<QString, int> names;
        for (int row = 0; row < devices.rowCount(); ++row)
            ++names[devices.index(row).data(nameRole).toString()];
        for (int row = 0; row < devices.rowCount(); ++row) {
            const QModelIndex index = devices.index(row);
            if (names.value(index.data(nameRole).toString()) != 1)
                continue;
            for (const QVariant &entry : index.data(typeRole).toMap().value(u"state"_s).toList()) {
                const QVariantMap parameter = entry.toMap();
                const QString element
                        = parameter.value(u"element"_s).toMap().value(u"type"_s).toString();
                if (parameter.value(u"type"_s).toString() == u"array"_s
                    && (element == u"double"_s || element == u"int"_s))
                    return {index.data(roleOf(devices, "uid")).toString(),
                            index.data(nameRole).toString(),
                            parameter.value(u"identificator"_s).toString(),
                            parameter.value(u"description"_s).toString()};
            }
        }
        return {};
    }
    // The page's model, as the page names it.
    // The first of two consecutive ports that the page's server could listen on, reserved
    // against the other test programs (their servers take theirs from the same reservations);
    // BACnet's are UDP ports, which nothing may hold either. 0 when there are none.
    static quint16 freePortsFor(const QString &page)
    {
        for (int run = 0; run < 20; ++run) {
            const quint16 first = TestPorts::freePortRun(2);
            if (page != u"bacnet"_s)
                return first;
            QUdpSocket one;
            QUdpSocket two;
            if (one.bind(QHostAddress::AnyIPv4, first, QAbstractSocket::DontShareAddress)
                && two.bind(QHostAddress::AnyIPv4, quint16(first + 1),
                            QAbstractSocket::DontShareAddress))
                return first;
        }
        return 0;
    }

    QObject *pageModel(const QString &page) const
    {
        return m_site
                ->evaluate(page == u"modbus"_s ? u"ModbusMappingListModel"_s
                                               : u"BacnetMappingListModel"_s,
                           page == u"modbus"_s ? modbusPage() : bacnetPage())
                .value<QObject *>();
    }
    // The fields of the page that take typing, as the page holds them: every text field and
    // number field under it that is not read only; a dialog's fields are in the dialog.
    QList<QQuickItem *> typedFields(const QString &page) const
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            auto *input = item->property("textInput").value<QQuickItem *>();
            if (input && input->inherits("QQuickTextInput") && !input->property("readOnly").toBool()) {
                found.append(item);
                return;
            }
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(page == u"modbus"_s ? modbusPage() : bacnetPage());
        return found;
    }
    // The page's refresh, until the reading it asks for has landed.
    void refreshRead(const QString &page)
    {
        QObject *model = pageModel(page);
        QVERIFY(model);
        // A reading of a map with no edits here is taken whole, and tells each setting anew.
        QSignalSpy readings(model, SIGNAL(enabledChanged()));
        clickInPage(u"refreshButton"_s);
        QVERIFY2(QTest::qWaitFor([&] { return !readings.isEmpty(); }, GuiSite::WaitMs),
                 "the page's refresh brought no reading");
    }
    // Which attribute of the server's map each typed field of the page shows: another station
    // stores each number and text of the map changed in turn, and the page's refresh shows
    // it; a field shows the attribute whose new value it then shows. What the server does not
    // keep so changed is shown by no field that takes typing.
    void learnShownAttributes(const QString &page)
    {
        const QString resource = page + u"_mapping"_s;
        const QVariantMap stored = mapping(resource);
        QVERIFY(!stored.isEmpty());
        QObject *model = pageModel(page);
        QVERIFY(model);
        const QList<QQuickItem *> fields = typedFields(page);
        QHash<QQuickItem *, QString> before;
        for (QQuickItem *input : fields)
            before.insert(input, input->property("text").toString());
        const QHash<QString, QString> held = propertiesOf(*model);
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const int type = it.value().typeId();
            QList<QVariant> others;
            if (it.key() == u"interface_name"_s) {
                // Another of the server's own addresses: one it does not have stays listed in
                // the interface menu once it has been stored, until the page is made anew.
                for (const QString &address : stored.value(u"available_interfaces"_s).toStringList()) {
                    if (address != it.value().toString()) {
                        others << address;
                        break;
                    }
                }
            } else if (type == QMetaType::QString) {
                others << (it.value().toString() == u"127.0.0.77"_s ? u"127.0.0.78"_s
                                                                      : u"127.0.0.77"_s);
            } else if (type == QMetaType::Int || type == QMetaType::UInt
                       || type == QMetaType::LongLong || type == QMetaType::ULongLong
                       || type == QMetaType::Double) {
                others << it.value().toDouble() + 1 << it.value().toDouble() - 1;
            }
            for (const QVariant &other : std::as_const(others)) {
                QVariantMap changed = stored;
                changed.insert(it.key(), other);
                if (!postRecord(resource, changed))
                    continue;
                const QString shown = other.toString();
                // The model's property that takes the change.
                QString taking;
                if (mapping(resource).value(it.key()).toString() == shown) {
                    // Until the page's model holds the change: a reading asked for before it
                    // may land first.
                    clickInPage(u"refreshButton"_s);
                    (void)QTest::qWaitFor(
                            [&] {
                                const QHash<QString, QString> now = propertiesOf(*model);
                                for (auto property = now.cbegin(); property != now.cend();
                                     ++property) {
                                    if (property.value() == shown
                                        && held.value(property.key()) != shown) {
                                        taking = property.key();
                                        return true;
                                    }
                                }
                                return false;
                            },
                            GuiSite::WaitMs);
                    for (QQuickItem *input : fields) {
                        const QString text = input->property("text").toString();
                        if (text != before.value(input) && text == shown)
                            m_shownAttribute.insert(input->objectName(), it.key());
                    }
                }
                // The site as it was.
                QVERIFY(postRecord(resource, stored));
                clickInPage(u"refreshButton"_s);
                if (!taking.isEmpty()) {
                    QTRY_COMPARE_WITH_TIMEOUT(propertiesOf(*model).value(taking),
                                              held.value(taking), GuiSite::WaitMs);
                }
                for (QQuickItem *input : fields) {
                    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(),
                                              before.value(input), GuiSite::WaitMs);
                }
                break;
            }
        }
    }
    // The field typed into as the row says, the reading landing meanwhile: the field keeps the
    // typed text and the focus, the page's model takes the other station's value, and the
    // text typed on makes the value the save stores. The site is left as it was, the Modbus
    // page shown.
    void keepsTheTypingOverAReading(const TypingOverAReading &row)
    {
        const QString resource = row.page + u"_mapping"_s;
        TARVIK_STEP(showPage(row.page));
        const QVariantMap stored = mapping(resource);
        QVERIFY(stored.contains(row.attribute));
        QVariantMap first = stored;
        first.insert(row.attribute, row.held);
        QVERIFY(postRecord(resource, first));
        QQuickItem *input = m_site->item(row.field);
        QVERIFY(input);
        QObject *model = pageModel(row.page);
        QVERIFY(model);
        // Until the reading lands: one landing later would be taken for the other station's.
        TARVIK_STEP(refreshRead(row.page));
        QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(), row.held.toString(),
                                  GuiSite::WaitMs);

        QVERIFY(typeInto(input, row.before, false));
        QCOMPARE(input->property("text").toString(), row.before);
        const QHash<QString, QString> held = propertiesOf(*model);
        // A reading of a map with no edits here is taken whole, and tells each setting anew.
        QSignalSpy readings(model, SIGNAL(enabledChanged()));
        // Stored only now that the field is typed into: the page reads the server now and then
        // by itself, and a reading of it before the typing would be taken before the model's
        // values are noted above, so that nothing would be seen to go to the other station's.
        if (row.elsewhere.isValid()) {
            QVariantMap changed = first;
            changed.insert(row.attribute, row.elsewhere);
            QVERIFY(postRecord(resource, changed));
        }
        // The model's properties that went from the held value to the other station's.
        const auto taken = [&] {
            QStringList names;
            if (!row.property.isEmpty()) {
                if (model->property(row.property.toLatin1().constData()).toString()
                    == row.elsewhere.toString())
                    names << row.property;
                return names;
            }
            const QHash<QString, QString> read = propertiesOf(*model);
            for (auto it = read.cbegin(); it != read.cend(); ++it) {
                if (it.value() == row.elsewhere.toString()
                    && held.value(it.key()) == row.held.toString())
                    names << it.key();
            }
            return names;
        };
        QVERIFY(reconnectClient());
        QTRY_VERIFY_WITH_TIMEOUT(!readings.isEmpty(), GuiSite::WaitMs);
        if (row.elsewhere.isValid()) {
            QVERIFY2(QTest::qWaitFor([&] { return !taken().isEmpty(); }, GuiSite::WaitMs),
                     qPrintable(u"the page's model did not take the other station's "_s
                                + row.attribute));
        }
        QCOMPARE(input->property("text").toString(), row.before);
        QVERIFY(input->hasActiveFocus());
        if (!row.screenshot.isEmpty()) {
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(row.screenshot).isEmpty());
        }

        QVERIFY(m_site->typeText(row.after));
        QCOMPARE(input->property("text").toString(), row.before + row.after);
        QVERIFY(m_site->pressKey(Qt::Key_Tab));
        TARVIK_STEP(clickSave());
        QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
        QTRY_COMPARE_WITH_TIMEOUT(mapping(resource).value(row.attribute).toString(),
                                  row.saved.toString(), GuiSite::WaitMs);
        QCOMPARE(input->property("text").toString(), row.saved.toString());

        // The site as it was for the cases after this one, the Modbus page shown.
        QVERIFY(postRecord(resource, stored));
        clickInPage(u"refreshButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(),
                                  stored.value(row.attribute).toString(), GuiSite::WaitMs);
        TARVIK_STEP(showPage(u"modbus"_s));
    }
    QObject *entryDialog() const
    {
        return modbusPage()->property("entryDialog").value<QObject *>();
    }
    QObject *objectDialog() const
    {
        return bacnetPage()->property("objectDialog").value<QObject *>();
    }

    NumberParameter m_parameter;
    NumberParameter m_array;
    QString m_buttonName;
    QString m_zoneName;
    QString m_zoneUid;
    // The BACnet entry edited and saved, and its instance there.
    int m_bacnetRow = -1;
    // The server's BACnet mapping as the site had it before any case.
    QVariantMap m_bacnetFound;
    // The server's Modbus map as the site had it before any case.
    QVariantMap m_modbusFound;
    // The attribute of the server's map that each typed field of the pages shows, by the
    // field's object name, once learnt.
    QHash<QString, QString> m_shownAttribute;
};

void tst_FieldbusSettingsOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));

    const EndDevicesListModel &devices = m_site->shell().models()->devices;
    QVERIFY(QTest::qWaitFor([&] { return devices.rowCount() > 0; }, GuiSite::WaitMs));
    m_parameter = deviceWith({u"int"_s, u"double"_s});
    QVERIFY2(!m_parameter.deviceUid.isEmpty(), "the site has no device with a number parameter");

    m_bacnetFound = mapping(u"bacnet_mapping"_s);
    QVERIFY(!m_bacnetFound.isEmpty());
    m_modbusFound = mapping(u"modbus_mapping"_s);
    QVERIFY(!m_modbusFound.isEmpty());
    m_window = m_site->showWindow(
            QUrl::fromLocalFile(u"" TARVIK_TEST_QML_DIR "/FieldbusSettingsSite.qml"_s));
    QVERIFY(m_window);
    // The page read the server's map on creation.
    QVERIFY(!mapping(u"modbus_mapping"_s).isEmpty());
    QTRY_COMPARE(modbusRowCount(),
                 int(mapping(u"modbus_mapping"_s).value(u"zones"_s).toList().size()
                     + mapping(u"modbus_mapping"_s).value(u"device_properties"_s).toList().size()
                     + mapping(u"modbus_mapping"_s).value(u"buttons"_s).toList().size()));
}

// Each case starts on the page the window opens with, whatever page the case before left,
// and on a BACnet page that holds the server's settings: what a case before left picked and
// not saved (a language, an interface) is dropped by the page's refresh, as a person drops
// it. The Modbus cases hand their entries on to the ones after them, which save them.
void tst_FieldbusSettingsOnSite::init()
{
    if (bacnetPage()->property("hasUnsavedEdits").toBool()) {
        TARVIK_STEP(showPage(u"bacnet"_s));
        clickInPage(u"refreshButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!bacnetPage()->property("hasUnsavedEdits").toBool(), GuiSite::WaitMs);
    }
    TARVIK_STEP(showPage(u"modbus"_s));
}

// The server's Modbus map as the site had it, and the page showing it without edits: a case
// that saved entries or settings would leave them to the next, which finds its register taken
// or its entry changed (a multiplier, the address to listen on).
void tst_FieldbusSettingsOnSite::cleanup()
{
    if (m_modbusFound.isEmpty())
        return;
    const bool changed = mapping(u"modbus_mapping"_s) != m_modbusFound;
    if (changed)
        QVERIFY(postRecord(u"modbus_mapping"_s, m_modbusFound));
    if (!changed && !modbusPage()->property("hasUnsavedEdits").toBool())
        return;
    QObject *dialog = entryDialog();
    if (dialog->property("visible").toBool())
        QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    TARVIK_STEP(showPage(u"modbus"_s));
    clickInPage(u"refreshButton"_s);
    const int rows = int(m_modbusFound.value(u"zones"_s).toList().size()
                         + m_modbusFound.value(u"device_properties"_s).toList().size()
                         + m_modbusFound.value(u"buttons"_s).toList().size());
    auto *address = modbusPage()->property("addressField").value<QQuickItem *>();
    const auto shown = [&] {
        return !modbusPage()->property("hasUnsavedEdits").toBool() && modbusRowCount() == rows
                && address->property("text").toString()
                           == m_modbusFound.value(u"bind_address"_s).toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown(), GuiSite::WaitMs);
    // A reading sent before the map went back may land after the refresh with the case's
    // map: the page shows the site's map again once a reading sent after it came.
    auto *model = m_site->evaluate(u"ModbusMappingListModel"_s, modbusPage()).value<QObject *>();
    QVERIFY(model);
    QSignalSpy readings(model, SIGNAL(enabledChanged()));
    QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 2, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(shown(), GuiSite::WaitMs);
}

void tst_FieldbusSettingsOnSite::modbusPropertyEntrySpansFourRegisters()
{
    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QCOMPARE(dialog->property("title").toString(), u"Настройка регистра"_s);
    QQuickItem *form = content(dialog);
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"10"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusBinding"_s), u"Устройство"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusTarget"_s), m_parameter.deviceName));
    QVERIFY(pickInMenu(findIn(form, u"modbusParameter"_s), m_parameter.description));
    QCOMPARE(findIn(form, u"modbusCast"_s)->property("selectedText").toString(), u"int16"_s);
    QVERIFY(findIn(form, u"modbusMultiplier"_s)->isVisible());
    QVERIFY(pickInMenu(findIn(form, u"modbusCast"_s), u"float64"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"modbus-entry-dialog"_s).isEmpty());
    QVERIFY(accept(dialog));

    QTRY_VERIFY(modbusRow(u"300010"_s));
    QVERIFY(m_site->waitForFrame());
    QQuickItem *row = modbusRow(u"300010"_s);
    QCOMPARE(row->property("text").toString(), m_parameter.deviceName);
    QCOMPARE(row->property("subText").toString(), m_parameter.description + u": float64"_s);
    // The first register above the last one, three further on.
    QQuickItem *first = findIn(row, u"modbusFirstRegister"_s);
    QQuickItem *last = findIn(row, u"modbusLastRegister"_s);
    QVERIFY(last->isVisible());
    QCOMPARE(last->property("text").toString(), u"300013"_s);
    QVERIFY(last->mapToScene(QPointF()).y()
            > first->mapToScene(QPointF()).y() + first->height() / 2);
    QVERIFY(first->property("color").value<QColor>() != red);
    // Local until saved.
    QCOMPARE(mapping(u"modbus_mapping"_s), stored);
}

void tst_FieldbusSettingsOnSite::modbusZoneEntry()
{
    if (!modbusRow(u"300010"_s))
        TARVIK_STEP(modbusPropertyEntrySpansFourRegisters());
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QQuickItem *form = content(dialog);
    // The register after the highest end among the rows: 14 after the float64 entry at 10,
    // unless the site's own entries reach further.
    const QAbstractItemModel *rows
            = modbusPage()->property("entries").value<QAbstractItemModel *>();
    int next = 14;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        next = std::max(next, index.data(roleOf(*rows, "address")).toInt()
                                      + index.data(roleOf(*rows, "span")).toInt());
    }
    QTRY_COMPARE(findIn(form, u"modbusStartRegister"_s)->property("value").toInt(), next);
    QQuickItem *binding = findIn(form, u"modbusBinding"_s);
    QCOMPARE(binding->property("selectedText").toString(), u"Зона"_s);
    QQuickItem *target = findIn(form, u"modbusTarget"_s);
    m_zoneName = target->property("selectedText").toString();
    QVERIFY(!m_zoneName.isEmpty());
    QVERIFY(!findIn(form, u"modbusParameter"_s)->isVisible());
    QVERIFY(!findIn(form, u"modbusCast"_s)->isVisible());
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"12"_s));
    QVERIFY(accept(dialog));

    QTRY_VERIFY(modbusRow(u"400012"_s));
    QQuickItem *row = modbusRow(u"400012"_s);
    QCOMPARE(row->property("text").toString(), u"Зона: "_s + m_zoneName);
    QCOMPARE(row->property("subText").toString(), u"[Режим: uint8 | Мощность: uint8]: uint16"_s);
    QVERIFY(!findIn(row, u"modbusLastRegister"_s)->isVisible());
    // Input registers before holding registers, whatever the numbers.
    QVERIFY(modbusRow(u"300010"_s)->y() < row->y());
    const ZonesListModel &zones = m_site->shell().models()->zones;
    for (int r = 0; r < zones.rowCount(); ++r) {
        if (zones.index(r).data(roleOf(zones, "name")).toString() == m_zoneName)
            m_zoneUid = zones.index(r).data(roleOf(zones, "uid")).toString();
    }
    QVERIFY(!m_zoneUid.isEmpty());
}

// A second zone of the mapped zone's name on another plan part: the map's row and the
// entry dialog's zone picker name each with its part; when the copy goes, the name alone again.
void tst_FieldbusSettingsOnSite::modbusZoneSharingANameNamesItsPart()
{
    addFirstEntries();
    if (QTest::currentTestFailed())
        return;
    const BackendDataCache &cache = m_site->communicator().cache();
    const auto mapped = std::find_if(cache.zones().cbegin(), cache.zones().cend(),
                                     [this](const Model::Zone &z) { return z.uid.toString() == m_zoneUid; });
    QVERIFY(mapped != cache.zones().cend());
    const Model::Zone original = *mapped;
    QString originalPart;
    QString otherPart;
    QUuid otherPartUid;
    for (const Model::ShopPart &part : cache.shopParts()) {
        if (part.uid == original.partUid)
            originalPart = part.name;
        else if (otherPartUid.isNull())
            std::tie(otherPartUid, otherPart) = std::pair{part.uid, part.name};
    }
    if (otherPartUid.isNull())
        QSKIP("the site has one plan part");

    Model::Zone copy;
    copy.name = original.name;
    copy.partUid = otherPartUid;
    copy.x = 3000;
    copy.y = 3000;
    copy.width = 96;
    copy.height = 96;
    std::vector<QUuid> uids;
    m_site->communicator().addZones({copy}, [&uids](const std::vector<QUuid> &added) { uids = added; });
    QTRY_VERIFY_WITH_TIMEOUT(!uids.empty(), GuiSite::WaitMs);
    copy.uid = uids.front();
    auto removeCopy = qScopeGuard([this, copy] { m_site->communicator().removeZones({copy}); });

    const QString keptTitle = u"%1 (%2)"_s.arg(original.name, originalPart);
    const QString copyTitle = u"%1 (%2)"_s.arg(original.name, otherPart);
    QTRY_COMPARE_WITH_TIMEOUT(modbusRow(u"400012"_s)->property("text").toString(),
                              u"Зона: "_s + keptTitle, GuiSite::WaitMs);

    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QQuickItem *form = content(dialog);
    QCOMPARE(findIn(form, u"modbusBinding"_s)->property("selectedText").toString(), u"Зона"_s);
    QQuickItem *target = findIn(form, u"modbusTarget"_s);
    QVERIFY(pickInMenu(target, copyTitle));
    QCOMPARE(target->property("selectedText").toString(), copyTitle);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"modbus-zones-of-one-name"_s).isEmpty());
    QVERIFY(pickInMenu(target, keptTitle));
    QCOMPARE(target->property("selectedText").toString(), keptTitle);
    QVERIFY(m_site->click(dialog->property("negativeButton").value<QQuickItem *>()));
    QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));

    removeCopy.dismiss();
    m_site->communicator().removeZones({copy});
    QTRY_COMPARE_WITH_TIMEOUT(modbusRow(u"400012"_s)->property("text").toString(),
                              u"Зона: "_s + original.name, GuiSite::WaitMs);
}

void tst_FieldbusSettingsOnSite::modbusButtonEntry()
{
    if (m_site->shell().models()->buttons.rowCount() == 0)
        QSKIP("the site has no buttons");
    if (!modbusRow(u"300010"_s))
        TARVIK_STEP(modbusPropertyEntrySpansFourRegisters());
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"7"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusBinding"_s), u"Кнопка"_s));
    m_buttonName = findIn(form, u"modbusTarget"_s)->property("selectedText").toString();
    QVERIFY(!m_buttonName.isEmpty());
    QVERIFY(accept(dialog));

    // Coils: "0" and five digits, listed before the input and holding registers.
    QTRY_VERIFY(modbusRow(u"000007"_s));
    QQuickItem *row = modbusRow(u"000007"_s);
    QCOMPARE(row->property("text").toString(), u"Кнопка: "_s + m_buttonName);
    QCOMPARE(row->property("subText").toString(), u"Флаг: 1 бит"_s);
    QQuickItem *property = modbusRow(u"300010"_s);
    QVERIFY(property);
    QVERIFY(row->y() < property->y());
}

void tst_FieldbusSettingsOnSite::modbusSavedMappingReadBack()
{
    TARVIK_STEP(addFirstEntries());
    QVERIFY(modbusRow(u"300010"_s) && modbusRow(u"400012"_s));
    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
    // "Сохранено" once the server took the map, and the map is the server's then.
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    QVariantMap property;
    for (const QVariant &entry : stored.value(u"device_properties"_s).toList()) {
        if (entry.toMap().value(u"address"_s).toInt() == 10)
            property = entry.toMap();
    }
    QCOMPARE(property.value(u"device"_s).toString(), m_parameter.deviceUid);
    QCOMPARE(property.value(u"property"_s).toString(), m_parameter.identificator);
    QCOMPARE(property.value(u"cast"_s).toString(), u"float64"_s);
    QCOMPARE(property.value(u"multiplier"_s).toDouble(), 1.0);
    bool zoneStored = false;
    for (const QVariant &entry : stored.value(u"zones"_s).toList()) {
        const QVariantMap zone = entry.toMap();
        zoneStored = zoneStored
                     || (zone.value(u"address"_s).toInt() == 12
                         && zone.value(u"zone"_s).toString() == m_zoneUid);
    }
    QVERIFY(zoneStored);
    // The page reads back what was stored.
    QTRY_VERIFY(modbusRow(u"300010"_s) && modbusRow(u"400012"_s));
    QVERIFY(!m_site->screenshot(u"modbus-settings"_s).isEmpty());
}

void tst_FieldbusSettingsOnSite::modbusBoolParameterAsUInt16()
{
    const NumberParameter flag = deviceWith({u"bool"_s});
    if (flag.deviceUid.isEmpty())
        QSKIP("the site has no device with a bool parameter");
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"30"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusBinding"_s), u"Устройство"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusTarget"_s), flag.deviceName));
    QVERIFY(pickInMenu(findIn(form, u"modbusParameter"_s), flag.description));
    // A flag has no number type or multiplier to choose.
    QTRY_VERIFY(!findIn(form, u"modbusCast"_s)->isVisible());
    QVERIFY(!findIn(form, u"modbusMultiplier"_s)->isVisible());
    QVERIFY(accept(dialog));
    QTRY_VERIFY(modbusRow(u"300030"_s));
    QQuickItem *row = modbusRow(u"300030"_s);
    QCOMPARE(row->property("subText").toString(), flag.description + u": uint16"_s);
    QVERIFY(!findIn(row, u"modbusLastRegister"_s)->isVisible());
    // Removed at once, without a question.
    const int rows = modbusRowCount();
    clickInPage(modbusRowName(u"300030"_s), u"modbusRemove"_s);
    QTRY_COMPARE(modbusRowCount(), rows - 1);
}

// A meter's array of values (voltages, currents, powers, cosines) is mapped one element at
// a time: the parameter is offered, its element index asked for, and the server stores both.
void tst_FieldbusSettingsOnSite::modbusMeterArrayElement()
{
    m_array = deviceWithArray();
    QVERIFY2(!m_array.deviceUid.isEmpty(), "the site has no meter with arrays of values");
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"40"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusBinding"_s), u"Устройство"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusTarget"_s), m_array.deviceName));
    QVERIFY(pickInMenu(findIn(form, u"modbusParameter"_s), m_array.description));
    QQuickItem *index = findIn(form, u"modbusArrayIndex"_s);
    QTRY_VERIFY_WITH_TIMEOUT(index->isVisible(), GuiSite::WaitMs);
    // Numbers, not flags: the cast and multiplier are the user's to choose.
    QVERIFY(findIn(form, u"modbusCast"_s)->isVisible());
    QVERIFY(findIn(form, u"modbusMultiplier"_s)->isVisible());
    QVERIFY(typeInto(index, u"2"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusCast"_s), u"float32"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"modbus-array-entry-dialog"_s).isEmpty());
    QVERIFY(accept(dialog));

    QTRY_VERIFY_WITH_TIMEOUT(modbusRow(u"300040"_s), GuiSite::WaitMs);
    QQuickItem *row = modbusRow(u"300040"_s);
    QCOMPARE(row->property("subText").toString(), m_array.description + u" [2]: float32"_s);
    QCOMPARE(findIn(row, u"modbusLastRegister"_s)->property("text").toString(), u"300041"_s);

    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    QVariantMap stored;
    for (const QVariant &entry : mapping(u"modbus_mapping"_s).value(u"device_properties"_s).toList()) {
        if (entry.toMap().value(u"address"_s).toInt() == 40)
            stored = entry.toMap();
    }
    QCOMPARE(stored.value(u"device"_s).toString(), m_array.deviceUid);
    QCOMPARE(stored.value(u"property"_s).toString(), m_array.identificator);
    QCOMPARE(stored.value(u"array_index"_s).toInt(), 2);
    QCOMPARE(stored.value(u"cast"_s).toString(), u"float32"_s);
}

void tst_FieldbusSettingsOnSite::modbusOverlapRefusedBeforeSending()
{
    TARVIK_STEP(addFirstEntries());
    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    // A second property at 12 lies inside 10..13.
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(u"modbusAdd"_s, dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"12"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusBinding"_s), u"Устройство"_s));
    QVERIFY(pickInMenu(findIn(form, u"modbusTarget"_s), m_parameter.deviceName));
    QVERIFY(pickInMenu(findIn(form, u"modbusParameter"_s), m_parameter.description));
    QVERIFY(accept(dialog));
    QTRY_VERIFY(modbusRow(u"300012"_s));
    QVERIFY(m_site->waitForFrame());
    for (const QString &registerText : {u"300010"_s, u"300012"_s}) {
        QQuickItem *label = findIn(modbusRow(registerText), u"modbusFirstRegister"_s);
        QTRY_COMPARE(label->property("color").value<QColor>(), red);
    }
    QCOMPARE(findIn(modbusRow(u"300010"_s), u"modbusLastRegister"_s)
                     ->property("color")
                     .value<QColor>(),
             red);
    // The holding register 400012 is another table: no clash.
    QVERIFY(findIn(modbusRow(u"400012"_s), u"modbusFirstRegister"_s)
                    ->property("color")
                    .value<QColor>()
            != red);
    QVERIFY(!m_site->screenshot(u"modbus-settings-overlap"_s).isEmpty());

    const int saved = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), false);
    TARVIK_STEP(expectErrorPopup(u"Настройки Modbus содержат ошибки, невозможно сохранить"_s));
    // Only a bounded wait shows that nothing is sent late.
    QTest::qWait(500);
    QCOMPARE(mapping(u"modbus_mapping"_s), stored);
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), saved);

    // Removing one of the two clears both marks, at once and without a question.
    const int rows = modbusRowCount();
    clickInPage(modbusRowName(u"300012"_s), u"modbusRemove"_s);
    QTRY_COMPARE(modbusRowCount(), rows - 1);
    QVERIFY(!modbusRow(u"300012"_s));
    QTRY_VERIFY(findIn(modbusRow(u"300010"_s), u"modbusFirstRegister"_s)
                        ->property("color")
                        .value<QColor>()
                != red);
}

void tst_FieldbusSettingsOnSite::modbusAddressField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("a part missing") << u"192.168.1."_s << false;
    QTest::addRow("three parts") << u"10.0.0"_s << false;
    QTest::addRow("a part over 255") << u"999.1.1.1"_s << false;
    QTest::addRow("loopback") << u"127.0.0.1"_s << true;
    QTest::addRow("top of every part") << u"255.255.255.255"_s << true;
    QTest::addRow("any interface") << u"0.0.0.0"_s << true;
}

void tst_FieldbusSettingsOnSite::modbusAddressField()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    const QString stored = mapping(u"modbus_mapping"_s).value(u"bind_address"_s).toString();
    QQuickItem *field = modbusPage()->property("addressField").value<QQuickItem *>();
    QVERIFY(typeInto(field, typed, false));
    QCOMPARE(field->property("text").toString(), typed);
    QCOMPARE(field->property("hasError").toBool(), !accepted);
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), accepted);
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(mapping(u"modbus_mapping"_s).value(u"bind_address"_s).toString(),
                                  typed, GuiSite::WaitMs);
    } else {
        TARVIK_STEP(expectErrorPopup(u"Настройки Modbus содержат ошибки, невозможно сохранить"_s));
        // Only a bounded wait shows that nothing is sent late.
        QTest::qWait(300);
        QCOMPARE(mapping(u"modbus_mapping"_s).value(u"bind_address"_s).toString(), stored);
        // The field still shows what was typed, and says it is no address.
        QCOMPARE(field->property("text").toString(), typed);
        QVERIFY(field->property("hasError").toBool());
    }
}

// The page reads the map again now and then: a reading that brings the map as shown leaves
// the rows as they are, the keyboard on the row's button where the user took it.
void tst_FieldbusSettingsOnSite::modbusReadingKeepsTheFocusedRow()
{
    TARVIK_STEP(saveFirstEntries());
    const QPointer<QQuickItem> row = modbusRow(u"300010"_s);
    QVERIFY(row);
    const QPointer<QQuickItem> remove = findIn(row, u"modbusRemove"_s);
    QVERIFY(remove);
    QVERIFY(tabTo(*m_site, remove));
    QVERIFY(remove->hasActiveFocus());
    auto *model = m_site->evaluate(u"ModbusMappingListModel"_s, row).value<QObject *>();
    QVERIFY(model);
    // Each reading tells the settings anew; two of them, so that one came after the focus.
    QSignalSpy readings(model, SIGNAL(enabledChanged()));
    QTRY_VERIFY_WITH_TIMEOUT(readings.size() >= 2, GuiSite::WaitMs);
    QVERIFY(m_site->waitForFrame());
    QVERIFY2(row, "the row was made anew");
    QVERIFY2(remove, "the row's button was made anew");
    QVERIFY(remove->hasActiveFocus());
    QCOMPARE(modbusRow(u"300010"_s), row.data());
    QVERIFY(!m_site->screenshot(u"modbus-settings-reading-keeps-the-focus"_s).isEmpty());
    // The keyboard goes on from there.
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QVERIFY(!remove->hasActiveFocus());
}

// Edits survive the reading the page makes when it is shown again. What another station
// changed elsewhere in the map is taken in beside them; where it changed what is edited here
// the page says so, and its button takes the server's map.
void tst_FieldbusSettingsOnSite::modbusEditsKeptWhenShownAgain()
{
    TARVIK_STEP(saveFirstEntries());
    QVERIFY(modbusRow(u"300010"_s));
    QVERIFY(!noteShown(u"modbus"_s));
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(modbusRowName(u"300010"_s), dialog));
    QQuickItem *form = content(dialog);
    // The dialog opens on the entry as stored.
    QCOMPARE(findIn(form, u"modbusStartRegister"_s)->property("value").toInt(), 10);
    QCOMPARE(findIn(form, u"modbusBinding"_s)->property("selectedText").toString(),
             u"Устройство"_s);
    QCOMPARE(findIn(form, u"modbusTarget"_s)->property("selectedText").toString(),
             m_parameter.deviceName);
    QCOMPARE(findIn(form, u"modbusParameter"_s)->property("selectedText").toString(),
             m_parameter.description);
    QCOMPARE(findIn(form, u"modbusCast"_s)->property("selectedText").toString(), u"float64"_s);
    QVERIFY(pickInMenu(findIn(form, u"modbusCast"_s), u"int32"_s));
    QVERIFY(typeInto(findIn(form, u"modbusStartRegister"_s), u"20"_s));
    QVERIFY(accept(dialog));
    QTRY_VERIFY_WITH_TIMEOUT(modbusRow(u"300020"_s), GuiSite::WaitMs);
    QCOMPARE(findIn(modbusRow(u"300020"_s), u"modbusLastRegister"_s)->property("text").toString(),
             u"300021"_s);
    QVERIFY(!modbusRow(u"300010"_s));

    // Another client changes the server's device id meanwhile, which is not edited here.
    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    const int deviceId = stored.value(u"device_id"_s).toInt() == 7 ? 8 : 7;
    QVariantMap changed = stored;
    changed.insert(u"device_id"_s, deviceId);
    QVERIFY(postRecord(u"modbus_mapping"_s, changed));

    // Another tab and back: the page reads the server's map again, takes the device id in and
    // keeps the edit.
    auto *deviceIdField = modbusPage()->property("deviceIdField").value<QQuickItem *>();
    TARVIK_STEP(showPage(u"bacnet"_s));
    TARVIK_STEP(showPage(u"modbus"_s));
    QTRY_COMPARE_WITH_TIMEOUT(deviceIdField->property("value").toInt(), deviceId, GuiSite::WaitMs);
    QVERIFY(modbusRow(u"300020"_s));
    QVERIFY(!modbusRow(u"300010"_s));
    QVERIFY(!noteShown(u"modbus"_s));

    // Now it changes the entry edited here: its multiplier.
    changed = withMultiplier(mapping(u"modbus_mapping"_s), 10, 3.0);
    QVERIFY(postRecord(u"modbus_mapping"_s, changed));
    TARVIK_STEP(showPage(u"bacnet"_s));
    TARVIK_STEP(showPage(u"modbus"_s));
    QTRY_VERIFY_WITH_TIMEOUT(noteShown(u"modbus"_s) || !modbusRow(u"300020"_s),
                             GuiSite::WaitMs);
    QVERIFY(modbusRow(u"300020"_s));
    QVERIFY(!modbusRow(u"300010"_s));
    QVERIFY(noteShown(u"modbus"_s));
    QCOMPARE(m_site->text(u"modbusServerChangedText"_s),
             u"Карта Modbus изменена на другой станции в том, что вы правите (Карта регистров). "
             "Ваши изменения остались; сохранение запишет их вместо изменений другой станции."_s);
    revealInPage(m_site->item(u"modbusServerChanged"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"modbus-settings-server-changed"_s).isEmpty());
    // Nothing reached the server.
    QStringList registers;
    for (const QVariant &entry : mapping(u"modbus_mapping"_s).value(u"device_properties"_s).toList())
        registers << entry.toMap().value(u"address"_s).toString();
    QVERIFY2(registers.contains(u"10"_s) && !registers.contains(u"20"_s), qPrintable(registers.join(u' ')));

    // The button takes the server's map: the edit goes, the server's entry shows.
    clickInPage(u"modbusTakeServer"_s);
    QTRY_VERIFY_WITH_TIMEOUT(modbusRow(u"300010"_s), GuiSite::WaitMs);
    QVERIFY(!modbusRow(u"300020"_s));
    QTRY_VERIFY_WITH_TIMEOUT(!noteShown(u"modbus"_s), GuiSite::WaitMs);
    QCOMPARE(deviceIdField->property("value").toInt(), deviceId);
    QVERIFY(postRecord(u"modbus_mapping"_s, stored));
    // Without edits a reading shows the server's map as it is.
    QVERIFY(reconnectClient());
    QTRY_COMPARE_WITH_TIMEOUT(deviceIdField->property("value").toInt(),
                              stored.value(u"device_id"_s).toInt(), GuiSite::WaitMs);
    QVERIFY(!noteShown(u"modbus"_s));
}

// The entry dialog changes the entry it opened on, even when a reading that came while it
// was open moved that entry to another row.
void tst_FieldbusSettingsOnSite::modbusDialogEditsItsOwnEntry()
{
    TARVIK_STEP(saveFirstEntries());
    QVERIFY(modbusRow(u"300010"_s));
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(modbusRowName(u"300010"_s), dialog));
    QQuickItem *form = content(dialog);
    QCOMPARE(findIn(form, u"modbusStartRegister"_s)->property("value").toInt(), 10);

    // Another client puts a zone in front of the map; the connection drops and comes back,
    // and the page reads the server again while the dialog is open.
    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    QVariantMap changed = stored;
    QVariantList zones = stored.value(u"zones"_s).toList();
    zones.prepend(QVariantMap{{u"zone"_s, m_zoneUid}, {u"address"_s, 50}});
    changed.insert(u"zones"_s, zones);
    QVERIFY(postRecord(u"modbus_mapping"_s, changed));
    changed = mapping(u"modbus_mapping"_s);
    QVERIFY(reconnectClient());
    QTRY_VERIFY_WITH_TIMEOUT(modbusRow(u"400050"_s), GuiSite::WaitMs);
    QVERIFY(dialog->property("opened").toBool());

    QVERIFY(typeInto(findIn(form, u"modbusMultiplier"_s), u"2"_s));
    QVERIFY(accept(dialog));
    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);

    // The server holds the map as read, that entry's multiplier alone changed.
    const QVariantMap expected = withMultiplier(changed, 10, 2.0);
    const QVariantMap saved = mapping(u"modbus_mapping"_s);
    QCOMPARE(saved.value(u"zones"_s), expected.value(u"zones"_s));
    QCOMPARE(saved.value(u"buttons"_s), expected.value(u"buttons"_s));
    QCOMPARE(saved.value(u"device_properties"_s), expected.value(u"device_properties"_s));
}

void tst_FieldbusSettingsOnSite::modbusExport()
{
    TARVIK_STEP(saveFirstEntries());
    // The meter's array element among them, saved as its own case saves it.
    bool arraySaved = false;
    for (const QVariant &entry : mapping(u"modbus_mapping"_s).value(u"device_properties"_s).toList())
        arraySaved = arraySaved || entry.toMap().value(u"address"_s).toInt() == 40;
    if (!arraySaved || m_array.deviceUid.isEmpty())
        TARVIK_STEP(modbusMeterArrayElement());
    // The button's coil, which the export lists first, as its own case adds it.
    if (!modbusRow(u"000007"_s) || m_buttonName.isEmpty())
        TARVIK_STEP(modbusButtonEntry());
    QTRY_VERIFY(modbusRow(u"300010"_s) && modbusRow(u"400012"_s));
    const qsizetype before = snacks().size();
    clickInPage(u"modbusExport"_s);
    QTRY_COMPARE(snacks().size(), before + 1);
    const QString text = snacks().constLast();
    static const QRegularExpression saved(u"^Карта Modbus сохранена в '(.+)'$"_s);
    const QRegularExpressionMatch match = saved.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    const QString path = match.captured(1);
    QCOMPARE(QFileInfo(path).absolutePath(),
             QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QVERIFY(QFileInfo(path).fileName().startsWith(u"Карта Modbus_"_s));
    QCOMPARE(snackButtons().constLast(), u"Открыть"_s);

    // One row per entry in the order shown, registers as the tables number them.
    const int rows = modbusRowCount();
    const QJsonObject cells = XlsxReadBack::read(path).value(u"cells"_s).toObject();
    QCOMPARE(cells.value(u"A1"_s).toObject().value(u"value"_s).toString(), u"Начальный регистр"_s);
    QCOMPARE(cells.value(u"D1"_s).toObject().value(u"value"_s).toString(), u"Привязка"_s);
    QVERIFY(cells.contains(u"A%1"_s.arg(rows + 1)));
    QVERIFY(!cells.contains(u"A%1"_s.arg(rows + 2)));
    int propertyLine = -1;
    int zoneLine = -1;
    for (int line = 2; line <= rows + 1; ++line) {
        const int start = cells.value(u"A%1"_s.arg(line)).toObject().value(u"value"_s).toInt();
        if (start == 300010)
            propertyLine = line;
        if (start == 400012
            && cells.value(u"D%1"_s.arg(line)).toObject().value(u"value"_s).toString()
                       == u"Зона: "_s + m_zoneName)
            zoneLine = line;
    }
    QVERIFY(propertyLine > 0 && zoneLine > propertyLine);
    const auto cell = [&](const char *column, int line) {
        return cells.value(QString::fromLatin1(column) + QString::number(line))
                .toObject()
                .value(u"value"_s);
    };
    QCOMPARE(cell("B", propertyLine).toInt(), 300013);
    QCOMPARE(cell("C", propertyLine).toString(), u"float64"_s);
    QCOMPARE(cell("D", propertyLine).toString(),
             m_parameter.deviceName + u"; "_s + m_parameter.description);
    if (!m_array.deviceUid.isEmpty()) {
        int arrayLine = -1;
        for (int line = 2; line <= rows + 1; ++line) {
            if (cell("A", line).toInt() == 300040)
                arrayLine = line;
        }
        QVERIFY(arrayLine > 0);
        QCOMPARE(cell("D", arrayLine).toString(),
                 m_array.deviceName + u"; "_s + m_array.description + u" [2]"_s);
    }
    QCOMPARE(cell("B", zoneLine).toInt(), 400012);
    QCOMPARE(cell("C", zoneLine).toString(), u"uint16"_s);
    if (!m_buttonName.isEmpty()) {
        // Coils keep their numbers; the cell format shows them as 000007.
        QCOMPARE(cell("A", 2).toInt(), 7);
        QCOMPARE(cell("B", 2).toInt(), 7);
        QCOMPARE(cell("C", 2).toString(), u"1 bit"_s);
        QCOMPARE(cell("D", 2).toString(), u"Кнопка: "_s + m_buttonName);
        QCOMPARE(cells.value(u"A2"_s).toObject().value(u"format"_s).toString(), u"000000"_s);
    }

    // "Открыть" hands the file to the desktop.
    QMetaObject::invokeMethod(snackbar(), "runLastButton");
    QTRY_COMPARE(m_site->openedFiles().value(0), QUrl::fromLocalFile(path).toString());

    // Without a download folder nothing is written, and the page says so.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    QVERIFY(QDir(downloads).removeRecursively());
    clickInPage(u"modbusExport"_s);
    QTRY_COMPARE(snacks().constLast(), u"Не удалось сохранить карту Modbus"_s);
    QCOMPARE(snackButtons().constLast(), QString());
    QVERIFY(QDir().mkpath(downloads));
}

void tst_FieldbusSettingsOnSite::modbusPortAndUnitIdOutOfRange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("typed");

    QTest::addRow("port over 65535") << u"portField"_s << u"port"_s << u"99999"_s;
    QTest::addRow("port one past the top") << u"portField"_s << u"port"_s << u"65536"_s;
    QTest::addRow("port 0") << u"portField"_s << u"port"_s << u"0"_s;
    QTest::addRow("unit id one past the top") << u"deviceIdField"_s << u"device_id"_s << u"256"_s;
    QTest::addRow("no unit id") << u"deviceIdField"_s << u"device_id"_s << u""_s;
}

// A port or unit id that is none stays in its field as typed, marked, also once the field has
// lost the focus to the save button; saving refuses it and sends nothing, where the field once
// put the nearest bound in its place and saved that, and the page keeps the stored number for
// the server. The host's refresh brings the server's.
void tst_FieldbusSettingsOnSite::modbusPortAndUnitIdOutOfRange()
{
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, typed);

    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    QQuickItem *input = modbusPage()->property(field.toLatin1()).value<QQuickItem *>();
    QVERIFY(input);
    QVERIFY(typeInto(input, typed, false));
    QVERIFY2(input->property("hasError").toBool(), qPrintable(input->property("text").toString() + u" value "_s + input->property("value").toString()));
    if (typed == u"65536"_s) {
        // The page reads the map again now and then: not over a number being typed. Only a
        // bounded wait shows it.
        QObject *reread = m_site->object(u"modbusRereadTimer"_s);
        QVERIFY(reread);
        QTest::qWait(2 * reread->property("interval").toInt() + 500);
        QCOMPARE(input->property("text").toString(), typed);
    }
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), false);
    TARVIK_STEP(expectErrorPopup(u"Настройки Modbus содержат ошибки, невозможно сохранить"_s));
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY(input->property("hasError").toBool());
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"modbus-settings-unfit-"_s + attribute).isEmpty());
    for (const QString &kept : {u"bind_address"_s, u"port"_s, u"device_id"_s, u"enabled"_s})
        QCOMPARE(mapping(u"modbus_mapping"_s).value(kept), stored.value(kept));
    // What the page holds for the server, and would show when made anew from it, is the
    // stored number, not the last one of the range typed on the way (9999 for 99999).
    QCOMPARE(m_site->evaluate(u"ModbusMappingListModel.%1"_s.arg(
                                      attribute == u"device_id"_s ? u"deviceId"_s : attribute),
                              input)
                     .toString(),
             stored.value(attribute).toString());

    m_site->click(m_site->item(u"refreshButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(),
                              stored.value(attribute).toString(), GuiSite::WaitMs);
    QVERIFY(!input->property("hasError").toBool());
}

void tst_FieldbusSettingsOnSite::bacnetAddressThatIsNoneMarked_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("usable");
    QTest::addRow("broadcast") << u"bacnetBroadcastIPv4"_s << u"broadcast_ipv4"_s
                               << u"Широковещательный IPv4"_s
                               << u"IPv4-адрес, например 192.168.1.255"_s << u"127.255.255.255"_s;
    QTest::addRow("nat") << u"bacnetNatIPv4"_s << u"nat_global_ipv4"_s << u"Внешний IPv4"_s
                         << u"IPv4-адрес или имя хоста, например 203.0.113.5"_s
                         << u"localhost"_s;
}

// A broadcast or NAT address the device cannot use ("192.168.1.2555") is marked in its field
// as a number out of range is, and Save refuses it, naming the field: the server keeps its
// address, where it once answered "saved" and listened deaf to broadcasts. A usable one is
// not marked.
void tst_FieldbusSettingsOnSite::bacnetAddressThatIsNoneMarked()
{
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, label);
    QFETCH(QString, errorText);
    QFETCH(QString, usable);

    QVariantMap stored;
    QQuickItem *input = nullptr;
    TARVIK_STEP(showBacnetSetting(field, attribute, &stored, &input));

    QVERIFY(typeInto(input, u"192.168.1.2555"_s, false));
    QVERIFY(input->property("hasError").toBool());
    QCOMPARE(input->property("errorText").toString(), errorText);
    revealInPage(input);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"bacnet-settings-%1-no-address"_s.arg(QTest::currentDataTag()))
                     .isEmpty());

    const int saves = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QVERIFY(!m_window->property("lastSaveResult").toBool());
    TARVIK_STEP(expectErrorPopup(u"Настройки BACnet не сохранены: устройство BACnet не может "
                                 "использовать адрес в поле «%1»"_s.arg(label)));
    QCOMPARE(input->property("text").toString(), u"192.168.1.2555"_s);
    QVERIFY(input->property("hasError").toBool());
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), saves);
    QCOMPARE(mapping(u"bacnet_mapping"_s), stored);

    QVERIFY(typeInto(input, usable, false));
    QVERIFY(!input->property("hasError").toBool());

    // The site as it was for whatever runs after this.
    TARVIK_STEP(restoreBacnetSetting(stored, input, attribute));
    QVERIFY(!input->property("hasError").toBool());
}

void tst_FieldbusSettingsOnSite::readingLeavesTheTypedTextAlone_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("property");
    // What the server holds first, what is typed before the reading lands ("" empties the
    // field), what another station stores meanwhile (nothing: the reading brings the same
    // map), and what is typed after it.
    QTest::addColumn<QVariant>("held");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QVariant>("elsewhere");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QVariant>("saved");

    QTest::addRow("Modbus unit id emptied, the same map read")
            << u"modbus"_s << u"modbusDeviceId"_s << u"device_id"_s << u"deviceId"_s
            << QVariant(7) << u""_s
            << QVariant() << u"8"_s << QVariant(8);
    QTest::addRow("Modbus unit id emptied, another station's unit id read")
            << u"modbus"_s << u"modbusDeviceId"_s << u"device_id"_s << u"deviceId"_s
            << QVariant(7) << u""_s
            << QVariant(9) << u"8"_s << QVariant(8);
    QTest::addRow("BACnet device id emptied, another station's device id read")
            << u"bacnet"_s << u"bacnetDeviceId"_s << u"device_id"_s << u"deviceId"_s
            << QVariant(7) << u""_s
            << QVariant(9) << u"8"_s << QVariant(8);
    QTest::addRow("BACnet retries emptied, the same settings read")
            << u"bacnet"_s << u"bacnetApduRetries"_s << u"apdu_retries"_s << u"apduRetries"_s
            << QVariant(3) << u""_s
            << QVariant() << u"4"_s << QVariant(4);
    QTest::addRow("BACnet location typed anew, another station's location read")
            << u"bacnet"_s << u"bacnetLocation"_s << u"location"_s << u"location"_s
            << QVariant(u"Hall"_s)
            << u"Hall"_s << QVariant(u"Roof"_s) << u" 2"_s << QVariant(u"Hall 2"_s);
}

// A reading that lands while the user types in a field leaves the typed text alone: the
// reading the page makes on reconnection, with the field emptied on the way to another number
// (or its text typed anew), brings the server's map, the same or another station's; the
// digits typed next make the number typed, which the save stores. The reading once put the
// server's "7" back into the emptied unit id field, and the "8" typed next made it "78".
void tst_FieldbusSettingsOnSite::readingLeavesTheTypedTextAlone()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, property);
    QFETCH(QVariant, held);
    QFETCH(QString, before);
    QFETCH(QVariant, elsewhere);
    QFETCH(QString, after);
    QFETCH(QVariant, saved);
    const QString screenshot = page == u"modbus"_s && elsewhere.isValid()
                                       ? u"modbus-settings-emptied-unit-id-over-a-reading"_s
                                       : QString();
    TARVIK_STEP(keepsTheTypingOverAReading(
            {page, field, attribute, property, held, before, elsewhere, after, saved, screenshot}));
}

void tst_FieldbusSettingsOnSite::readingLeavesEveryTypedFieldAlone_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("field");
    int fields = 0;
    for (const QString &page : {u"modbus"_s, u"bacnet"_s}) {
        int unnamed = 0;
        for (QQuickItem *input : typedFields(page)) {
            ++fields;
            const QString name = input->objectName();
            if (name.isEmpty())
                QTest::addRow("%s field %d with no name", qPrintable(page), ++unnamed) << page << name;
            else
                QTest::addRow("%s", qPrintable(name)) << page << name;
        }
    }
    QVERIFY2(fields > 0, "the pages show no field to type into");
}

// The same for every field of both pages that takes typing, as the pages hold them, each with
// the attribute of the server's map that it shows: a number field is emptied and another
// number typed, a text field's text is typed anew and lengthened. The reading once put the
// server's APDU time-out over the emptied field, and the server's address over the one typed.
void tst_FieldbusSettingsOnSite::readingLeavesEveryTypedFieldAlone()
{
    QFETCH(QString, page);
    QFETCH(QString, field);
    QVERIFY2(!field.isEmpty(), "a field of the page has no object name to find it by");
    TARVIK_STEP(showPage(page));
    QQuickItem *input = m_site->item(field);
    QVERIFY(input);
    QVERIFY2(input->isEnabled(), qPrintable(field + u" takes no typing"_s));
    if (!m_shownAttribute.contains(field))
        TARVIK_STEP(learnShownAttributes(page));
    const QString attribute = m_shownAttribute.value(field);
    QVERIFY2(!attribute.isEmpty(),
             qPrintable(field + u" shows none of the attributes of the server's map"_s));
    const QVariantMap stored = mapping(page + u"_mapping"_s);
    TypingOverAReading row;
    row.page = page;
    row.field = field;
    row.attribute = attribute;
    if (attribute == u"port"_s) {
        // A port, which the server listens on: the other station's and the saved one are
        // free ones, so that what other programs hold beside this one never decides how the
        // save ends. The page says so when the server cannot listen there.
        const quint16 free = freePortsFor(page);
        QVERIFY2(free != 0, "no two free ports");
        row.held = stored.value(attribute).toDouble();
        row.elsewhere = double(free);
        row.after = QString::number(free + 1);
        row.saved = double(free + 1);
    } else if (input->property("keepsTypedText").isValid()) {
        // A number: emptied, then another one typed, each within the field's own range.
        const double number = stored.value(attribute).toDouble();
        const double step
                = number + 2 <= input->property("maximumValue").toDouble() ? 1 : -1;
        row.held = number;
        row.elsewhere = number + step;
        row.after = QString::number(number + 2 * step);
        row.saved = number + 2 * step;
    } else {
        // A text: typed anew as it stands, then lengthened. An address reads as text too.
        row.held = u"127.0.0.1"_s;
        row.before = row.held.toString();
        row.elsewhere = u"127.0.0.2"_s;
        row.after = u"1"_s;
        row.saved = u"127.0.0.11"_s;
    }
    row.screenshot = u"typing-over-a-reading-"_s + field;
    TARVIK_STEP(keepsTheTypingOverAReading(row));
}

// A port that another program holds: the server takes the map but cannot listen there, and
// the page says so instead of "Сохранено", beside the settings; once the port is free, saving
// again serves the map and the note goes.
void tst_FieldbusSettingsOnSite::modbusServerThatCannotListenShown()
{
    const QVariantMap stored = mapping(u"modbus_mapping"_s);
    QTcpServer occupant;
    QVERIFY(occupant.listen(QHostAddress::LocalHost));
    const QString port = QString::number(occupant.serverPort());
    QQuickItem *enabled = m_site->item(u"modbusEnabled"_s);
    QVERIFY(enabled);
    if (!enabled->property("checked").toBool()) {
        clickInPage(u"modbusEnabled"_s);
        QTRY_VERIFY_WITH_TIMEOUT(enabled->property("checked").toBool(), GuiSite::WaitMs);
    }
    QVERIFY(typeInto(modbusPage()->property("addressField").value<QQuickItem *>(),
                     u"127.0.0.1"_s, false));
    QVERIFY(typeInto(modbusPage()->property("portField").value<QQuickItem *>(), port, false));
    const int saved = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
    // Why, in the operator's language too: never the system's own words.
    const QString notListening = u"Сервер Modbus TCP не принимает подключения на 127.0.0.1:%1: "
                                 "порт уже занят другой программой"_s.arg(port);
    TARVIK_STEP(expectErrorPopup(u"Настройки Modbus сохранены, но не действуют. "_s
                                 + notListening));
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), saved);
    QQuickItem *note = m_site->item(u"modbusNotListening"_s);
    QVERIFY(note && note->isVisible());
    QCOMPARE(m_site->text(u"modbusNotListeningText"_s), notListening);
    // At the server: the map is stored, enabled, and nothing listens for it.
    QVariantMap server = mapping(u"modbus_mapping"_s);
    QVERIFY(server.value(u"enabled"_s).toBool());
    QCOMPARE(server.value(u"port"_s).toString(), port);
    QCOMPARE(server.value(u"listening"_s), QVariant(false));
    revealInPage(note);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"modbus-settings-not-listening"_s).isEmpty());

    occupant.close();
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saved + 1, GuiSite::WaitMs);
    QVERIFY(!m_site->item(u"modbusNotListening"_s)
            || !m_site->item(u"modbusNotListening"_s)->isVisible());
    server = mapping(u"modbus_mapping"_s);
    QCOMPARE(server.value(u"listening"_s), QVariant(true));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, quint16(port.toUInt()));
    QVERIFY(client.waitForConnected(GuiSite::WaitMs));

    // The site as it was for the cases after this one.
    QVERIFY(postRecord(u"modbus_mapping"_s, stored));
    m_site->click(m_site->item(u"refreshButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(
            modbusPage()->property("portField").value<QQuickItem *>()->property("text").toString(),
            stored.value(u"port"_s).toString(), GuiSite::WaitMs);
}

// A port that another program holds: the server stores the mapping but its BACnet device
// cannot start there, and the page says so instead of "Сохранено", beside the settings; once
// the port is free, saving again serves the mapping and the note goes.
void tst_FieldbusSettingsOnSite::bacnetDeviceThatCannotStartShown()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    QVERIFY(stored.value(u"available_interfaces"_s).toStringList().contains(u"127.0.0.1"_s));
    // Bound without sharing, as a program that keeps the port to itself.
    QUdpSocket occupant;
    QVERIFY(occupant.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const QString port = QString::number(occupant.localPort());
    QQuickItem *enabled = m_site->item(u"bacnetEnabled"_s);
    QVERIFY(enabled);
    if (!enabled->property("checked").toBool()) {
        clickInPage(u"bacnetEnabled"_s);
        QTRY_VERIFY_WITH_TIMEOUT(enabled->property("checked").toBool(), GuiSite::WaitMs);
    }
    QQuickItem *menu = bacnetPage()->property("interfaceField").value<QQuickItem *>();
    if (menu->property("selectedText").toString() != u"127.0.0.1"_s)
        QVERIFY(pickInMenu(menu, u"127.0.0.1"_s, false));
    QVERIFY(typeInto(m_site->item(u"bacnetPort"_s), port, false));
    const int saved = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
    // Why, in the operator's language: never the system's own words.
    const QString notServing = u"Сервер BACnet не может работать на 127.0.0.1:%1: порт уже занят "
                               "другой программой"_s.arg(port);
    TARVIK_STEP(expectErrorPopup(u"Настройки BACnet сохранены, но не действуют. "_s + notServing));
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), saved);
    QQuickItem *note = m_site->item(u"bacnetNotServing"_s);
    QVERIFY(note && note->isVisible());
    QCOMPARE(m_site->text(u"bacnetNotServingText"_s), notServing);
    // At the server: the mapping is stored, enabled, and not served.
    QVariantMap server = mapping(u"bacnet_mapping"_s);
    QVERIFY(server.value(u"enabled"_s).toBool());
    QCOMPARE(server.value(u"interface_name"_s).toString(), u"127.0.0.1"_s);
    QCOMPARE(server.value(u"port"_s).toString(), port);
    QCOMPARE(server.value(u"listening"_s), QVariant(false));
    revealInPage(note);
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"bacnet-settings-not-serving"_s).isEmpty());

    occupant.close();
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saved + 1, GuiSite::WaitMs);
    QVERIFY(!m_site->item(u"bacnetNotServing"_s)
            || !m_site->item(u"bacnetNotServing"_s)->isVisible());
    server = mapping(u"bacnet_mapping"_s);
    QCOMPARE(server.value(u"listening"_s), QVariant(true));

    // The site as it was for the cases after this one.
    QVERIFY(postRecord(u"bacnet_mapping"_s, stored));
    m_site->click(m_site->item(u"refreshButton"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->item(u"bacnetPort"_s)->property("text").toString(),
                              stored.value(u"port"_s).toString(), GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!enabled->property("checked").toBool()
                                     == !stored.value(u"enabled"_s).toBool(),
                             GuiSite::WaitMs);
}

void tst_FieldbusSettingsOnSite::modbusRegisterNumberThatIsNoneKeptAndOkWaits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fit");
    QTest::addRow("register at the top") << u"modbusStartRegister"_s << u"65535"_s << true;
    QTest::addRow("register one past the top") << u"modbusStartRegister"_s << u"65536"_s << false;
    QTest::addRow("register far past the top") << u"modbusStartRegister"_s << u"70000"_s << false;
    QTest::addRow("register 0") << u"modbusStartRegister"_s << u"0"_s << true;
    QTest::addRow("register below 0") << u"modbusStartRegister"_s << u"-3"_s << false;
    QTest::addRow("no register") << u"modbusStartRegister"_s << u""_s << false;
    QTest::addRow("element 0") << u"modbusArrayIndex"_s << u"0"_s << true;
    QTest::addRow("element one below 0") << u"modbusArrayIndex"_s << u"-1"_s << false;
    QTest::addRow("element below 0") << u"modbusArrayIndex"_s << u"-3"_s << false;
    QTest::addRow("no element") << u"modbusArrayIndex"_s << u""_s << false;
}

// A register or an element index that is none, typed in the dialog of the meter's array entry:
// the field keeps the text, marked, also once the keyboard moved on, and OK waits for it; a
// save then leaves the server's entry as it was. The field once put the nearest bound in its
// place (65535 for "70000", 0 for "-3") without a mark, and OK stored that. A number of the
// range, the bounds themselves, takes no mark and lets OK go.
void tst_FieldbusSettingsOnSite::modbusRegisterNumberThatIsNoneKeptAndOkWaits()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(bool, fit);
    const auto stored = [this] {
        for (const QVariant &entry : mapping(u"modbus_mapping"_s).value(u"device_properties"_s).toList()) {
            if (entry.toMap().value(u"address"_s).toInt() == 40)
                return entry.toMap();
        }
        return QVariantMap();
    };
    if (stored().isEmpty())
        TARVIK_STEP(modbusMeterArrayElement());
    const QVariantMap before = stored();
    QCOMPARE(before.value(u"device"_s).toString(), m_array.deviceUid);
    QCOMPARE(before.value(u"array_index"_s).toInt(), 2);
    QObject *dialog = entryDialog();
    QVERIFY(openDialog(modbusRowName(u"300040"_s), dialog));
    QQuickItem *form = content(dialog);
    QQuickItem *input = findIn(form, field);
    QTRY_VERIFY_WITH_TIMEOUT(input->isVisible(), GuiSite::WaitMs);
    QVERIFY(typeInto(input, typed));
    QVERIFY(m_site->pressKey(Qt::Key_Tab));
    QVERIFY(m_site->waitForFrame());
    QCOMPARE(input->property("text").toString(), typed);
    auto *ok = dialog->property("positiveButton").value<QQuickItem *>();
    if (fit) {
        QVERIFY(!input->property("hasError").toBool());
        QVERIFY(ok->isEnabled());
    } else {
        QVERIFY(input->property("hasError").toBool());
        QVERIFY(!ok->isEnabled());
        QVERIFY(m_site->click(ok));
        QVERIFY(m_site->waitForFrame());
        QVERIFY(dialog->property("opened").toBool());
        QCOMPARE(input->property("text").toString(), typed);
        if (typed == u"70000"_s || typed == u"-3"_s) {
            QVERIFY(waitForStillPicture(*m_site));
            QVERIFY(!m_site->screenshot(u"modbus-entry-dialog-unfit-"_s + field).isEmpty());
        }
    }
    QVERIFY(m_site->click(dialog->property("negativeButton").value<QQuickItem *>()));
    QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs));
    // A save sends the entry as it was.
    const int saved = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saved + 1, GuiSite::WaitMs);
    QCOMPARE(stored(), before);
}

void tst_FieldbusSettingsOnSite::bacnetShowsTheServersMapping()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    const QVariantList entries = stored.value(u"entries"_s).toList();
    QVERIFY2(entries.size() >= 2, "the site's BACnet mapping has too few objects");
    QTRY_VERIFY(m_site->item(u"bacnetRow %1"_s.arg(entries.size() - 1)));
    QVERIFY(!m_site->item(u"bacnetRow %1"_s.arg(entries.size())));
    QCOMPARE(m_site->text(u"bacnetDeviceName"_s), stored.value(u"device_name"_s).toString());
    QCOMPARE(m_site->item(u"bacnetPort"_s)->property("value").toInt(),
             stored.value(u"port"_s).toInt());
    QCOMPARE(m_site->item(u"bacnetDeviceId"_s)->property("value").toInt(),
             stored.value(u"device_id"_s).toInt());
    QCOMPARE(m_site->item(u"bacnetEnabled"_s)->property("checked").toBool(),
             stored.value(u"enabled"_s).toBool());
    // Each row: the entry's name, its object type's name and short form.
    static const QHash<QString, std::pair<QString, QString>> names{
            {u""_s, {u"Отключен"_s, u"OFF"_s}},
            {u"analog_input"_s, {u"Аналоговый вход"_s, u"AI: "_s}},
            {u"analog_output"_s, {u"Аналоговый выход"_s, u"AO: "_s}},
            {u"analog_value"_s, {u"Аналоговое значение"_s, u"AV: "_s}},
            {u"integer_value"_s, {u"Целочисленное значение"_s, u"IV: "_s}},
            {u"enum_value"_s, {u"Значение со многими состояниями"_s, u"MV: "_s}},
            {u"enum_input"_s, {u"Вход со многими состояниями"_s, u"MI: "_s}},
            {u"binary_input"_s, {u"Двоичный вход"_s, u"BI: "_s}},
            {u"binary_output"_s, {u"Двоичный выход"_s, u"BO: "_s}},
            {u"binary_value"_s, {u"Двоичное значение"_s, u"BV: "_s}},
            {u"string_value"_s, {u"Строковое значение"_s, u"CSV: "_s}}};
    for (int row = 0; row < entries.size(); ++row) {
        const QVariantMap entry = entries[row].toMap();
        QQuickItem *item = m_site->item(u"bacnetRow %1"_s.arg(row));
        QCOMPARE(item->property("text").toString(), entry.value(u"name"_s).toString());
        const QString objectType = entry.value(u"object_type"_s).toString();
        QVERIFY2(names.contains(objectType), qPrintable(objectType));
        const auto &[typeName, shortName] = names.value(objectType);
        const QString instance
                = objectType.isEmpty() ? QString() : entry.value(u"instance_id"_s).toString();
        QCOMPARE(item->property("subText").toString(),
                 u"%1 [%2%3]"_s.arg(typeName, shortName, instance));
    }
    // The objects below the settings.
    QMetaObject::invokeMethod(m_window, "scrollToTop",
                              Q_ARG(QVariant, QVariant::fromValue(m_site->item(u"bacnetReset"_s))));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"bacnet-settings"_s).isEmpty());
}

void tst_FieldbusSettingsOnSite::bacnetObjectEditedAndSaved()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    if (firstObjectHeldEdited()) {
        // A case before left this edit at the server: the objects as the site had them, read
        // by the page.
        QVERIFY(postRecord(u"bacnet_mapping"_s, m_bacnetFound));
        clickInPage(u"refreshButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))
                                         && m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))
                                                        ->property("subText")
                                                        .toString()
                                                 != u"Аналоговое значение [AV: 4242]"_s,
                                 GuiSite::WaitMs);
    }
    // The row found anew: the rows before it may have changed since it was last taken.
    m_bacnetRow = -1;
    // A zone's power: offered "Отключен" and "Аналоговое значение", no multiplier.
    const QVariantList entries = bacnetEntries();
    for (int row = 0; row < entries.size() && m_bacnetRow < 0; ++row) {
        if (entries[row].toMap().value(u"type"_s).toString() == u"zone_power"_s)
            m_bacnetRow = row;
    }
    QVERIFY2(m_bacnetRow >= 0, "the site's BACnet mapping has no zone power object");
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow %1"_s.arg(m_bacnetRow), dialog));
    QCOMPARE(dialog->property("title").toString(), u"Настройка объекта"_s);
    QQuickItem *form = content(dialog);
    QCOMPARE(findIn(form, u"bacnetObjectName"_s)->property("text").toString(),
             entries[m_bacnetRow].toMap().value(u"name"_s).toString());
    QVERIFY(!findIn(form, u"bacnetObjectMultiplier"_s)->isVisible());
    QQuickItem *type = findIn(form, u"bacnetObjectType"_s);
    QCOMPARE(type->property("count").toInt(), 2);
    QVERIFY(pickInMenu(type, u"Аналоговое значение"_s));
    QVERIFY(typeInto(findIn(form, u"bacnetObjectInstance"_s), u"4242"_s));
    QVERIFY(typeInto(findIn(form, u"bacnetObjectDescription"_s), u"Hall power"_s));
    // The picture once the label has floated up.
    QVERIFY(waitForStillPicture(*m_site));
    QVERIFY(!m_site->screenshot(u"bacnet-object-dialog"_s).isEmpty());
    QVERIFY(accept(dialog));
    QTRY_COMPARE(m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString(),
                 u"Аналоговое значение [AV: 4242]"_s);
    QVERIFY(typeInto(m_site->item(u"bacnetDeviceName"_s), u"Site BACnet"_s, false));
    QVERIFY(bacnetEntries().value(m_bacnetRow).toMap().value(u"instance_id"_s).toInt() != 4242);

    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    const QVariantMap entry = stored.value(u"entries"_s).toList().value(m_bacnetRow).toMap();
    QCOMPARE(entry.value(u"object_type"_s).toString(), u"analog_value"_s);
    QCOMPARE(entry.value(u"instance_id"_s).toInt(), 4242);
    QCOMPARE(entry.value(u"description"_s).toString(), u"Hall power"_s);
    QCOMPARE(stored.value(u"device_name"_s).toString(), u"Site BACnet"_s);
    // The page shows what it read back.
    QTRY_COMPARE(m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString(),
                 u"Аналоговое значение [AV: 4242]"_s);
}

void tst_FieldbusSettingsOnSite::bacnetDeviceObjectMultiplier()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    const QVariantList entries = bacnetEntries();
    int row = -1;
    for (int index = 0; index < entries.size() && row < 0; ++index) {
        if (entries[index].toMap().value(u"type"_s).toString() == u"property_value"_s)
            row = index;
    }
    if (row < 0)
        QSKIP("the site's BACnet mapping has no device property object");
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow %1"_s.arg(row), dialog));
    QQuickItem *form = content(dialog);
    // Six types for a device value, the entry's own among them.
    QCOMPARE(findIn(form, u"bacnetObjectType"_s)->property("count").toInt(), 6);
    QVERIFY(findIn(form, u"bacnetObjectType"_s)->property("selectedIndex").toInt() >= 0);
    QQuickItem *multiplier = findIn(form, u"bacnetObjectMultiplier"_s);
    QVERIFY(multiplier->isVisible());
    QVERIFY(typeInto(multiplier, u"0.5"_s));
    QVERIFY(accept(dialog));

    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    QCOMPARE(bacnetEntries().value(row).toMap().value(u"multiplier"_s).toDouble(), 0.5);
}

void tst_FieldbusSettingsOnSite::bacnetDuplicatesRefusedByTheServer()
{
    TARVIK_STEP(editFirstObject());
    QVERIFY(m_bacnetRow >= 0);
    const QVariantList entries = bacnetEntries();
    int other = -1;
    for (int row = 0; row < entries.size() && other < 0; ++row) {
        if (row != m_bacnetRow
            && entries[row].toMap().value(u"type"_s).toString() == u"zone_power"_s)
            other = row;
    }
    if (other < 0)
        QSKIP("the site has one zone power object only");
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow %1"_s.arg(other), dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(pickInMenu(findIn(form, u"bacnetObjectType"_s), u"Аналоговое значение"_s));
    QVERIFY(typeInto(findIn(form, u"bacnetObjectInstance"_s), u"4242"_s));
    QVERIFY(accept(dialog));
    for (const int row : {m_bacnetRow, other})
        QTRY_COMPARE(
                m_site->item(u"bacnetRow %1"_s.arg(row))->property("subTextColor").value<QColor>(),
                red);

    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    // The page sends; the server refuses, the client reports it, and nothing confirms.
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"errorPopupText"_s)
                                     && m_site->item(u"errorPopupText"_s)->isVisible(),
                             GuiSite::WaitMs);
    QVERIFY(m_site->click(m_site->item(u"errorPopupOk"_s)));
    QVERIFY(m_site->waitUntilSettled());
    // Only a bounded wait, once the report is closed, shows that no confirmation comes late.
    QTest::qWait(500);
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), before);
    QVERIFY(bacnetEntries().value(other).toMap().value(u"instance_id"_s).toInt() != 4242);
    // The local edits stay, also when the page is shown again, until the refresh asked for
    // takes the server's objects.
    QCOMPARE(m_site->item(u"bacnetRow %1"_s.arg(other))->property("subTextColor").value<QColor>(),
             red);
    TARVIK_STEP(showPage(u"modbus"_s));
    TARVIK_STEP(showPage(u"bacnet"_s));
    QVERIFY(reconnectClient());
    QCOMPARE(m_site->item(u"bacnetRow %1"_s.arg(other))->property("subTextColor").value<QColor>(),
             red);
    m_site->click(m_site->item(u"refreshButton"_s));
    QTRY_VERIFY_WITH_TIMEOUT(
            m_site->item(u"bacnetRow %1"_s.arg(other))
            && m_site->item(u"bacnetRow %1"_s.arg(other))->property("subTextColor").value<QColor>()
                       != red,
            GuiSite::WaitMs);
}

// An object edited and not saved stays so when the page reads the server again; the page
// says that the server's mapping changed, and its button takes the server's.
void tst_FieldbusSettingsOnSite::bacnetEditsKeptWhenShownAgain()
{
    TARVIK_STEP(editFirstObject());
    QVERIFY(m_bacnetRow >= 0);
    QVERIFY(!noteShown(u"bacnet"_s));
    const QString storedText = m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString();
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow %1"_s.arg(m_bacnetRow), dialog));
    QQuickItem *form = content(dialog);
    QVERIFY(pickInMenu(findIn(form, u"bacnetObjectType"_s), u"Аналоговое значение"_s));
    QVERIFY(typeInto(findIn(form, u"bacnetObjectInstance"_s), u"4343"_s));
    QVERIFY(accept(dialog));
    QTRY_COMPARE_WITH_TIMEOUT(
            m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString(),
            u"Аналоговое значение [AV: 4343]"_s, GuiSite::WaitMs);

    // Another client sets the location, which is not edited here: the page takes it in
    // beside the edit when it is shown again.
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    QVariantMap changed = stored;
    changed.insert(u"location"_s, u"Roof"_s);
    QVERIFY(postRecord(u"bacnet_mapping"_s, changed));
    TARVIK_STEP(showPage(u"modbus"_s));
    TARVIK_STEP(showPage(u"bacnet"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"bacnetLocation"_s), u"Roof"_s, GuiSite::WaitMs);
    QCOMPARE(m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString(),
             u"Аналоговое значение [AV: 4343]"_s);
    QVERIFY(!noteShown(u"bacnet"_s));

    // Now it changes the location again, and this station edits it too: the page says so.
    QVERIFY(typeInto(m_site->item(u"bacnetLocation"_s), u"Cellar"_s, false));
    changed.insert(u"location"_s, u"Attic"_s);
    QVERIFY(postRecord(u"bacnet_mapping"_s, changed));
    TARVIK_STEP(showPage(u"modbus"_s));
    TARVIK_STEP(showPage(u"bacnet"_s));
    QTRY_VERIFY_WITH_TIMEOUT(noteShown(u"bacnet"_s), GuiSite::WaitMs);
    QCOMPARE(m_site->text(u"bacnetLocation"_s), u"Cellar"_s);
    QCOMPARE(m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString(),
             u"Аналоговое значение [AV: 4343]"_s);
    QCOMPARE(m_site->text(u"bacnetServerChangedText"_s),
             u"Настройки BACnet изменены на другой станции в том, что вы правите (Местоположение). "
             "Ваши изменения остались; сохранение запишет их вместо изменений другой станции."_s);
    revealInPage(m_site->item(u"bacnetServerChanged"_s));
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"bacnet-settings-server-changed"_s).isEmpty());

    clickInPage(u"bacnetTakeServer"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
            m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString(),
            storedText, GuiSite::WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->text(u"bacnetLocation"_s), u"Attic"_s, GuiSite::WaitMs);
    QVERIFY(!noteShown(u"bacnet"_s));
    QVERIFY(postRecord(u"bacnet_mapping"_s, stored));
}

// The object dialog changes the object it opened on, even when a reading that came while it
// was open put another object in its row.
void tst_FieldbusSettingsOnSite::bacnetDialogEditsItsOwnEntry()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    m_site->click(m_site->item(u"refreshButton"_s));
    const QVariantMap first = bacnetEntries().value(0).toMap();
    QTRY_COMPARE_WITH_TIMEOUT(m_site->item(u"bacnetRow 0"_s)->property("text").toString(),
                              first.value(u"name"_s).toString(), GuiSite::WaitMs);
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow 0"_s, dialog));
    QQuickItem *form = content(dialog);

    // Another client adds a zone whose name sorts first, so that the server's objects for it
    // come first; the connection drops and comes back, and the page reads them while the
    // dialog is open.
    const ZonesListModel &zones = m_site->shell().models()->zones;
    QVERIFY(zones.rowCount() > 0);
    Model::Zone zone;
    zone.partUid = QUuid::fromString(zones.index(0).data(roleOf(zones, "partUid")).toString());
    zone.name = u"0 Тамбур"_s;
    zone.width = 40;
    zone.height = 40;
    const QVariantMap mappingBefore = mapping(u"bacnet_mapping"_s);
    const std::optional<QVariantMap> added
            = m_site->api(u"POST"_s, u"zones"_s, JsonAPI::Zone::toVariant(zone));
    QVERIFY(added && !added->contains(u"errors"_s));
    QUuid zoneUid;
    {
        const std::optional<QVariantMap> zones = m_site->api(u"GET"_s, u"zones"_s);
        for (const QVariant &entity : zones ? zones->value(u"data"_s).toList() : QVariantList()) {
            const QVariantMap map = entity.toMap();
            if (map.value(u"attributes"_s).toMap().value(u"name"_s).toString() == zone.name)
                zoneUid = QUuid::fromString(map.value(u"id"_s).toString());
        }
    }
    QVERIFY(!zoneUid.isNull());
    // The site as it was for the cases after this one: the zone gone, and with it its
    // objects, which moved every other object one row on.
    const auto removeZone = [this, zoneUid, mappingBefore] {
        const std::optional<QVariantMap> removed
                = m_site->api(u"DELETE"_s, u"zones/"_s + zoneUid.toString(QUuid::WithoutBraces));
        if (!removed || removed->contains(u"errors"_s)) {
            qWarning().noquote() << "the zone was not removed:"
                                 << (removed ? QJsonDocument::fromVariant(*removed).toJson() : "no reply");
            return false;
        }
        const qsizetype count = mappingBefore.value(u"entries"_s).toList().size();
        if (!QTest::qWaitFor([&] { return bacnetEntries().size() == count; }, GuiSite::WaitMs)) {
            qWarning() << "the zone's objects stayed:" << bacnetEntries().size() << "for" << count;
            return false;
        }
        if (!postRecord(u"bacnet_mapping"_s, mappingBefore)) {
            qWarning() << "the mapping before the zone was refused";
            return false;
        }
        return true;
    };
    auto removedOnFailure = qScopeGuard([&] { removeZone(); });
    QTRY_VERIFY_WITH_TIMEOUT(bacnetEntries().value(0).toMap().value(u"name"_s).toString()
                                     != first.value(u"name"_s).toString(),
                             GuiSite::WaitMs);
    const QString newFirst = bacnetEntries().value(0).toMap().value(u"name"_s).toString();
    QVERIFY(reconnectClient());
    QTRY_COMPARE_WITH_TIMEOUT(m_site->item(u"bacnetRow 0"_s)->property("text").toString(), newFirst,
                              GuiSite::WaitMs);
    QVERIFY(dialog->property("opened").toBool());

    QVERIFY(typeInto(findIn(form, u"bacnetObjectDescription"_s), u"Opened first"_s));
    QVERIFY(accept(dialog));
    const int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    const auto same = [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(u"uid"_s) == b.value(u"uid"_s) && a.value(u"type"_s) == b.value(u"type"_s)
                && a.value(u"property"_s) == b.value(u"property"_s)
                && a.value(u"array_index"_s) == b.value(u"array_index"_s);
    };
    int described = 0;
    for (const QVariant &entry : bacnetEntries()) {
        const QVariantMap map = entry.toMap();
        const bool opened = same(map, first);
        described += opened ? 1 : 0;
        QCOMPARE(map.value(u"description"_s).toString() == u"Opened first"_s, opened);
    }
    QCOMPARE(described, 1);

    removedOnFailure.dismiss();
    QVERIFY(removeZone());
    clickInPage(u"refreshButton"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_site->item(u"bacnetRow 0"_s)->property("text").toString(),
                              first.value(u"name"_s).toString(), GuiSite::WaitMs);
}

void tst_FieldbusSettingsOnSite::bacnetResetRegeneratesObjects()
{
    TARVIK_STEP(editFirstObject());
    QVERIFY(m_bacnetRow >= 0);
    QVERIFY(m_site->waitForFrame());
    clickInPage(u"bacnetReset"_s);
    QObject *confirmation = m_window->property("confirmationDialog").value<QObject *>();
    QTRY_VERIFY(confirmation->property("opened").toBool());
    QCOMPARE(m_site->text(u"confirmationText"_s),
             u"Сбросить все пользовательские настройки объектов BACnet?"_s);
    QCOMPARE(confirmation->property("positiveButtonText").toString(), u"Сбросить"_s);
    QVERIFY(accept(confirmation));
    // The server makes the objects anew: the edited one loses its description and instance.
    QTRY_VERIFY_WITH_TIMEOUT(
            bacnetEntries().value(m_bacnetRow).toMap().value(u"description"_s).toString()
                    != u"Hall power"_s,
            GuiSite::WaitMs);
    const int count = int(bacnetEntries().size());
    QTRY_VERIFY(m_site->item(u"bacnetRow %1"_s.arg(count - 1)));
    QVERIFY(m_site->item(u"bacnetRow %1"_s.arg(m_bacnetRow))->property("subText").toString()
            != u"Аналоговое значение [AV: 4242]"_s);
}

void tst_FieldbusSettingsOnSite::bacnetInterfaceMenu()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    QQuickItem *menu = bacnetPage()->property("interfaceField").value<QQuickItem *>();
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    const QStringList available = stored.value(u"available_interfaces"_s).toStringList();
    const QString storedInterface = stored.value(u"interface_name"_s).toString();
    QVERIFY(!available.isEmpty());
    // No "Авто" row: the server's addresses, and the stored one when it is not among them.
    const bool storedListed = storedInterface.isEmpty() || available.contains(storedInterface);
    QCOMPARE(menu->property("count").toInt(), available.size() + (storedListed ? 0 : 1));
    QVERIFY(menu->property("selectedText").toString() != u"Авто"_s);

    // A stored address the server no longer has: listed last, and selected.
    m_site->evaluate(u"BacnetMappingListModel.interfaceName = '10.254.254.1'"_s, menu);
    QTRY_COMPARE(menu->property("selectedText").toString(), u"10.254.254.1"_s);
    QCOMPARE(menu->property("selectedIndex").toInt(), available.size());
    QCOMPARE(m_site->evaluate(u"BacnetMappingListModel.interfaceName"_s, menu).toString(),
             u"10.254.254.1"_s);

    // None stored: none is chosen, and the setting stays empty.
    m_site->evaluate(u"BacnetMappingListModel.interfaceName = ''"_s, menu);
    QTRY_COMPARE(menu->property("selectedIndex").toInt(), -1);
    QCOMPARE(m_site->evaluate(u"BacnetMappingListModel.interfaceName"_s, menu).toString(),
             QString());

    // The user's choice is the setting.
    if (available.size() > 1) {
        QVERIFY(pickInMenu(menu, available.last(), false));
        QTRY_COMPARE(m_site->evaluate(u"BacnetMappingListModel.interfaceName"_s, menu).toString(),
                     available.last());
    }
}

void tst_FieldbusSettingsOnSite::bacnetLanguageMenu_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("shown");

    QTest::addRow("ru_RU") << u"ru_RU"_s << u"Русский"_s;
    QTest::addRow("bare ru") << u"ru"_s << u"Русский"_s;
    QTest::addRow("en_GB") << u"en_GB"_s << u"English"_s;
    QTest::addRow("en_US") << u"en_US"_s << u"English"_s;
    QTest::addRow("de_DE") << u"de_DE"_s << u"English"_s;
}

void tst_FieldbusSettingsOnSite::bacnetLanguageMenu()
{
    QFETCH(QString, locale);
    QFETCH(QString, shown);

    TARVIK_STEP(showPage(u"bacnet"_s));
    QQuickItem *menu = bacnetPage()->property("languageField").value<QQuickItem *>();
    m_site->evaluate(u"BacnetMappingListModel.locale = '%1'"_s.arg(locale), menu);
    QTRY_COMPARE(menu->property("selectedText").toString(), shown);
    // Shown is not chosen: the locale stays as it is.
    QCOMPARE(m_site->evaluate(u"BacnetMappingListModel.locale"_s, menu).toString(), locale);
    // Chosen by the user: the row's locale.
    const QString other = shown == u"English"_s ? u"Русский"_s : u"English"_s;
    QVERIFY(pickInMenu(menu, other, false));
    QTRY_COMPARE(m_site->evaluate(u"BacnetMappingListModel.locale"_s, menu).toString(),
                 other == u"English"_s ? u"en_GB"_s : u"ru_RU"_s);
}

// The object's name is the server's: its field looks like one that takes no input and takes
// neither the focus nor a key.
void tst_FieldbusSettingsOnSite::bacnetObjectNameNotEditable()
{
    showPage(u"bacnet"_s);
    QTRY_VERIFY(m_site->item(u"bacnetRow 0"_s));
    const QString name = bacnetEntries().value(0).toMap().value(u"name"_s).toString();
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow 0"_s, dialog));
    QQuickItem *field = findIn(content(dialog), u"bacnetObjectName"_s);
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), name);
    m_site->click(field);
    QVERIFY(m_site->waitForFrame());
    m_site->typeText(u"x"_s);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!field->hasActiveFocus());
    QVERIFY(!field->isEnabled());
    QCOMPARE(field->property("text").toString(), name);
    QVERIFY(!m_site->screenshot(u"bacnet-object-dialog-name"_s).isEmpty());
    m_site->click(dialog->property("negativeButton").value<QQuickItem *>());
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(bacnetEntries().value(0).toMap().value(u"name"_s).toString(), name);
}

// A server that holds no interface keeps none through a save: the menu shows no choice and
// writes only what the user picks.
void tst_FieldbusSettingsOnSite::bacnetObjectIdThatIsNoneKeptAndOkWaits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addRow("one past the top") << u"4194303"_s;
    QTest::addRow("far past the top") << u"99999999"_s;
    QTest::addRow("below 0") << u"-1"_s;
    QTest::addRow("empty") << u""_s;
}

// An object id that is none stays in its field as typed and marked, also once the operator
// has moved on to another field, and the dialog's OK waits for it: the dialog once closed on
// the old id, or the nearest bound, without a word, and a save sent that. Mended, OK takes it
// and a save brings it to the server.
void tst_FieldbusSettingsOnSite::bacnetObjectIdThatIsNoneKeptAndOkWaits()
{
    QFETCH(QString, typed);
    TARVIK_STEP(editFirstObject());
    QVERIFY(m_bacnetRow >= 0);
    const QVariantMap stored = bacnetEntries().value(m_bacnetRow).toMap();
    const QString description = u"Hall %1"_s.arg(QTest::currentDataTag());
    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow %1"_s.arg(m_bacnetRow), dialog));
    QQuickItem *form = content(dialog);
    QQuickItem *instance = findIn(form, u"bacnetObjectInstance"_s);
    QVERIFY(typeInto(instance, typed));
    QVERIFY(typeInto(findIn(form, u"bacnetObjectDescription"_s), description));
    QCOMPARE(instance->property("text").toString(), typed);
    QVERIFY(instance->property("hasError").toBool());
    TARVIK_STEP(okWaits(dialog, u"bacnet-object-dialog-unfit-id"_s));
    QVERIFY(m_site->click(dialog->property("negativeButton").value<QQuickItem *>()));
    QVERIFY(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); },
                            GuiSite::WaitMs));
    // A save sends nothing of it.
    int before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    QVariantMap entry = bacnetEntries().value(m_bacnetRow).toMap();
    QCOMPARE(entry.value(u"instance_id"_s), stored.value(u"instance_id"_s));
    QCOMPARE(entry.value(u"description"_s), stored.value(u"description"_s));

    // Mended, OK takes it.
    QVERIFY(openDialog(u"bacnetRow %1"_s.arg(m_bacnetRow), dialog));
    form = content(dialog);
    instance = findIn(form, u"bacnetObjectInstance"_s);
    QVERIFY(typeInto(instance, u"424242"_s));
    QVERIFY(typeInto(findIn(form, u"bacnetObjectDescription"_s), description));
    QVERIFY(!instance->property("hasError").toBool());
    auto *ok = dialog->property("positiveButton").value<QQuickItem *>();
    QVERIFY(ok->isEnabled());
    QVERIFY(accept(dialog));
    before = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), before + 1, GuiSite::WaitMs);
    entry = bacnetEntries().value(m_bacnetRow).toMap();
    QCOMPARE(entry.value(u"instance_id"_s).toInt(), 424242);
    QCOMPARE(entry.value(u"description"_s).toString(), description);
}

void tst_FieldbusSettingsOnSite::bacnetEmptyInterfaceSavedAsTheServerHasIt()
{
    showPage(u"bacnet"_s);
    QVariantMap stored = mapping(u"bacnet_mapping"_s);
    const QString before = stored.value(u"interface_name"_s).toString();
    stored.insert(u"interface_name"_s, QString());
    QVERIFY(postRecord(u"bacnet_mapping"_s, stored));
    QCOMPARE(mapping(u"bacnet_mapping"_s).value(u"interface_name"_s).toString(), QString());
    clickInPage(u"refreshButton"_s);
    QQuickItem *menu = bacnetPage()->property("interfaceField").value<QQuickItem *>();
    QTRY_COMPARE(menu->property("selectedIndex").toInt(), -1);
    QCOMPARE(menu->property("selectedText").toString(), QString());
    QCOMPARE(m_site->evaluate(u"BacnetMappingListModel.interfaceName"_s, menu).toString(),
             QString());
    revealInPage(menu);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"bacnet-settings-no-interface"_s).isEmpty());

    const int saves = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saves + 1, GuiSite::WaitMs);
    QCOMPARE(mapping(u"bacnet_mapping"_s).value(u"interface_name"_s).toString(), QString());

    stored.insert(u"interface_name"_s, before);
    QVERIFY(postRecord(u"bacnet_mapping"_s, stored));
    clickInPage(u"refreshButton"_s);
    if (!before.isEmpty())
        QTRY_COMPARE(menu->property("selectedText").toString(), before);
}

void tst_FieldbusSettingsOnSite::bacnetSettingsNumberOutOfRange_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("device id far past the last") << u"bacnetDeviceId"_s << u"device_id"_s
                                                 << u"99999999"_s << false;
    QTest::addRow("device id one past the last") << u"bacnetDeviceId"_s << u"device_id"_s
                                                 << u"4194303"_s << false;
    QTest::addRow("device id the last") << u"bacnetDeviceId"_s << u"device_id"_s
                                        << u"4194302"_s << true;
    QTest::addRow("port one past the top") << u"bacnetPort"_s << u"port"_s << u"65536"_s << false;
    QTest::addRow("port 0") << u"bacnetPort"_s << u"port"_s << u"0"_s << false;
    QTest::addRow("retries one past the top") << u"bacnetApduRetries"_s << u"apdu_retries"_s
                                              << u"256"_s << false;
    QTest::addRow("APDU time-out one past the top") << u"bacnetApduTimeout"_s << u"apdu_timeout"_s
                                                    << u"65536"_s << false;
    QTest::addRow("APDU time-out the top") << u"bacnetApduTimeout"_s << u"apdu_timeout"_s
                                           << u"65535"_s << true;
}

// A settings number that the BACnet server cannot take stays in its field as typed and marked,
// also once the save button took the focus, and Save refuses it, saying why, where the field
// once put the nearest bound in its place and the page said "Сохранено" (99999999 became the
// device id 4194302). The bound itself is saved.
void tst_FieldbusSettingsOnSite::bacnetSettingsNumberOutOfRange()
{
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    TARVIK_STEP(showPage(u"bacnet"_s));
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    QVERIFY(stored.contains(attribute));
    QQuickItem *input = m_site->item(field);
    QVERIFY(input);
    QTRY_COMPARE(input->property("text").toString(), stored.value(attribute).toString());
    QVERIFY(typeInto(input, typed, false));
    QCOMPARE(input->property("text").toString(), typed);
    QCOMPARE(input->property("hasError").toBool(), !accepted);
    if (!accepted && typed == u"65536"_s) {
        // The page reads the settings again now and then: not over a number being typed.
        // Only a bounded wait shows it.
        QObject *reread = m_site->object(u"bacnetRereadTimer"_s);
        QVERIFY(reread);
        QTest::qWait(2 * reread->property("interval").toInt() + 500);
        QCOMPARE(input->property("text").toString(), typed);
    }
    const int saves = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QCOMPARE(m_window->property("lastSaveResult").toBool(), accepted);
    if (accepted) {
        QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saves + 1, GuiSite::WaitMs);
        QCOMPARE(mapping(u"bacnet_mapping"_s).value(attribute).toString(), typed);
        // The site as it was for the cases after this one.
        TARVIK_STEP(restoreBacnetSetting(stored, input, attribute));
        return;
    }
    TARVIK_STEP(expectErrorPopup(u"Настройки BACnet содержат ошибки, невозможно сохранить"_s));
    QCOMPARE(input->property("text").toString(), typed);
    QVERIFY(input->property("hasError").toBool());
    if (attribute == u"device_id"_s && typed.size() > 7) {
        revealInPage(input);
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"bacnet-settings-unfit-device-id"_s).isEmpty());
    }
    // Only a bounded wait shows that nothing is sent late.
    QTest::qWait(300);
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), saves);
    QCOMPARE(mapping(u"bacnet_mapping"_s), stored);
    // What the page holds for the server is the stored number, not one met on the way.
    QCOMPARE(m_site->evaluate(u"BacnetMappingListModel.%1"_s.arg(
                                      attribute == u"device_id"_s      ? u"deviceId"_s
                                      : attribute == u"apdu_retries"_s ? u"apduRetries"_s
                                      : attribute == u"apdu_timeout"_s ? u"apduTimeout"_s
                                                                       : attribute),
                              input)
                     .toString(),
             stored.value(attribute).toString());

    clickInPage(u"refreshButton"_s);
    QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(),
                              stored.value(attribute).toString(), GuiSite::WaitMs);
    QVERIFY(!input->property("hasError").toBool());
}

// Before the connected server's maps have been read the pages hold nothing of it: they show
// no other server's map and offer no saving, and the server keeps what it has.
void tst_FieldbusSettingsOnSite::mapsSavedOnlyFromTheConnectedServer()
{
    TARVIK_STEP(showPage(u"modbus"_s));
    TARVIK_STEP(saveFirstEntries());
    QTRY_VERIFY(modbusRowCount() > 0);
    QQuickItem *save = m_site->item(u"saveButton"_s);
    QVERIFY(save->isEnabled());
    const QVariantMap modbus = mapping(u"modbus_mapping"_s);
    const QVariantMap bacnet = mapping(u"bacnet_mapping"_s);

    // The client goes over to a server that does not answer.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QString silentAddress = u"127.0.0.1:%1"_s.arg(silent.serverPort());
    silent.close();
    AbstractBackendCommunicator &backend = m_site->communicator();
    QVERIFY(backend.init(silentAddress, u"admin"_s, u"rpjda"_s));
    QTRY_COMPARE(modbusRowCount(), 0);
    QTRY_VERIFY(!save->isEnabled());
    m_window->setProperty("lastSaveResult", QVariant());
    m_site->click(save);
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_window->property("lastSaveResult").isValid());
    QVERIFY(!m_site->screenshot(u"modbus-settings-before-reading"_s).isEmpty());
    showPage(u"bacnet"_s);
    QVERIFY(!m_site->item(u"bacnetRow 0"_s));
    QVERIFY(!save->isEnabled());

    // Back on the site: the pages read its maps, and then offer saving.
    QVERIFY(backend.init(m_site->address(), u"admin"_s, u"rpjda"_s));
    QVERIFY(m_site->waitConnected());
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"bacnetRow 0"_s), GuiSite::WaitMs);
    QTRY_VERIFY(save->isEnabled());
    QTRY_COMPARE(m_site->text(u"bacnetDeviceName"_s), bacnet.value(u"device_name"_s).toString());
    showPage(u"modbus"_s);
    QTRY_VERIFY_WITH_TIMEOUT(modbusRowCount() > 0, GuiSite::WaitMs);
    QVERIFY(save->isEnabled());
    QCOMPARE(mapping(u"modbus_mapping"_s), modbus);
    QCOMPARE(mapping(u"bacnet_mapping"_s), bacnet);

    // The site's connection drops and comes back: that is no other server, and an edit made
    // on each page since coming back stays over it.
    for (const auto &[name, field] : {std::pair{u"modbus"_s, u"modbusPort"_s},
                                      std::pair{u"bacnet"_s, u"bacnetPort"_s}}) {
        TARVIK_STEP(showPage(name));
        QObject *model = pageModel(name);
        QVERIFY(model);
        QQuickItem *input = m_site->item(field);
        QVERIFY(input);
        const QString held = input->property("text").toString();
        QVERIFY(typeInto(input, u"1600"_s, false));
        QVERIFY(m_site->pressKey(Qt::Key_Tab));
        QVERIFY(model->property("hasEdits").toBool());
        QVERIFY(reconnectClient());
        QTRY_VERIFY_WITH_TIMEOUT(model->property("received").toBool(), GuiSite::WaitMs);
        QCOMPARE(input->property("text").toString(), u"1600"_s);
        QVERIFY2(model->property("hasEdits").toBool(), qPrintable(name));
        // The edit goes where the operator asks for the server's map.
        clickInPage(u"refreshButton"_s);
        QTRY_COMPARE_WITH_TIMEOUT(input->property("text").toString(), held, GuiSite::WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("hasEdits").toBool(), GuiSite::WaitMs);
    }
    QCOMPARE(mapping(u"modbus_mapping"_s), modbus);
    QCOMPARE(mapping(u"bacnet_mapping"_s), bacnet);
}

void tst_FieldbusSettingsOnSite::bacnetTextLongerThanTheDeviceServes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("label");
    QTest::addRow("location") << u"bacnetLocation"_s << u"location"_s << u"Местоположение"_s;
    QTest::addRow("device name") << u"bacnetDeviceName"_s << u"device_name"_s
                                 << u"Название устройства"_s;
}

// A location or device name longer than the BACnet device can serve (1459 bytes of UTF-8, here
// 730 Cyrillic letters) is marked in its field as the device id is, and Save refuses it,
// naming the field: the server keeps its text, where it once answered "saved" and then served
// the location as "". One letter less is saved as typed.
void tst_FieldbusSettingsOnSite::bacnetTextLongerThanTheDeviceServes()
{
    QFETCH(QString, field);
    QFETCH(QString, attribute);
    QFETCH(QString, label);

    QVariantMap stored;
    QQuickItem *input = nullptr;
    TARVIK_STEP(showBacnetSetting(field, attribute, &stored, &input));

    const QString atTheBound = u"Ж"_s.repeated(729);
    QVERIFY(typeInto(input, atTheBound + u"Ж"_s, false));
    QCOMPARE(input->property("text").toString().size(), 730);
    QVERIFY(input->property("hasError").toBool());
    QCOMPARE(input->property("errorText").toString(), u"Не более 1459 байт UTF-8, сейчас 1460"_s);
    if (attribute == u"location"_s) {
        revealInPage(input);
        QVERIFY(waitForStillPicture(*m_site));
        QVERIFY(!m_site->screenshot(u"bacnet-settings-location-too-long"_s).isEmpty());
    }

    const int saves = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QVERIFY(!m_window->property("lastSaveResult").toBool());
    TARVIK_STEP(expectErrorPopup(u"Настройки BACnet не сохранены: устройство BACnet не передаст "
                                 "текст длиннее 1459 байт UTF-8 в поле «%1»"_s.arg(label)));
    QCOMPARE(input->property("text").toString().size(), 730);
    QVERIFY(input->property("hasError").toBool());
    // Only a bounded wait shows that nothing is sent late.
    QTest::qWait(300);
    QCOMPARE(int(snacks().count(u"Сохранено"_s)), saves);
    QCOMPARE(mapping(u"bacnet_mapping"_s), stored);

    // One letter less: 1458 bytes, served as typed.
    QVERIFY(m_site->click(input) && m_site->pressKey(Qt::Key_End)
            && m_site->pressKey(Qt::Key_Backspace));
    QCOMPARE(input->property("text").toString(), atTheBound);
    QVERIFY(!input->property("hasError").toBool());
    TARVIK_STEP(clickSave());
    QVERIFY(m_window->property("lastSaveResult").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saves + 1, GuiSite::WaitMs);
    QCOMPARE(mapping(u"bacnet_mapping"_s).value(attribute).toString(), atTheBound);

    // The site as it was for whatever runs after this.
    TARVIK_STEP(restoreBacnetSetting(stored, input, attribute));
}

// An object's description longer than the device serves is marked in the dialog, whose OK
// waits for it to be mended; one letter less is taken and saved.
void tst_FieldbusSettingsOnSite::bacnetDescriptionLongerThanTheDeviceServes()
{
    TARVIK_STEP(showPage(u"bacnet"_s));
    QTRY_VERIFY_WITH_TIMEOUT(m_site->item(u"bacnetRow 0"_s), GuiSite::WaitMs);
    const QVariantMap stored = mapping(u"bacnet_mapping"_s);
    const QString atTheBound = u"Ж"_s.repeated(729);
    const auto described = [this](const QString &text) {
        const QVariantList entries = bacnetEntries();
        return std::count_if(entries.begin(), entries.end(), [&](const QVariant &entry) {
            return entry.toMap().value(u"description"_s).toString() == text;
        });
    };

    QObject *dialog = objectDialog();
    QVERIFY(openDialog(u"bacnetRow 0"_s, dialog));
    QQuickItem *description = findIn(content(dialog), u"bacnetObjectDescription"_s);
    QVERIFY(typeInto(description, atTheBound + u"Ж"_s));
    QVERIFY(description->property("hasError").toBool());
    QCOMPARE(description->property("errorText").toString(),
             u"Не более 1459 байт UTF-8, сейчас 1460"_s);
    TARVIK_STEP(okWaits(dialog, u"bacnet-object-dialog-description-too-long"_s));
    auto *ok = dialog->property("positiveButton").value<QQuickItem *>();

    QVERIFY(m_site->click(description) && m_site->pressKey(Qt::Key_End)
            && m_site->pressKey(Qt::Key_Backspace));
    QVERIFY(!description->property("hasError").toBool());
    QVERIFY(ok->isEnabled());
    QVERIFY(accept(dialog));
    const int saves = int(snacks().count(u"Сохранено"_s));
    TARVIK_STEP(clickSave());
    QTRY_COMPARE_WITH_TIMEOUT(int(snacks().count(u"Сохранено"_s)), saves + 1, GuiSite::WaitMs);
    QCOMPARE(described(atTheBound), 1);

    // The site as it was for whatever runs after this.
    QVERIFY(postRecord(u"bacnet_mapping"_s, stored));
    clickInPage(u"refreshButton"_s);
    QTRY_COMPARE_WITH_TIMEOUT(described(atTheBound), 0, GuiSite::WaitMs);
}

void tst_FieldbusSettingsOnSite::cleanupTestCase()
{
    m_window = nullptr;
    m_site.reset();
}

TARVIK_GUI_TEST_MAIN(tst_FieldbusSettingsOnSite)
#include "tst_fieldbussettingsonsite.moc"
