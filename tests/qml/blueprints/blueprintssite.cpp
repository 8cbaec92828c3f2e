// The setup of the blueprint editor's QML suite: the demonstration site with its blueprints,
// node catalogue, zones and devices loaded; the node and action sequence model types
// registered as the shell does. Beside it "FakeBlueprints": a blueprint list of its own on the
// in-process communicator, whose publications and answers a test file gives in the order it
// needs, and which makes a component that reads that list as its "actionsListModel". The
// site's communicator is the QML singleton "Backend", as the shell's is.
#include "fakecommunicator.h"
#include "qmlsuitesite.h"

#include "conversion/jsonapiblueprint.h"
#include "model/propertymanualcontrol.h"
#include "models/actionblueprintlistmodel.h"
#include "models/actionsequencelistmodel.h"
#include "models/actionslistmodel.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

class FakeBlueprints : public QObject
{
    Q_OBJECT

public:
    FakeBlueprints()
    {
        m_communicator.login();
        m_communicator.requests.clear();
    }

    // Made from `component` in a context of its own where "actionsListModel" is this list, as
    // a child of `parent` that the test file may destroy; null, with the component's errors
    // logged, when it cannot be made.
    Q_INVOKABLE QObject *create(QQmlComponent *component, QQuickItem *parent)
    {
        auto *context = new QQmlContext(component->creationContext(), parent);
        context->setContextProperty(QStringLiteral("actionsListModel"), &m_model);
        QObject *made = component->beginCreate(context);
        if (!made) {
            qWarning().noquote() << component->errorString();
            delete context;
            return nullptr;
        }
        if (auto *item = qobject_cast<QQuickItem *>(made))
            item->setParentItem(parent);
        made->setParent(parent);
        QQmlEngine::setObjectOwnership(made, QQmlEngine::JavaScriptOwnership);
        component->completeCreate();
        return made;
    }

    // Publishes the list as the server does: each entry's "uid", "name" and "system".
    Q_INVOKABLE void publish(const QVariantList &rows)
    {
        std::vector<JsonAPI::Entity> entities;
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            Model::ActionBlueprint blueprint(map.value(QStringLiteral("name")).toString(),
                                             QUuid::fromString(map.value(QStringLiteral("uid")).toString()));
            blueprint.system = map.value(QStringLiteral("system")).toBool();
            entities.push_back(JsonAPI::Entity::fromVariant(JsonAPI::ActionBlueprint::toVariant(
                    blueprint, JsonBackendCommunicator::clientVersion())));
        }
        m_communicator.publish("blueprints/ru_RU", entities);
    }

    // The name of the blueprint the oldest unanswered add sends; empty without one.
    Q_INVOKABLE QString takeAdd()
    {
        m_add = m_communicator.take(QStringLiteral("blueprints"));
        if (m_add.document.data.empty())
            return {};
        return JsonAPI::ActionBlueprint::fromVariant(m_add.document.data.front()).name;
    }

    // Answers the add taken last: the server added the blueprint of that uid.
    Q_INVOKABLE void answerAdd(const QString &uid)
    {
        m_communicator.replyUids(m_add, {QUuid::fromString(uid)});
    }

private:
    FakeCommunicator m_communicator{nullptr, true};
    ActionsListModel m_model{&m_communicator};
    FakeCommunicator::Request m_add;
};

QmlSuiteSite *site = nullptr;
FakeBlueprints *fakeBlueprints = nullptr;

} // namespace

bool tarvikQmlTestStart()
{
    // The catalogue and blueprint topics are published per locale; the editor speaks Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    site = new QmlSuiteSite;
    if (!site->start(
                [](ClientModels &models) {
                    return models.actions.rowCount() > 0 && !models.actions.availableNodes().empty()
                           && models.zones.rowCount() > 0 && models.devices.rowCount() > 0;
                },
                "The blueprints, the node catalogue or the site did not arrive"))
        return false;
    qmlRegisterType<ActionBlueprintListModel>("ActionBlueprintListModel", 1, 0,
                                              "ActionBlueprintListModel");
    qmlRegisterUncreatableMetaObject(Model::PropertyManualControl::staticMetaObject,
                                     "PropertyControl", 1, 0, "PropertyControl",
                                     QStringLiteral("Only for PropertyManualControl::Type enums"));
    ActionSequenceListModel::registerQmlType();
    qmlRegisterSingletonInstance<AbstractBackendCommunicator>("Backend", 1, 0, "Backend",
                                                              &site->communicator);
    fakeBlueprints = new FakeBlueprints;
    qmlRegisterSingletonInstance("FakeBlueprints", 1, 0, "FakeBlueprints", fakeBlueprints);
    return true;
}

void tarvikQmlTestEngine(QQmlEngine *engine)
{
    site->publishTo(engine, true);
}

void tarvikQmlTestFinish()
{
    delete fakeBlueprints;
    fakeBlueprints = nullptr;
    delete site;
    site = nullptr;
}

#include "blueprintssite.moc"
