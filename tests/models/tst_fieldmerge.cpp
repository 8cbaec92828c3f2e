// The merge of an editor's fields with another station's save: a table of one field each way
// it can go (left alone, edited here, changed on the server, both, to the same value), as a
// plain value, inside a map of parameters and as an entry of a keyed list added or removed on
// either side; the fields an editor shows with a default the server does not hold; the
// values that count as the same; the edits alone; and the paths into a record.
#include "models/fieldmerge.h"

#include "tarviktest.h"

#include <QPointF>
#include <QRectF>

using namespace Qt::StringLiterals;

namespace {

// A missing value in the table's records.
const QVariant none;

// A record of the one field "f" (nothing when `value` is missing) and a neighbour that no
// side changes.
QVariantMap record(const QVariant &value)
{
    QVariantMap map{{u"other"_s, 1}};
    if (value.isValid())
        map.insert(u"f"_s, value);
    return map;
}

} // namespace

class tst_FieldMerge : public QObject
{
    Q_OBJECT

private slots:
    void oneField_data();
    void oneField();
    void mapMergedKeyByKey();
    void entryOfAKeyedList_data();
    void entryOfAKeyedList();
    void entryRemovedOnOneSideChangedOnTheOther();
    void defaultShownForAFieldTheServerLacks();
    void same_data();
    void same();
    void editsAlone();
    void paths();
    void clashStandsUntilTheServerAgrees();
};

void tst_FieldMerge::oneField_data()
{
    QTest::addColumn<QVariant>("base");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("latest");
    QTest::addColumn<QVariant>("merged");
    QTest::addColumn<QString>("outcome");

    QTest::addRow("left alone") << QVariant(15) << QVariant(15) << QVariant(15) << QVariant(15)
                                << u""_s;
    QTest::addRow("edited here") << QVariant(15) << QVariant(20) << QVariant(15) << QVariant(20)
                                 << u""_s;
    QTest::addRow("changed on the server")
            << QVariant(15) << QVariant(15) << QVariant(30) << QVariant(30) << u"taken"_s;
    QTest::addRow("both, differently")
            << QVariant(15) << QVariant(20) << QVariant(30) << QVariant(20) << u"clash"_s;
    QTest::addRow("both, to the same value")
            << QVariant(15) << QVariant(20) << QVariant(20) << QVariant(20) << u"agreed"_s;
    QTest::addRow("a text") << QVariant(u"Переговорная"_s) << QVariant(u"Переговорная"_s)
                            << QVariant(u"Meeting A"_s) << QVariant(u"Meeting A"_s) << u"taken"_s;
    QTest::addRow("a list, whole")
            << QVariant(QVariantList{1, 2}) << QVariant(QVariantList{1, 2, 3})
            << QVariant(QVariantList{2}) << QVariant(QVariantList{1, 2, 3}) << u"clash"_s;
    QTest::addRow("a rectangle") << QVariant(QRectF(0, 0, 4, 4)) << QVariant(QRectF(0, 0, 4, 4))
                                 << QVariant(QRectF(1, 1, 4, 4)) << QVariant(QRectF(1, 1, 4, 4))
                                 << u"taken"_s;
    QTest::addRow("added on the server") << none << none << QVariant(7) << QVariant(7)
                                         << u"taken"_s;
    QTest::addRow("removed on the server") << QVariant(7) << QVariant(7) << none << none
                                           << u"taken"_s;
    QTest::addRow("added here") << none << QVariant(7) << none << QVariant(7) << u""_s;
    QTest::addRow("removed here") << QVariant(7) << none << QVariant(7) << none << u""_s;
    QTest::addRow("removed here, changed on the server")
            << QVariant(7) << none << QVariant(8) << none << u"clash"_s;
    QTest::addRow("changed here, removed on the server")
            << QVariant(7) << QVariant(9) << none << QVariant(9) << u"clash"_s;
    QTest::addRow("added on both, differently")
            << none << QVariant(1) << QVariant(2) << QVariant(1) << u"clash"_s;
}

