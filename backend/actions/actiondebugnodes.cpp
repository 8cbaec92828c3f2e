#include "actions/actiondebugnodes.h"

#include "actions/actioninstance.h"
#include "actions/actioninstancehost.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"

#include <QDebug>
#include <QJsonDocument>
#include <QMessageLogger>
#include <QSet>

using Model::TypedValue;

namespace {
const QString commentName = QStringLiteral("comment");
const QString fullTypeName = QStringLiteral("fullType");
const QString inputName = QStringLiteral("input");
const QString outputName = QStringLiteral("output");
const QString textName = QStringLiteral("text");
} // namespace

ActionDebugNode::ActionDebugNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionDebugNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("debug"), QStringLiteral("Отладка"));
    description.category = QStringLiteral("Отладка");
    description.properties.push_back(Model::PropertyDeclaration(
            commentName, QStringLiteral("Коментарий"), TypedValue::fromString(QString()),
            Model::ValueLimits(TypedValue::String)));
    description.properties.push_back(Model::PropertyDeclaration(
            fullTypeName, QStringLiteral("Полное отображение типов"), TypedValue::fromBool(false),
            Model::ValueLimits(TypedValue::Bool)));
    description.inputs.push_back(
            Model::InputDeclaration(inputName, QStringLiteral("In"), {}, QString(), TypedValue()));
    description.outputs.push_back(Model::InputDeclaration(outputName, QStringLiteral("Out"), {},
                                                          QString(), TypedValue()));
    return description;
}

void ActionDebugNode::evaluate()
{
    const TypedValue value = input(inputName).value();
    const QString valueText = property(fullTypeName).value().toBool()
            ? QString::fromUtf8(QJsonDocument::fromVariant(value.toVariant())
                                        .toJson(QJsonDocument::Indented))
            : value.toString();
    QMessageLogger().debug().noquote() << property(commentName).value().toString() << valueText;
    output(outputName).setValue(value);
}

ActionSystemLogNode::ActionSystemLogNode(ActionInstance *instance)
    : ActionNode(instance, nodeDescription())
{ }

Model::NodeDescription ActionSystemLogNode::nodeDescription()
{
    Model::NodeDescription description(QStringLiteral("systemlog_output"),
                                       QStringLiteral("Вывод в журнал"));
    description.category = QStringLiteral("Взаимодействие с пользователем");
    description.helpText = QStringLiteral("Выводит сообщение в системный журнал");
    description.inputs.push_back(Model::InputDeclaration(textName, QStringLiteral("Текст"),
                                                         {TypedValue::String}, QString(),
                                                         TypedValue()));
    return description;
}

void ActionSystemLogNode::evaluate()
{
    ActionInstanceHost *host = instance()->actionsController();
    if (SystemLogDatabase *journal = host ? host->systemLog() : nullptr) {
        // The text is the blueprint's: read by those who see a zone it runs over.
        const QSet<QUuid> &zones = instance()->zones();
        journal->logSystem(input(textName).value().toString(), {},
                           zones.isEmpty() ? JournalScope::everyone()
                                           : JournalScope::aboutAny(zones));
    }
}
