// The plan buttons fed through the in-process communicator: rows under the current user's
// whitelist, their roles, part names and sort keys, live states with the two roles they
// announce, placement of a new button, the callback of an add held until its row exists,
// and the edits as the requests they send.
#include "clientmodelfixture.h"
#include "modelnotifications.h"

#include "communicator/jsonbackendcommunicator.h"
#include "conversion/jsonapiblueprint.h"
#include "conversion/jsonapibutton.h"
#include "conversion/jsonapidevice.h"
#include "conversion/jsonapidevicestate.h"
#include "conversion/jsonapizone.h"
#include "models/buttonslistmodel.h"

#include "tarviktest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using Roles = ButtonsListModel::Roles;

namespace {

// Puts the number into the first field of an otherwise zero uid, under a prefix of its own for
// each kind of record. The same number gives the same uid on each call, so expected records can be
// rebuilt, and button 1 (b0000001) does not equal part 1 (9a000001).
QUuid buttonUid(quint32 number)
{
    return QUuid(0xb0000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid partUid(quint32 number)
{
    return QUuid(0x9a000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Builds a complete button whose fields depend only on the arguments, so calling it again with a
// new rectangle gives the record a request should hold. An empty name cannot be asked for: it
// becomes "Button 1" for number 1. The rectangle is copied as given, so a negative width stays
// negative.
Model::Button button(quint32 number, quint32 part = 1, const QRectF &rect = QRectF(0, 0, 80, 80),
                     const QString &name = QString())
{
    Model::Button button;
    button.uid = buttonUid(number);
    button.partUid = partUid(part);
    button.name = name.isEmpty() ? QStringLiteral("Button %1").arg(number) : name;
    button.x = rect.x();
    button.y = rect.y();
    button.width = rect.width();
    button.height = rect.height();
    button.onColor = QStringLiteral("#00ff00");
    button.offColor = QStringLiteral("#333333");
    return button;
}

// An unset optional means the state says nothing about that half; with visible unset the row falls
// back to the button's own flag.
Model::ButtonState fullState(quint32 number, std::optional<int> state, std::optional<bool> visible)
{
    Model::ButtonState result(buttonUid(number));
    result.state = state;
    result.visible = visible;
    return result;
}

} // namespace

// Works from both ends of the model: records are published into the fake communicator and read
// back through roles and notifications, or a method is called and the request it sends is taken
// and decoded. The fixture brings the communicator, the users and the script engine. QObject has
// to stay the first base, as moc requires.
class tst_ButtonsListModel
    : public QObject
    , private ClientModelFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void oldNegativeSizesShownAsZero();

    void rolesOfARow();
    void mergeAndOutsideRows();
    void whitelist_data();
    void whitelist();
    void whitelistChangeRefilters();
    void partNamesFollowThePartList();
    void sortKeys_data();
    void sortKeys();
    void states();

    void addButtonPlacement_data();
    void addButtonPlacement();
    void addButtonDefaults();
    void addButtonCallbackWaitsForTheRow();
    void geometryAndMoves();
    void changeButton();
    void setButtonStateAndRemove();
    void pressThatChangesNothingIsSaid_data();
    void pressThatChangesNothingIsSaid();

private:
    QVariant role(int row, int role) const
    {
        return m_buttons->data(m_buttons->index(row, 0), role);
    }
    // Stands for the server's whole list: a button left out loses its row.
    void publishButtons(const std::vector<Model::Button> &buttons)
    {
        m_comm->publish("buttons", entities(buttons, JsonAPI::Button::toVariant));
    }
    // Unlike the button list this one need not be complete: a button left out keeps its last
    // state.
    void publishStates(const std::vector<Model::ButtonState> &states)
    {
        m_comm->publish("button_states", entities(states, JsonAPI::ButtonState::toVariant));
    }

    std::unique_ptr<ButtonsListModel> m_buttons;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void tst_ButtonsListModel::init()
{
    startClient();
    // The model is built on raw pointers to the fixture's objects, so startClient() comes before
    // it and stopClient() only after it is gone.
    m_buttons = std::make_unique<ButtonsListModel>(m_comm.get(), m_users.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(
            m_buttons.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    connectClient();
}

void tst_ButtonsListModel::cleanup()
{
    // Teardown runs against the order of init(): the tester looks at the model, and the model was
    // given the client's objects.
    m_tester.reset();
    m_buttons.reset();
    stopClient();
}

void tst_ButtonsListModel::rolesOfARow()
{
    const QHash<int, QByteArray> names = m_buttons->roleNames();
    // The position gives the role number, starting at 257: "state" is entry 8 and so 265,
    // "visible" is entry 15 and so 272, the two numbers states() expects. Inserting a name in the
    // middle shifts the ones after it.
    const QList<QByteArray> expected{"uid",     "name",    "toggle",   "affectedZonesNames",
                                     "x",       "y",       "height",   "width",
                                     "state",   "onColor", "offColor", "actions",
                                     "partUid", "partName", "sort",    "visible",
                                     "defaultVisible"};
    QCOMPARE(names.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(names.value(257 + i), expected[i]);

    Model::Button full = button(1, 1, QRectF(10.5, 20, 120, 40), QStringLiteral("Lights"));
    full.toggle = true;
    // Set against the default of true, so that the fallback of the visible role can be told from a
    // constant.
    full.visible = false;
    publishParts({{partUid(1), QStringLiteral("Hall")}});
    publishButtons({full});
    QCOMPARE(m_buttons->rowCount(), 1);
    QCOMPARE(role(0, Roles::UidRole).toString(), buttonUid(1).toString());
    QCOMPARE(role(0, Roles::NameRole).toString(), QStringLiteral("Lights"));
    QCOMPARE(role(0, Roles::ToggleRole).toBool(), true);
    QCOMPARE(role(0, Roles::AffectedZonesNamesRole).toStringList(), QStringList());
    QCOMPARE(role(0, Roles::XRole).toDouble(), 10.5);
    QCOMPARE(role(0, Roles::YRole).toDouble(), 20.0);
    QCOMPARE(role(0, Roles::HeightRole).toDouble(), 40.0);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 120.0);
    QCOMPARE(role(0, Roles::OnColorRole).toString(), QStringLiteral("#00ff00"));
    QCOMPARE(role(0, Roles::OffColorRole).toString(), QStringLiteral("#333333"));
    QCOMPARE(role(0, Roles::ActionsRole).toList(), QVariantList());
    QCOMPARE(role(0, Roles::PartUidRole).toString(), partUid(1).toString());
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Hall"));
    // Without a published state: off, and shown as the button's own flag says.
    QCOMPARE(role(0, Roles::StateRole).toInt(), 0);
    QCOMPARE(role(0, Roles::VisibleRole).toBool(), false);
    QCOMPARE(role(0, Roles::DefaultVisibleRole).toBool(), false);
    QVERIFY(!role(0, Roles::DefaultVisibleRole + 1).isValid());

    // The state's visibility now wins over the button's flag for the visible role, while
    // defaultVisible goes on showing the flag itself.
    publishStates({fullState(1, 1, true)});
    QCOMPARE(role(0, Roles::StateRole).toInt(), 1);
    QCOMPARE(role(0, Roles::VisibleRole).toBool(), true);
    QCOMPARE(role(0, Roles::DefaultVisibleRole).toBool(), false);
    QCOMPARE(m_buttons->getByUid(buttonUid(1).toString()).value("state").toInt(), 1);
}

void tst_ButtonsListModel::mergeAndOutsideRows()
{
    publishButtons({button(1), button(2), button(3)});
    ModelNotifications log(m_buttons.get());
    // A logged line holds the first row and the count. Rows 1, 2, 3 lose button 2 at row 1,
    // leaving 1 and 3, and button 4 comes in at row 2; the published order 4, 3, 1 moves nothing.
    publishButtons({button(4), button(3), button(1)});
    // The kept buttons came as they were: they are not told.
    QCOMPARE(log.lines, (QStringList{"remove 1 1", "insert 2 1"}));
    QVERIFY(!role(3, Roles::NameRole).isValid());
    QCOMPARE(m_buttons->rowCount(m_buttons->index(0, 0)), 0);
    // An empty list removes every row and announces no change over no rows.
    log.lines.clear();
    publishButtons({});
    QCOMPARE(log.lines, QStringList{"remove 0 3"});
}

void tst_ButtonsListModel::whitelist_data()
{
    // Kept apart from the list because an absent whitelist and an empty one mean opposite things:
    // every button, or none.
    QTest::addColumn<bool>("restricted");
    QTest::addColumn<QList<int>>("allowed");
    QTest::addColumn<QStringList>("names");

    QTest::addRow("no whitelist: every button")
            << false << QList<int>() << QStringList{"Button 1", "Button 2", "Button 3"};
    // Listed as 3, 1 but shown as 1, 3: the whitelist picks rows and does not order them.
    QTest::addRow("two of three") << true << QList<int>{3, 1}
                                  << QStringList{"Button 1", "Button 3"};
    QTest::addRow("present but empty: none") << true << QList<int>() << QStringList();
}

void tst_ButtonsListModel::whitelist()
{
    QFETCH(bool, restricted);
    QFETCH(QList<int>, allowed);
    QFETCH(QStringList, names);
    const std::optional<QSet<QUuid>> whitelist = whitelistOf(restricted, allowed, buttonUid);
    publishUsers(whitelist);
    publishButtons({button(1), button(2), button(3)});
    QStringList shown;
    for (int row = 0; row < m_buttons->rowCount(); ++row)
        shown << role(row, Roles::NameRole).toString();
    QCOMPARE(shown, names);
}

void tst_ButtonsListModel::whitelistChangeRefilters()
{
    publishButtons({button(1), button(2), button(3)});
    publishUsers(QSet<QUuid>{buttonUid(2)});
    QCOMPARE(m_buttons->rowCount(), 1);
    QCOMPARE(role(0, Roles::UidRole).toString(), buttonUid(2).toString());
    ModelNotifications log(m_buttons.get());
    publishUsers(QSet<QUuid>{buttonUid(2)});
    QVERIFY(log.lines.isEmpty());
    // Lifting the whitelist shows every button again without a new button list.
    publishUsers(std::nullopt);
    // Works only if the model can still reach the buttons it filtered out.
    QCOMPARE(m_buttons->rowCount(), 3);
}

void tst_ButtonsListModel::partNamesFollowThePartList()
{
    publishButtons({button(1, 1), button(2, 2)});
    const QString nullUid = QUuid().toString();
    for (int row = 0; row < 2; ++row) {
        // Until the part is known the row shows a default-constructed part: its name and the null
        // uid, not the partUid the button itself carries.
        QCOMPARE(role(row, Roles::PartNameRole).toString(), Model::ShopPart().name);
        QCOMPARE(role(row, Roles::PartUidRole).toString(), nullUid);
    }
    publishParts({{partUid(1), QStringLiteral("Ground")}});
    QCOMPARE(role(0, Roles::PartNameRole).toString(), QStringLiteral("Ground"));
    QCOMPARE(role(0, Roles::PartUidRole).toString(), partUid(1).toString());
    // A button of a part the list lacks keeps the default part.
    QCOMPARE(role(1, Roles::PartUidRole).toString(), nullUid);
}

void tst_ButtonsListModel::sortKeys_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("prefix");

    // The name is padded with # to 16 characters, then a colon follows: "Hall" has 4 and gets 12.
    // A name past 16 is not cut, as the last case shows with 19.
    QTest::addRow("4 characters: 12 #") << "Hall" << "Hall############:";
    QTest::addRow("15 characters: one #") << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLMNO#:";
    QTest::addRow("16 characters: none") << "ABCDEFGHIJKLMNOP" << "ABCDEFGHIJKLMNOP:";
    QTest::addRow("longer: kept whole") << "ABCDEFGHIJKLMNOPQRS" << "ABCDEFGHIJKLMNOPQRS:";
}

void tst_ButtonsListModel::sortKeys()
{
    QFETCH(QString, part);
    QFETCH(QString, prefix);
    publishParts({{partUid(1), part}});
    // The %2 in the name would be replaced if the key were put together with chained arg() calls;
    // it has to come through untouched.
    publishButtons({button(1, 1, QRectF(0, 0, 80, 80), QStringLiteral("Stop %2"))});
    QCOMPARE(role(0, Roles::SortRole).toString(),
             prefix + partUid(1).toString() + QStringLiteral(":Stop %2"));
}

void tst_ButtonsListModel::states()
{
    publishButtons({button(1), button(2), button(3)});
    ModelNotifications log(m_buttons.get());
    // A changed state announces that row only, with "state" and "visible".
    publishStates({fullState(2, 1, std::nullopt)});
    // The state leaves visible unset, so the row stays visible by the button's flag; 272 is
    // announced along with 265 even so.
    QCOMPARE(log.lines, QStringList{"change 1 1 [265,272]"});
    QCOMPARE(role(1, Roles::StateRole).toInt(), 1);
    QCOMPARE(role(1, Roles::VisibleRole).toBool(), true);
    // The same state again, and one for a button without a row: nothing.
    log.lines.clear();
    // Button 9 has no row, so there is nothing to announce. A state that comes too early is still
    // kept for later, as the end of this test shows with button 4.
    publishStates({fullState(2, 1, std::nullopt), fullState(9, 1, true)});
    QVERIFY(log.lines.isEmpty());
    // Hidden at run time; a state list without the button keeps its last state.
    publishStates({fullState(2, 1, false)});
    QCOMPARE(log.lines, QStringList{"change 1 1 [265,272]"});
    QCOMPARE(role(1, Roles::VisibleRole).toBool(), false);
    log.lines.clear();
    publishStates({});
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(role(1, Roles::StateRole).toInt(), 1);
    // States that came before a button's row are taken when the row is built.
    publishStates({fullState(4, 1, std::nullopt)});
    // Button 4 arrives after its state, and no further state list is needed: the row is on from
    // the start.
    publishButtons({button(1), button(2), button(3), button(4)});
    QCOMPARE(role(3, Roles::StateRole).toInt(), 1);
}

void tst_ButtonsListModel::addButtonPlacement_data()
{
    QTest::addColumn<QList<QRectF>>("existing");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QPointF>("position");

    // Two buttons side by side, ending at x = 4050. Another 80 would reach 4130, past the limit of
    // 4096, so the new button goes to the left edge below them, at (0, 80).
    const QList<QRectF> wide{QRectF(0, 0, 2000, 80), QRectF(2000, 0, 2050, 80)};
    // Ending at 4016, this row leaves exactly 80: a width of 80 reaches 4096 and fits, while 81
    // reaches 4097 and goes below.
    const QList<QRectF> edge{QRectF(0, 0, 2000, 80), QRectF(2000, 0, 2016, 80)};
    QTest::addRow("empty part: (0, 0)") << QList<QRectF>() << "width: 80, height: 80"
                                        << QPointF(0, 0);
    QTest::addRow("span to 4050: below at the left edge")
            << wide << "width: 80, height: 80" << QPointF(0, 80);
    QTest::addRow("right edge 4016: ends at exactly 4096")
            << edge << "width: 80, height: 80" << QPointF(4016, 0);
    QTest::addRow("right edge 4016, one unit wider: below")
            << edge << "width: 81, height: 80" << QPointF(0, 80);
    // The existing button covers x 100 to 200 and y 50 to 250. The new one starts at the right
    // edge, 200, and shares the bottom edge: 250 - 80 = 170.
    QTest::addRow("bottom-aligned with a taller union")
            << QList<QRectF>{QRectF(100, 50, 100, 200)} << "width: 80, height: 80"
            << QPointF(200, 170);
    // One coordinate alone is not a position: the 7 is dropped and the result equals that of the
    // case without x.
    QTest::addRow("x without y: placed automatically")
            << edge << "width: 80, height: 80, x: 7" << QPointF(4016, 0);
    // A full position is taken as given, even negative and on top of the first existing button.
    QTest::addRow("x and y given") << edge << "width: 80, height: 80, x: 7, y: -3"
                                   << QPointF(7, -3);
}

void tst_ButtonsListModel::addButtonPlacement()
{
    QFETCH(QList<QRectF>, existing);
    QFETCH(QString, value);
    QFETCH(QPointF, position);
    std::vector<Model::Button> buttons;
    quint32 number = 1;
    for (const QRectF &rect : existing)
        buttons.push_back(button(number++, 1, rect));
    // Buttons of another part do not count; those the whitelist hides do.
    buttons.push_back(button(50, 2, QRectF(0, 0, 5000, 5000)));
    // Only button 50 gets a row, so the placement has to be worked out from the full button list
    // and not from the rows. Were button 50 counted, even the empty part would no longer give (0,
    // 0).
    publishUsers(QSet<QUuid>{buttonUid(50)});
    publishButtons(buttons);

    // The value is a piece of script spliced into the object literal, so a case can leave keys out
    // altogether. The default QJSValue is undefined and stands for no callback.
    m_buttons->addButton(
            js(QStringLiteral("({partUid: '%1', onColor: '#fff', offColor: '#000', %2})")
                       .arg(partUid(1).toString(), value)),
            QJSValue());
    const FakeCommunicator::Request request = m_comm->take(QStringLiteral("buttons"));
    QCOMPARE(request.document.method, JsonAPI::Request::Post);
    const std::vector<Model::Button> sent = sentRecords(request, JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(QPointF(sent[0].x, sent[0].y), position);
    QCOMPARE(sent[0].partUid, partUid(1));
    // The client picks no uid; it learns the new one from the reply, as
    // addButtonCallbackWaitsForTheRow() shows.
    QVERIFY(sent[0].uid.isNull());
    QCOMPARE(sent[0].name, QStringLiteral("Кнопка"));
    QCOMPARE(sent[0].onColor, QStringLiteral("#fff"));
    QCOMPARE(sent[0].offColor, QStringLiteral("#000"));
    // Only the request: no row until the server publishes.
    QCOMPARE(m_buttons->rowCount(), 1);
}

void tst_ButtonsListModel::addButtonDefaults()
{
    // Without a size or colours the button's defaults go out, never NaN or "undefined".
    m_buttons->addButton(js(QStringLiteral("({partUid: '%1'})").arg(partUid(1).toString())),
                         QJSValue());
    std::vector<Model::Button> sent
            = sentRecords(m_comm->take(QStringLiteral("buttons")), JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0].width, 80.0);
    QCOMPARE(sent[0].height, 80.0);
    QCOMPARE(QPointF(sent[0].x, sent[0].y), QPointF(0, 0));
    QCOMPARE(sent[0].onColor, Model::Button().onColor);
    QCOMPARE(sent[0].offColor, Model::Button().offColor);
    QVERIFY(sent[0].visible);
    QVERIFY(!sent[0].toggle);
    // A size that is no number is as good as none.
    m_buttons->addButton(js(QStringLiteral("({partUid: '%1', width: 'wide', height: null})")
                                    .arg(partUid(1).toString())),
                         QJSValue());
    sent = sentRecords(m_comm->take(QStringLiteral("buttons")), JsonAPI::Button::fromVariant);
    // In script 'wide' turns into NaN and null into 0 when made a number; neither may reach the
    // request, and both give 80.
    QCOMPARE(sent[0].width, 80.0);
    QCOMPARE(sent[0].height, 80.0);
}

void tst_ButtonsListModel::addButtonCallbackWaitsForTheRow()
{
    publishButtons({button(1)});
    // An object without a parent that is wrapped by newQObject() would belong to the script
    // engine, whose garbage collector could delete it. m_buttons belongs to the unique_ptr, so the
    // ownership has to be settled before the wrapping.
    QJSEngine::setObjectOwnership(m_buttons.get(), QJSEngine::CppOwnership);
    m_engine->globalObject().setProperty(QStringLiteral("buttons"),
                                         m_engine->newQObject(m_buttons.get()));
    js(QStringLiteral("var got = null; var found = -2;"));
    // Looks up the row from inside the callback, which proves that the row is there at the moment
    // of the call and not just soon after.
    const QJSValue callback = js(QStringLiteral(
            "(function(uids) { got = uids; found = buttons.getIndexByUid(uids[0]); })"));
    m_buttons->addButton(js(QStringLiteral("({partUid: '%1', width: 80, height: 80})")
                                    .arg(partUid(1).toString())),
                         callback);
    // The reply names the new uid, but the button list holds only button 1, so the callback has to
    // wait.
    m_comm->replyUids(m_comm->take(QStringLiteral("buttons")), {buttonUid(2)});
    // Runs what is queued, so that the check for no call below is not passed merely because the
    // call was still pending.
    QCoreApplication::processEvents();
    QVERIFY(js(QStringLiteral("got === null")).toBool());
    // A button list without the new one: still waiting.
    publishButtons({button(1)});
    QCoreApplication::processEvents();
    QVERIFY(js(QStringLiteral("got === null")).toBool());
    publishButtons({button(1), button(2)});
    // The call may come through the event loop, so the test waits for it rather than checking at
    // once.
    QTRY_VERIFY(!js(QStringLiteral("got")).isNull());
    QCOMPARE(js(QStringLiteral("got")).toVariant().toStringList(),
             QStringList{buttonUid(2).toString()});
    QCOMPARE(js(QStringLiteral("found")).toInt(), 1);
    // A second call would overwrite this mark: the callback is used up once its row has appeared
    // and must not run for later lists.
    js(QStringLiteral("got = 'done'"));
    publishButtons({button(1), button(2)});
    QCoreApplication::processEvents();
    QCOMPARE(js(QStringLiteral("got")).toString(), QStringLiteral("done"));

    // A refused add never calls back.
    js(QStringLiteral("got = null"));
    m_buttons->addButton(js(QStringLiteral("({partUid: '%1'})").arg(partUid(1).toString())),
                         callback);
    m_comm->replyErrors(m_comm->take(QStringLiteral("buttons")),
                        {{"refused", "Refused", ""}});
    publishButtons({button(1), button(2)});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(js(QStringLiteral("got === null")).toBool());
}

void tst_ButtonsListModel::geometryAndMoves()
{
    publishButtons({button(1, 1, QRectF(10, 10, 50, 50)), button(2, 1, QRectF(100, 10, 50, 50)),
                    button(3, 1, QRectF(200, 10, 50, 50))});
    // A negative x is accepted, and the whole record goes out, with name, colours and part taken
    // from the row.
    m_buttons->changeButtonGeometry(buttonUid(2).toString(), -5, 6, 7, 8);
    std::vector<Model::Button> sent
            = sentRecords(m_comm->take(QStringLiteral("buttons")), JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 1u);
    QCOMPARE(sent[0], button(2, 1, QRectF(-5, 6, 7, 8)));
    m_buttons->changeButtonGeometry(buttonUid(9).toString(), 1, 2, 3, 4);
    m_buttons->changeButtonGeometry(QStringLiteral("no uid"), 1, 2, 3, 4);
    QVERIFY(m_comm->requests.isEmpty());

    // Row order, a uid listed twice moves once, no bound.
    m_buttons->moveButtonsByOffset({buttonUid(3).toString(), buttonUid(1).toString(),
                                    buttonUid(3).toString(), buttonUid(9).toString()},
                                   -20, 5000);
    const FakeCommunicator::Request move = m_comm->take(QStringLiteral("buttons"));
    QCOMPARE(move.document.method, JsonAPI::Request::Post);
    sent = sentRecords(move, JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 2u);
    // Both buttons travel in one request. The offset is added to each position: button 1 goes from
    // (10, 10) to (-10, 5010), button 3 from (200, 10) to (180, 5010); the unknown uid 9 is left
    // out.
    QCOMPARE(sent[0], button(1, 1, QRectF(-10, 5010, 50, 50)));
    QCOMPARE(sent[1], button(3, 1, QRectF(180, 5010, 50, 50)));
    // With no known uid left, no request is sent at all, not an empty one.
    m_buttons->moveButtonsByOffset({buttonUid(9).toString()}, 1, 1);
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_ButtonsListModel::changeButton()
{
    publishButtons({button(1, 1, QRectF(10, 20, 30, 40))});
    // The script's defaultVisible lands in the record's visible field. The object carries no
    // geometry and no part, so these have to come from the row.
    m_buttons->changeButton(js(QStringLiteral(
            "({uid: '%1', name: 'Night', toggle: true, onColor: 'red', offColor: 'blue',"
            " defaultVisible: false, actions: []})")
                                       .arg(buttonUid(1).toString())));
    const std::vector<Model::Button> sent
            = sentRecords(m_comm->take(QStringLiteral("buttons")), JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 1u);
    Model::Button expected = button(1, 1, QRectF(10, 20, 30, 40), QStringLiteral("Night"));
    expected.toggle = true;
    expected.onColor = QStringLiteral("red");
    expected.offColor = QStringLiteral("blue");
    expected.visible = false;
    QCOMPARE(sent[0], expected);
    // Without "uid", or for a uid without a row, nothing goes out.
    m_buttons->changeButton(js(QStringLiteral("({name: 'x'})")));
    m_buttons->changeButton(
            js(QStringLiteral("({uid: '%1', name: 'x'})").arg(buttonUid(7).toString())));
    QVERIFY(m_comm->requests.isEmpty());
}

void tst_ButtonsListModel::setButtonStateAndRemove()
{
    // A press goes out as a state without a visibility, whether or not a row exists.
    m_buttons->setButtonState(buttonUid(4), 1);
    const FakeCommunicator::Request press = m_comm->take(QStringLiteral("button_states"));
    QCOMPARE(press.document.method, JsonAPI::Request::Post);
    QCOMPARE(press.document.data.size(), 1u);
    const Model::ButtonState state = JsonAPI::ButtonState::fromVariant(press.document.data[0]);
    QCOMPARE(state.uid, buttonUid(4));
    QCOMPARE(state.state, std::optional<int>(1));
    QCOMPARE(state.visible, std::optional<bool>());

    // These buttons have no rows here either: the uids go out all the same, in the order given.
    m_buttons->removeButtons({buttonUid(1).toString(), buttonUid(2).toString()});
    FakeCommunicator::Request removal = m_comm->take(QStringLiteral("buttons"));
    QCOMPARE(removal.document.method, JsonAPI::Request::Delete);
    std::vector<Model::Button> sent = sentRecords(removal, JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 2u);
    QCOMPARE(sent[0].uid, buttonUid(1));
    QCOMPARE(sent[1].uid, buttonUid(2));
    // An empty list still asks.
    m_buttons->removeButtons({});
    removal = m_comm->take(QStringLiteral("buttons"));
    QCOMPARE(removal.document.method, JsonAPI::Request::Delete);
    QVERIFY(removal.document.data.empty());
}



namespace {

QUuid zoneUid(quint32 number)
{
    return QUuid(0x20000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid deviceUid(quint32 number)
{
    return QUuid(0xd0000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUuid blueprintUid(quint32 number)
{
    return QUuid(0xbb000000u + number, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The blueprints a case's actions name by number: 1 writes power, 2 sets the mode, 3 runs 2,
// 4 runs 1, 5 runs itself; 9 is none the client knows.
Model::ActionBlueprint numberedBlueprint(quint32 number)
{
    // Holds nodes only, without wires or settings: what a blueprint does is told by the type names
    // of its nodes. A number without a case gives a blueprint without nodes.
    Model::ActionBlueprint blueprint(QStringLiteral("Blueprint %1").arg(number), blueprintUid(number));
    const auto node = [&blueprint](const QString &type) {
        blueprint.nodes.emplace_back(QUuid::createUuid(), type);
    };
    switch (number) {
    case 1:
        node(QStringLiteral("type/integer"));
        node(QStringLiteral("output"));
        break;
    case 2:
        node(QStringLiteral("output_mode"));
        break;
    case 3:
        // A nested blueprint is named by the uid inside the node's type, so finding out what 3
        // does means following it to 2.
        node(QStringLiteral("nested_action/") + blueprintUid(2).toString());
        break;
    case 4:
        node(QStringLiteral("nested_action/") + blueprintUid(1).toString());
        break;
    case 5:
        // The reference back to itself stands before the output: a search that follows nested
        // blueprints has to end despite the loop, and still take the output after it into account.
        node(QStringLiteral("nested_action/") + blueprintUid(5).toString());
        node(QStringLiteral("output"));
        break;
    // Writes that do not wait for a device's manual mode, beside a zone output.
    case 6:
        node(QStringLiteral("output"));
        node(QStringLiteral("indicator"));
        break;
    case 7:
        node(QStringLiteral("output"));
        node(QStringLiteral("zone_state"));
        break;
    case 8:
        node(QStringLiteral("button"));
        break;
    case 9:
        node(QStringLiteral("systemlog_output"));
        break;
    case 10:
        node(QStringLiteral("nested_action/") + blueprintUid(7).toString());
        break;
    }
    return blueprint;
}

} // namespace

// A button runs its actions in manual mode, and a device takes their values only while it is
// in manual mode: a press over zones that are all in automatic mode changes no device, and the
// operator reads so; the press is sent all the same. Zones 1 and 2 each hold a device, zone 3
// none.
void tst_ButtonsListModel::pressThatChangesNothingIsSaid_data()
{
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<int>("state");
    // Each action: the blueprint's number, then the numbers of its zones.
    QTest::addColumn<QList<QList<int>>>("actions");
    // The devices listed are in manual mode, the others in automatic. Device 1 lies in zone 1 and
    // device 2 in zone 2, so the numbers also tell the zone.
    QTest::addColumn<QList<int>>("manualDevices");
    // "momentary" or "toggle" for what is said, with the zones it names; empty for nothing.
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("zones");

    using Actions = QList<QList<int>>;
    QTest::addRow("momentary over an automatic zone")
            << false << 1 << Actions{{1, 1}} << QList<int>{} << "momentary" << "Сборочный участок";
    QTest::addRow("toggle switched on over an automatic zone")
            << true << 1 << Actions{{1, 1}} << QList<int>{} << "toggle" << "Сборочный участок";
    // State 0 is a switch-off here and a release in the next case; nothing is said for it, even
    // with zone 1 in automatic mode.
    QTest::addRow("toggle switched off") << true << 0 << Actions{{1, 1}} << QList<int>{} << ""
                                         << "";
    QTest::addRow("momentary released") << false << 0 << Actions{{1, 1}} << QList<int>{} << ""
                                        << "";
    QTest::addRow("the zone in manual mode") << false << 1 << Actions{{1, 1}} << QList<int>{1}
                                             << "" << "";
    // Device 2 lies in zone 2, which the action does not touch, so its manual mode does not count.
    QTest::addRow("a manual device of another zone")
            << false << 1 << Actions{{1, 1}} << QList<int>{2} << "momentary" << "Сборочный участок";
    // Blueprint 1 with zones 2 and 1: although the action lists zone 2 first, the message names
    // zone 1 first.
    QTest::addRow("two automatic zones, named in order")
            << false << 1 << Actions{{1, 2, 1}} << QList<int>{} << "momentary"
            << "Сборочный участок, Склад";
    // One manual device in either of the action's zones is enough to keep the message away.
    QTest::addRow("the later of two zones in manual mode")
            << false << 1 << Actions{{1, 1, 2}} << QList<int>{2} << "" << "";
    QTest::addRow("the later action's zone in manual mode")
            << false << 1 << Actions{{1, 1}, {1, 2}} << QList<int>{2} << "" << "";
    QTest::addRow("an action that sets the mode") << false << 1 << Actions{{2, 1}, {1, 1}}
                                                  << QList<int>{} << "" << "";
    // Together with the case before: the action that sets the mode may come first or second, and
    // the message is withheld both times.
    QTest::addRow("a later action that sets the mode") << false << 1 << Actions{{1, 1}, {2, 1}}
                                                       << QList<int>{} << "" << "";
    QTest::addRow("a nested blueprint that sets the mode")
            << false << 1 << Actions{{3, 1}} << QList<int>{} << "" << "";
    QTest::addRow("a nested blueprint that writes power")
            << false << 1 << Actions{{4, 1}} << QList<int>{} << "momentary" << "Сборочный участок";
    QTest::addRow("a blueprint that runs itself") << false << 1 << Actions{{5, 1}} << QList<int>{}
                                                  << "momentary" << "Сборочный участок";
    // Blueprint 99 is not among those published. The client cannot tell what it would do, so it
    // says nothing rather than something possibly wrong.
    QTest::addRow("a blueprint the client does not know")
            << false << 1 << Actions{{99, 1}} << QList<int>{} << "" << "";
    // What the press writes past the devices' mode rule is a change all the same.
    QTest::addRow("an action that writes an indicator")
            << false << 1 << Actions{{6, 1}} << QList<int>{} << "" << "";
    QTest::addRow("an action that writes a zone's state")
            << false << 1 << Actions{{7, 1}} << QList<int>{} << "" << "";
    QTest::addRow("a later action that writes a button")
            << true << 1 << Actions{{1, 1}, {8, 1}} << QList<int>{} << "" << "";
    QTest::addRow("an action that writes the journal")
            << false << 1 << Actions{{9, 1}} << QList<int>{} << "" << "";
    QTest::addRow("a nested blueprint that writes a zone's state")
            << false << 1 << Actions{{10, 1}} << QList<int>{} << "" << "";
    QTest::addRow("actions without zones") << false << 1 << Actions{{1}} << QList<int>{} << ""
                                           << "";
    QTest::addRow("no actions") << false << 1 << Actions{} << QList<int>{} << "" << "";
    // Zone 3 holds no device that could be in manual mode, so the press is reported for it too.
    QTest::addRow("a zone without devices") << false << 1 << Actions{{1, 3}} << QList<int>{}
                                            << "momentary" << "Пустая зона";
}

void tst_ButtonsListModel::pressThatChangesNothingIsSaid()
{
    QFETCH(bool, toggle);
    QFETCH(int, state);
    QFETCH(QList<QList<int>>, actions);
    QFETCH(QList<int>, manualDevices);
    QFETCH(QString, said);
    QFETCH(QString, zones);

    const QStringList zoneNames{QStringLiteral("Сборочный участок"), QStringLiteral("Склад"),
                                QStringLiteral("Пустая зона")};
    std::vector<Model::Zone> zoneRecords;
    for (quint32 number = 1; number <= 3; ++number) {
        Model::Zone zone;
        zone.uid = zoneUid(number);
        zone.partUid = partUid(1);
        zone.name = zoneNames[int(number) - 1];
        zoneRecords.push_back(zone);
    }
    m_comm->publish("zones", entities(zoneRecords, JsonAPI::Zone::toVariant));
    std::vector<JsonAPI::Entity> devices;
    std::vector<Model::DeviceMode> modes;
    for (quint32 number = 1; number <= 2; ++number) {
        const Model::DeviceDescriptor device(QUrl(QStringLiteral("Lamp.qml")), deviceUid(number),
                                             zoneUid(number), 1,
                                             Model::TypedValue::fromInteger(number), {}, QUuid());
        // The converter takes the client version as a second argument here, so each record is
        // wrapped by hand instead of going through entities().
        devices.push_back(JsonAPI::Entity::fromVariant(JsonAPI::DeviceDescriptor::toVariant(
                device, JsonBackendCommunicator::clientVersion())));
        modes.emplace_back(deviceUid(number), manualDevices.contains(int(number))
                                                      ? Model::DeviceMode::Manual
                                                      : Model::DeviceMode::Auto);
    }
    m_comm->publish("devices", devices);
    m_comm->publish("device_modes", entities(modes, JsonAPI::DeviceMode::toVariant));
    std::vector<JsonAPI::Entity> blueprints;
    for (quint32 number : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
        blueprints.push_back(JsonAPI::Entity::fromVariant(JsonAPI::ActionBlueprint::toVariant(
                numberedBlueprint(number), JsonBackendCommunicator::clientVersion())));
    m_comm->publish("blueprints/ru_RU", blueprints);

    Model::Button pressed = button(1, 1, QRectF(0, 0, 80, 80), QStringLiteral("Half power"));
    pressed.toggle = toggle;
    for (const QList<int> &action : actions) {
        QSet<QUuid> uids;
        // Entry 0 is the blueprint's number and the zones start at 1: {1, 2, 1} gives blueprint 1
        // with the zones 2 and 1.
        for (qsizetype i = 1; i < action.size(); ++i)
            uids.insert(zoneUid(quint32(action[i])));
        pressed.blueprints.emplace_back(blueprintUid(quint32(action.first())),
                                        std::vector<Model::ExposedPropertyValue>{}, uids);
    }
    publishParts({{partUid(1), QStringLiteral("Hall")}});
    publishButtons({pressed});
    QCOMPARE(m_buttons->rowCount(), 1);
    // Guards the cases that expect silence: a blueprint the client lacks also leads to silence, so
    // a failed publish would let them pass for the wrong reason.
    QCOMPARE(m_comm->cache().blueprints().size(), 10u);
    QCOMPARE(m_comm->cache().deviceModes().size(), 2);

    QSignalSpy told(m_buttons.get(), &ButtonsListModel::pressChangedNothing);
    m_buttons->setButtonState(pressed.uid, state);
    // The press goes to the server whatever it will change.
    const FakeCommunicator::Request press = m_comm->take(QStringLiteral("button_states"));
    QCOMPARE(press.document.data.size(), 1u);
    QCOMPARE(JsonAPI::ButtonState::fromVariant(press.document.data[0]).state,
             std::optional<int>(state));
    if (said.isEmpty()) {
        QCOMPARE(told.size(), 0);
        return;
    }
    QCOMPARE(told.size(), 1);
    const QString text = told.first().first().toString();
    // The two openings part ways right after the button's name, so startsWith() tells the toggle's
    // text from the momentary one's.
    const QString opening = said == u"toggle"
            ? QStringLiteral("Кнопка «Half power» зажата, но пока ничего не изменила")
            : QStringLiteral("Кнопка «Half power» ничего не изменила");
    QVERIFY2(text.startsWith(opening), qPrintable(text));
    // The brackets close off the list: an extra zone before or after the expected ones would break
    // the match.
    QVERIFY2(text.contains(u'[' + zones + u']'), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("ручно")), qPrintable(text));
}

// A button stored with a size below 0 before the server refused one is shown as 0 wide or
// high, and a move sends that 0: the server takes it, where it would refuse the old size.
void tst_ButtonsListModel::oldNegativeSizesShownAsZero()
{
    // Width 0, width -30 and height -0.5: the first is already at the limit, the others fall below
    // it in one dimension each.
    publishButtons({button(1, 1, QRectF(10, 10, 0, 40)), button(2, 1, QRectF(100, 10, -30, 40)),
                    button(3, 1, QRectF(200, 10, 50, -0.5))});
    QCOMPARE(m_buttons->rowCount(), 3);
    QCOMPARE(role(0, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::WidthRole).toDouble(), 0.0);
    QCOMPARE(role(1, Roles::HeightRole).toDouble(), 40.0);
    QCOMPARE(role(2, Roles::WidthRole).toDouble(), 50.0);
    QCOMPARE(role(2, Roles::HeightRole).toDouble(), 0.0);

    // The offset of 5 takes y from 10 to 15. Button 2 keeps x = 100: its width of -30 is raised to
    // 0 and the rectangle is not normalised, which would make it start at 70.
    m_buttons->moveButtonsByOffset({buttonUid(2).toString(), buttonUid(3).toString()}, 0, 5);
    const std::vector<Model::Button> sent
            = sentRecords(m_comm->take(QStringLiteral("buttons")), JsonAPI::Button::fromVariant);
    QCOMPARE(sent.size(), 2u);
    QVERIFY(sent[0] == button(2, 1, QRectF(100, 15, 0, 40)));
    QVERIFY(sent[1] == button(3, 1, QRectF(200, 15, 50, 0)));
}

// The class with Q_OBJECT is defined in this .cpp, so its .moc has to be included after it.
TARVIK_TEST_MAIN(tst_ButtonsListModel)
#include "tst_buttonslistmodel.moc"
