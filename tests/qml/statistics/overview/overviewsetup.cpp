// The setup of the overview columns' QML suite: a communicator that stays disconnected as the
// client context's (the statistics providers find it there), the statistics singletons and
// types registered as the shell registers them, and "OverviewTestSupport", through which a
// test file publishes its own stand-ins for the shell's list models (devicesListModel,
// zonesListModel) before it makes a column.
#include "fakecommunicator.h"

#include "communicator/clientcontext.h"
#include "models/statistics/statisticschartshelper.h"
#include "models/statistics/statisticsinfoprovider.h"
#include "models/statistics/statisticsprovider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardItemModel>

#include <memory>

namespace {

class OverviewTestSupport : public QObject
{
    Q_OBJECT

public:
    // Publishes `value` under `name` in the root context of the engine that made `from`.
    Q_INVOKABLE bool publish(QObject *from, const QString &name, const QVariant &value)
    {
        QQmlEngine *engine = qmlEngine(from);
        if (!engine)
            return false;
        engine->rootContext()->setContextProperty(name, value);
        return true;
    }

    // A list model of `rows` (maps of role to value) whose values reach QML as they are given
    // (a list stays a list, as the shell's models give a zone's schedule names); a QML
    // ListModel would turn a list into a nested model. Owned by `from`.
    Q_INVOKABLE QObject *rowsModel(QObject *from, const QVariantList &rows)
    {
        auto *model = new QStandardItemModel(from);
        QHash<int, QByteArray> roles;
        for (const QVariant &row : rows) {
            auto *item = new QStandardItem;
            const QVariantMap values = row.toMap();
            for (auto value = values.cbegin(); value != values.cend(); ++value) {
                int role = roles.key(value.key().toUtf8(), -1);
                if (role < 0) {
                    role = Qt::UserRole + 1 + int(roles.size());
                    roles.insert(role, value.key().toUtf8());
                }
                item->setData(value.value(), role);
            }
            model->appendRow(item);
        }
        model->setItemRoleNames(roles);
        return model;
    }
};

struct Setup
{
    FakeCommunicator communicator{nullptr, true};
    std::unique_ptr<ClientContext::Scope> context;
    OverviewTestSupport support;
};

Setup *setup = nullptr;

} // namespace

bool tarvikQmlTestStart()
{
    setup = new Setup;
    setup->context = std::make_unique<ClientContext::Scope>(
            ClientContext::Objects{&setup->communicator, nullptr, nullptr});
    qmlRegisterSingletonType<StatisticsInfoProvider>(
            "StatisticsInfoProvider", 1, 0, "StatisticsInfoProvider",
            [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                return new StatisticsInfoProvider(engine);
            });
    qmlRegisterType<StatisticsProvider>("StatisticsProvider", 1, 0, "StatisticsProvider");
    qmlRegisterType<StatisticsChartsHelper>("StatisticsChartsHelper", 1, 0,
                                            "StatisticsChartsHelper");
    qmlRegisterSingletonInstance("OverviewTestSupport", 1, 0, "OverviewTestSupport",
                                 &setup->support);
    return true;
}

void tarvikQmlTestEngine(QQmlEngine *engine)
{
    // Empty until a test publishes its own.
    engine->rootContext()->setContextProperty(QStringLiteral("devicesListModel"), QVariant());
    engine->rootContext()->setContextProperty(QStringLiteral("zonesListModel"), QVariant());
}

void tarvikQmlTestFinish()
{
    delete setup;
    setup = nullptr;
}

#include "overviewsetup.moc"
