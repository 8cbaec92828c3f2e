#include "api/resources/settingsresources.h"

#include "api/resources/recordresource.h"
#include "conversion/attributereader.h"
#include "conversion/jsonapisettings.h"
#include "conversion/jsonapitimeinfo.h"
#include "model/timeinfo.h"
#include "state/backendstate.h"
#include "storage/journalscope.h"
#include "storage/systemlogdatabase.h"
#include "system/timedatecontroller.h"

#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A table without one of its six levels would be read as level 0: every lamp driven dark
// at that level. Each level must be there, and be a number.
bool hasCompletePowerTable(const JsonAPI::Entity &entity)
{
    const QVariant pwm = entity.attributes.value(u"pwm"_s);
    if (pwm.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariantMap levels = pwm.toMap();
    for (const QString &level : {u"0"_s, u"20"_s, u"40"_s, u"60"_s, u"80"_s, u"100"_s}) {
        const auto found = levels.constFind(level);
        if (found == levels.cend()
            || !JsonAPI::checkValue(Model::AttributeRule::number(level), *found, level,
                                    JsonAPI::ReadMode::Change)
                        .empty())
            return false;
    }
    return true;
}

// One step of a clock change that was carried out, under the asker's name.
void journalTimeStep(SystemLogDatabase &journal, const QString &login, const QString &step,
                     const Model::TimeInfo &info)
{
    if (step == QLatin1String(TimedateController::TimeStep)) {
        journal.logUser(login,
                        QT_TRANSLATE_NOOP("SystemMessage", "Системное время установлено: %1"),
                        {info.time.toString(u"yyyy-MM-dd HH:mm:ss"_s)}, JournalScope::everyone());
    } else if (step == QLatin1String(TimedateController::ZoneStep)) {
        journal.logUser(login, QT_TRANSLATE_NOOP("SystemMessage", "Часовой пояс установлен: %1"),
                        {info.timezone}, JournalScope::everyone());
    } else if (step == QLatin1String(TimedateController::NtpStep)) {
        journal.logUser(login,
                        info.ntp ? QT_TRANSLATE_NOOP("SystemMessage",
                                                     "Синхронизация времени по NTP включена")
                                 : QT_TRANSLATE_NOOP("SystemMessage",
                                                     "Синхронизация времени по NTP выключена"),
                        {}, JournalScope::everyone());
    }
}

} // namespace

namespace SettingsResources {

JsonAPIDispatcher::Reply getSettings(const JsonAPIDispatcher &dispatcher)
{
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(
            JsonAPI::Settings::toVariant(dispatcher.state().settingsController().settings())));
}

JsonAPIDispatcher::Reply postSettings(const JsonAPIDispatcher &dispatcher,
                                      const JsonAPI::Request &request)
{
    const JsonAPI::Entity entity = request.entity();
    dispatcher.journal().logUser(request.user.login,
                                 QT_TRANSLATE_NOOP("SystemMessage", "Изменение настроек системы"),
                                 {}, JournalScope::everyone());
    if (!hasCompletePowerTable(entity)) {
        return dispatcher.errorReply(
                request.locale, u"settings_error"_s,
                QT_TRANSLATE_NOOP("SystemMessage",
                                  "Настройки не сохранены: нужна вся таблица мощности (pwm) с "
                                  "уровнями 0, 20, 40, 60, 80 и 100"));
    }
    // A number out of its field's range is told as the settings' own error; any other value
    // the rules refuse by name.
    JsonAPI::AttributeRefusals refused
            = JsonAPI::checkEntity(JsonAPI::Settings::changeRules(), entity, JsonAPI::ReadMode::Change);
    Model::Settings settings = JsonAPI::Settings::fromVariant(entity);
    std::erase_if(refused, [&settings](const JsonAPI::AttributeRefusal &refusal) {
        if (refusal.reason != JsonAPI::AttributeRefusal::OutOfRange
            && refusal.reason != JsonAPI::AttributeRefusal::Fraction)
            return false;
        settings.unfitValues.append(refusal.path);
        return true;
    });
    if (!refused.empty()) {
        return RecordResource::changeReport(
                u"settings"_s,
                {RecordResource::refusedAttributesResult(dispatcher, request, {}, refused)});
    }
    const std::vector<Model::Result> results = dispatcher.state().apiSetSettings(settings);
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(u"settings"_s, results));
}

JsonAPIDispatcher::Reply getSystemTime(const JsonAPIDispatcher &dispatcher,
                                       const JsonAPI::Request &request)
{
    QString failure;
    const Model::TimeInfo info
            = dispatcher.host().timedate().timeInfo(dispatcher.clock().now(), &failure);
    // A clock tool that hangs is no answer to hand out as the host's time.
    if (!failure.isEmpty()) {
        return dispatcher.errorReply(
                request.locale, u"system_time_error"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Не удалось прочитать системное время"),
                QT_TRANSLATE_NOOP("SystemMessage", "timedatectl: %1"), {failure});
    }
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response(
            std::vector{JsonAPI::Entity::fromVariant(JsonAPI::TimeInfo::toVariant(info))}));
}

JsonAPIDispatcher::Reply postSystemTime(const JsonAPIDispatcher &dispatcher,
                                        const JsonAPI::Request &request)
{
    if (const auto refused = RecordResource::refusedByRules(
                dispatcher, request, JsonAPI::TimeInfo::changeRules(), request.entity(),
                JsonAPI::ReadMode::Change, {}))
        return RecordResource::changeReport(u"system_time"_s, {*refused});
    const Model::TimeInfo info = JsonAPI::TimeInfo::fromVariant(request.entity());
    // Nothing runs for a time or zone that cannot be set as a whole.
    if (!info.time.isValid() || !TimedateController::isZoneName(info.timezone)) {
        return dispatcher.errorReply(
                request.locale, u"system_time_error"_s,
                QT_TRANSLATE_NOOP("SystemMessage", "Неверное системное время или часовой пояс"));
    }
    // The reply waits for the clock tool, so that a change that failed is reported as such.
    QStringList done;
    const std::vector<Model::Result> results
            = dispatcher.state().apiSetTimeDate(info, request.locale, &done);
    if (std::none_of(results.cbegin(), results.cend(),
                     [](const Model::Result &result) { return result.error().has_value(); })) {
        dispatcher.journal().logUser(
                request.user.login,
                QT_TRANSLATE_NOOP("SystemMessage", "Изменение системного времени"), {},
                JournalScope::everyone());
    } else {
        // The tool goes on past a failed step: what it did change is on record all the same.
        for (const QString &step : std::as_const(done))
            journalTimeStep(dispatcher.journal(), request.user.login, step, info);
    }
    return JsonAPIDispatcher::jsonReply(JsonAPI::Response::changeReport(u"system_time"_s, results));
}

} // namespace SettingsResources