// One field of a record merged with the server's latest: the neighbour that no side changed
// stays, and the outcome names the field under the one list that fits.
void tst_FieldMerge::oneField()
{
    QFETCH(QVariant, base);
    QFETCH(QVariant, shown);
    QFETCH(QVariant, latest);
    QFETCH(QVariant, merged);
    QFETCH(QString, outcome);

    const FieldMerge::Outcome result = FieldMerge::merge(record(base), record(shown), record(latest));
    QCOMPARE(result.merged, record(merged));
    QCOMPARE(result.taken, outcome == u"taken"_s ? QStringList{u"f"_s} : QStringList());
    QCOMPARE(result.clashes, outcome == u"clash"_s ? QStringList{u"f"_s} : QStringList());
    QCOMPARE(result.agreed, outcome == u"agreed"_s ? QStringList{u"f"_s} : QStringList());
}

// A device's parameters: the repeat interval the other station set and the polling switched
// off here both reach the save, and a clash is named by its path.
void tst_FieldMerge::mapMergedKeyByKey()
{
    const QVariantMap base{{u"address"_s, 3},
                           {u"data"_s, QVariantMap{{u"repeat"_s, 15000}, {u"poll"_s, true}}}};
    QVariantMap shown = base;
    shown.insert(u"data"_s, QVariantMap{{u"repeat"_s, 15000}, {u"poll"_s, false}});
    QVariantMap latest = base;
    latest.insert(u"data"_s, QVariantMap{{u"repeat"_s, 20000}, {u"poll"_s, true}});

    FieldMerge::Outcome result = FieldMerge::merge(base, shown, latest);
    const QVariantMap wanted{{u"address"_s, 3},
                             {u"data"_s, QVariantMap{{u"repeat"_s, 20000}, {u"poll"_s, false}}}};
    QCOMPARE(result.merged, wanted);
    QCOMPARE(result.taken, QStringList{u"data.repeat"_s});
    QVERIFY(result.clashes.isEmpty());

    shown.insert(u"data"_s, QVariantMap{{u"repeat"_s, 25000}, {u"poll"_s, false}});
    result = FieldMerge::merge(base, shown, latest);
    QCOMPARE(result.merged, shown);
    QCOMPARE(result.clashes, QStringList{u"data.repeat"_s});
    QVERIFY(result.taken.isEmpty());
}

void tst_FieldMerge::entryOfAKeyedList_data()
{
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("latest");
    QTest::addColumn<QStringList>("merged");

    // A register map keyed by register: A added 30, B's page had 40.
    QTest::addRow("added on each side") << QStringList{u"10"_s} << QStringList{u"10"_s, u"40"_s}
                                        << QStringList{u"10"_s, u"30"_s}
                                        << QStringList{u"10"_s, u"30"_s, u"40"_s};
    QTest::addRow("removed here, added there")
            << QStringList{u"10"_s, u"20"_s} << QStringList{u"10"_s}
            << QStringList{u"10"_s, u"20"_s, u"30"_s} << QStringList{u"10"_s, u"30"_s};
    QTest::addRow("removed there, the last one")
            << QStringList{u"10"_s, u"20"_s, u"30"_s} << QStringList{u"10"_s, u"20"_s, u"30"_s}
            << QStringList{u"10"_s, u"20"_s} << QStringList{u"10"_s, u"20"_s};
    QTest::addRow("all removed here") << QStringList{u"10"_s, u"20"_s} << QStringList()
                                      << QStringList{u"10"_s, u"20"_s} << QStringList();
}

// Entries keyed by what tells them apart: what each side added or removed is kept beside
// the other's, and the list removed here to the last entry stays empty.
void tst_FieldMerge::entryOfAKeyedList()
{
    QFETCH(QStringList, base);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, latest);
    QFETCH(QStringList, merged);

    const auto entries = [](const QStringList &keys) {
        QVariantMap map;
        for (const QString &key : keys)
            map.insert(key, QVariantMap{{u"target"_s, key + u"-uid"_s}});
        return QVariantMap{{u"port"_s, 502}, {u"items"_s, map}};
    };
    const FieldMerge::Outcome result
            = FieldMerge::merge(entries(base), entries(shown), entries(latest));
    QCOMPARE(result.merged.value(u"items"_s).toMap().keys(), merged);
    QCOMPARE(result.merged.value(u"port"_s), QVariant(502));
    QVERIFY(result.clashes.isEmpty());
}

