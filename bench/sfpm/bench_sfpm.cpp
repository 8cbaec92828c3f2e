// The QML sort-filter proxy on a list of 10,000 names: changing a fixed-string RegExpFilter's
// pattern refilters every row. Beside it, in the same run, QSortFilterProxyModel's own
// setFilterFixedString on the same rows: the least a proxy does for that change. The goal: the
// QML proxy takes at most 1.5 times as long. The same change through an ExpressionFilter
// (a JavaScript call per row) is printed beside them, without a goal.
//
// Run: bench_sfpm [repetitions]. Each figure is the median of the repetitions.
#include "models/qqmlsortfilterproxymodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "../common/benchtiming.h"

namespace {

using BenchTiming::medianMs;

constexpr int rowCount = 10000;
// Two patterns that each keep a tenth of the rows, so every change moves rows both ways.
const QString patterns[2] = {QStringLiteral("7."), QStringLiteral("3.")};

// A change counts as done once queued refilters have run and the proxy has counted its rows.
void settle(QAbstractItemModel &proxy)
{
    QCoreApplication::processEvents();
    (void)proxy.rowCount();
}

std::unique_ptr<QObject> makeProxy(QQmlEngine &engine, const QByteArray &filter)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport SortFilterProxyModel 0.2\n"
                      "SortFilterProxyModel { property string pattern: \"\"\n"
                      "    sourceModel: names\n    filters: "
                              + filter + " }",
                      QUrl(QStringLiteral("file:///bench.qml")));
    std::unique_ptr<QObject> proxy(component.create());
    if (!proxy)
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return proxy;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 41;
    qqsfpm::registerQmlTypes();

    QStandardItemModel names;
    names.setItemRoleNames({{Qt::DisplayRole, "name"}});
    for (int i = 0; i < rowCount; ++i)
        names.appendRow(new QStandardItem(QStringLiteral("Светильник %1.%2").arg(i % 10).arg(i)));

    QSortFilterProxyModel plain;
    plain.setSourceModel(&names);
    plain.setFilterRole(Qt::DisplayRole);
    const double plainMs = medianMs(repetitions, [&plain](int i) {
        plain.setFilterFixedString(patterns[i % 2]);
        settle(plain);
    });

    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("names"), &names);
    const std::unique_ptr<QObject> fixed = makeProxy(
            engine, "RegExpFilter { roleName: \"name\"; syntax: RegExpFilter.FixedString;"
                    " }");
    const std::unique_ptr<QObject> expression = makeProxy(
            engine, "ExpressionFilter { expression: name.indexOf(pattern) >= 0 }");
    if (!fixed || !expression)
        return 1;
    auto *fixedProxy = qobject_cast<QAbstractItemModel *>(fixed.get());
    if (!fixedProxy)
        return 1;
    QQmlListReference list(fixed.get(), "filters");
    if (list.count() != 1)
        return 1;
    QObject *regExpFilter = list.at(0);
    auto *expressionProxy = qobject_cast<QAbstractItemModel *>(expression.get());
    const double fixedMs = medianMs(repetitions, [regExpFilter, fixedProxy](int i) {
        regExpFilter->setProperty("pattern", patterns[i % 2]);
        settle(*fixedProxy);
    });
    const double expressionMs = medianMs(repetitions, [&expression, expressionProxy](int i) {
        expression->setProperty("pattern", patterns[i % 2]);
        settle(*expressionProxy);
    });

    // Both proxies must show the same rows, or the figures compare different work.
    plain.setFilterFixedString(patterns[0]);
    regExpFilter->setProperty("pattern", patterns[0]);
    const int plainRows = plain.rowCount();
    settle(*fixedProxy);
    const int fixedRows = fixedProxy->rowCount();
    std::printf("rows %d, repetitions %d (median), visible after the change: plain %d, RegExpFilter %d\n",
                rowCount, repetitions, plainRows, fixedRows);
    std::printf("QSortFilterProxyModel::setFilterFixedString  %8.3f ms\n", plainMs);
    std::printf("RegExpFilter (FixedString)                   %8.3f ms  ratio %.2f (goal <= 1.5)\n",
                fixedMs, fixedMs / plainMs);
    std::printf("ExpressionFilter                             %8.3f ms  ratio %.2f (no goal)\n",
                expressionMs, expressionMs / plainMs);
    return plainRows == fixedRows ? 0 : 2;
}