// An entry that the server removed while it was changed here stays whole, as changed here,
// and is a clash; one removed here while the server changed it stays removed.
void tst_FieldMerge::entryRemovedOnOneSideChangedOnTheOther()
{
    const QVariantMap entry{{u"type"_s, 2}, {u"address"_s, 0}, {u"uid"_s, u"b3"_s}};
    QVariantMap changed = entry;
    changed.insert(u"uid"_s, u"b9"_s);
    const QVariantMap base{{u"items"_s, QVariantMap{{u"2:0"_s, entry}}}};
    const QVariantMap none{{u"items"_s, QVariantMap()}};
    const QVariantMap edited{{u"items"_s, QVariantMap{{u"2:0"_s, changed}}}};

    FieldMerge::Outcome result = FieldMerge::merge(base, edited, none);
    QCOMPARE(result.merged, edited);
    QCOMPARE(result.clashes, QStringList{u"items.2:0"_s});

    result = FieldMerge::merge(base, none, edited);
    QCOMPARE(result.merged, none);
    QCOMPARE(result.clashes, QStringList{u"items.2:0.uid"_s});

    // What the server put into the entry removed here neither brings back a part of it (a
    // mode without the type and address that tell what the entry is) nor goes unnamed.
    QVariantMap grown = entry;
    grown.insert(u"mode"_s, 3);
    result = FieldMerge::merge(base, none, QVariantMap{{u"items"_s, QVariantMap{{u"2:0"_s, grown}}}});
    QCOMPARE(result.merged, none);
    QCOMPARE(result.clashes, QStringList{u"items.2:0.mode"_s});
    QVERIFY(result.taken.isEmpty());
}

// The editor shows a default where the server holds nothing: unchanged, it is no edit, and
// the server's value, once it has one, is taken.
void tst_FieldMerge::defaultShownForAFieldTheServerLacks()
{
    const QVariantMap server{{u"other"_s, 1}};
    const QVariantMap began{{u"other"_s, 1}, {u"f"_s, 5}};
    FieldMerge::Outcome result = FieldMerge::merge(server, began, began, server);
    QCOMPARE(result.merged, server);
    QVERIFY(result.taken.isEmpty());

    const QVariantMap latest{{u"other"_s, 1}, {u"f"_s, 9}};
    result = FieldMerge::merge(server, began, began, latest);
    QCOMPARE(result.merged, latest);
    QCOMPARE(result.taken, QStringList{u"f"_s});

    QVariantMap shown = began;
    shown.insert(u"f"_s, 6);
    result = FieldMerge::merge(server, began, shown, latest);
    QCOMPARE(result.merged, shown);
    QCOMPARE(result.clashes, QStringList{u"f"_s});
}

void tst_FieldMerge::same_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");

    QTest::addRow("int and double") << QVariant(15000) << QVariant(15000.0) << true;
    QTest::addRow("int and another double") << QVariant(15000) << QVariant(15000.5) << false;
    QTest::addRow("unsigned and long long") << QVariant(7u) << QVariant(qlonglong(7)) << true;
    QTest::addRow("missing and null") << none << QVariant::fromValue(nullptr) << true;
    QTest::addRow("missing and empty text") << none << QVariant(QString()) << false;
    QTest::addRow("missing and zero") << none << QVariant(0) << false;
    QTest::addRow("text and number") << QVariant(u"1"_s) << QVariant(1) << false;
    QTest::addRow("lists of numbers") << QVariant(QVariantList{1, 2.0}) << QVariant(QVariantList{1.0, 2})
                                      << true;
    QTest::addRow("lists, later item") << QVariant(QVariantList{1, 2}) << QVariant(QVariantList{1, 3})
                                       << false;
    QTest::addRow("lists of other lengths")
            << QVariant(QVariantList{1, 2}) << QVariant(QVariantList{1, 2, 3}) << false;
    QTest::addRow("maps with a null entry")
            << QVariant(QVariantMap{{u"a"_s, 1}})
            << QVariant(QVariantMap{{u"a"_s, 1.0}, {u"b"_s, QVariant::fromValue(nullptr)}}) << true;
    QTest::addRow("maps, later key") << QVariant(QVariantMap{{u"a"_s, 1}, {u"b"_s, 2}})
                                     << QVariant(QVariantMap{{u"a"_s, 1}, {u"b"_s, 3}}) << false;
    QTest::addRow("maps, a key more") << QVariant(QVariantMap{{u"a"_s, 1}})
                                      << QVariant(QVariantMap{{u"a"_s, 1}, {u"b"_s, 0}}) << false;
    QTest::addRow("points") << QVariant(QPointF(1, 2)) << QVariant(QPointF(1, 2)) << true;
    QTest::addRow("other points") << QVariant(QPointF(1, 2)) << QVariant(QPointF(2, 1)) << false;
}

void tst_FieldMerge::same()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    QCOMPARE(FieldMerge::same(a, b), same);
    QCOMPARE(FieldMerge::same(b, a), same);
}

// The save of an editor whose model puts the fields onto the row: only what changed here,
// nested as in the record, an unchanged map left out.
void tst_FieldMerge::editsAlone()
{
    const QVariantMap began{{u"name"_s, u"Лампа"_s},
                            {u"address"_s, 3},
                            {u"data"_s, QVariantMap{{u"repeat"_s, 15000}, {u"poll"_s, true}}},
                            {u"params"_s, QVariantMap{{u"rotation"_s, 0}}}};
    QVariantMap shown = began;
    shown.insert(u"address"_s, 3.0);
    QCOMPARE(FieldMerge::edits(began, shown), QVariantMap());
    shown.insert(u"address"_s, 5);
    shown.insert(u"data"_s, QVariantMap{{u"repeat"_s, 15000}, {u"poll"_s, false}});
    const QVariantMap wanted{{u"address"_s, 5}, {u"data"_s, QVariantMap{{u"poll"_s, false}}}};
    QCOMPARE(FieldMerge::edits(began, shown), wanted);
}

void tst_FieldMerge::paths()
{
    QVariantMap record{{u"name"_s, u"A"_s}, {u"data"_s, QVariantMap{{u"repeat"_s, 15000}}}};
    QCOMPARE(FieldMerge::valueAt(record, u"data.repeat"_s), QVariant(15000));
    QCOMPARE(FieldMerge::valueAt(record, u"name"_s), QVariant(u"A"_s));
    QVERIFY(!FieldMerge::valueAt(record, u"name.more"_s).isValid());
    QVERIFY(!FieldMerge::valueAt(record, u"data.poll"_s).isValid());

    FieldMerge::setValueAt(record, u"data.poll"_s, false);
    FieldMerge::setValueAt(record, u"params.size"_s, 16);
    FieldMerge::setValueAt(record, u"name"_s, QVariant());
    const QVariantMap wanted{{u"data"_s, QVariantMap{{u"repeat"_s, 15000}, {u"poll"_s, false}}},
                             {u"params"_s, QVariantMap{{u"size"_s, 16}}}};
    QCOMPARE(record, wanted);
}

// A working copy read against the server again and again: a clash of one reading stands over
// the next readings while the server holds the field otherwise than the copy, whatever else
// it changes, and goes once the server came round to the copy's value.
void tst_FieldMerge::clashStandsUntilTheServerAgrees()
{
    FieldMerge::StandingClashes clashes;
    const QVariantMap base{{u"name"_s, u"Meeting A"_s}, {u"port"_s, 502}};
    QVariantMap copy = base;
    copy.insert(u"name"_s, u"Meeting B"_s);
    QVariantMap latest = base;
    latest.insert(u"name"_s, u"Meeting C"_s);
    const FieldMerge::Outcome first = clashes.merge(base, copy, latest);
    QCOMPARE(first.clashes, QStringList{u"name"_s});
    QCOMPARE(clashes.paths(), QStringList{u"name"_s});
    // The copy's base is the server's last reading now: the next one changes only the port.
    QVariantMap later = latest;
    later.insert(u"port"_s, 503);
    const FieldMerge::Outcome second = clashes.merge(latest, first.merged, later);
    QVERIFY(second.clashes.isEmpty());
    QCOMPARE(clashes.paths(), QStringList{u"name"_s});
    QCOMPARE(second.merged.value(u"port"_s), QVariant(503));
    // The server takes the copy's name: nothing stands any more.
    QVariantMap agreed = later;
    agreed.insert(u"name"_s, u"Meeting B"_s);
    clashes.merge(later, second.merged, agreed);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.paths().join(u", "_s)));
}

TARVIK_TEST_MAIN(tst_FieldMerge)
#include "tst_fieldmerge.moc"
