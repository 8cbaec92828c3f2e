#include "model/resulterror.h"

#include "model/result.h"

#include <QCoreApplication>
#include <QStringList>

#include <array>

namespace Model {

namespace {

constexpr char server[] = "BackendState";
constexpr char client[] = "JsonBackendCommunicator";

// In the order of ResultError.
constexpr std::array<ResultErrorText, 55> table = {{
        {"not_found", server, QT_TRANSLATE_NOOP("BackendState", "Схема сценария '%1' не найдена"),
         true},
        {"device_not_found", server, QT_TRANSLATE_NOOP("BackendState", "Шлюз с uid %1 не найден"),
         true},
        {"device_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Устройство с uid %1 не найдено"), true},
        {"zone_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Зона \"%1\" с uid %2 не найдена"), true},
        {"zone_not_found", server, QT_TRANSLATE_NOOP("BackendState", "Зона с uid %1 не найдена"),
         true},
        {"button_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Кнопка с uid %1 не найдена"), true},
        {"label_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Индикатор \"%1\" с uid %2 не найден"), true},
        {"day_not_found", server, QT_TRANSLATE_NOOP("BackendState", "День с uid %1 не найден"),
         true},
        {"image_item_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Изображение не найдено"), true},
        {"view_3d_item_not_found", server, QT_TRANSLATE_NOOP("BackendState", "3D объект не найден"),
         true},
        {"view_3d_camera_point_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "3D камера не найдена"), true},
        {"power_on_statistics_info_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Не найдена статистика по работе устройства '%1'"),
         true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Подцех с uid %1 не найден"), true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Объект с UID %1 не найден"), true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Попытка добавить зону в несуществующий объект"), false},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Попытка добавить кнопку в несуществующий объект"),
         false},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Попытка добавить индикатор в несуществующий объект"),
         false},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Попытка добавить изображение в несуществующий объект"),
         false},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка добавить 3D камеру в несуществующий объект (UID: %1)"),
         false},
        // A change carries the whole record: a part left out reads as none.
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка перенести зону в несуществующий объект (UID: %1)"),
         true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка перенести кнопку в несуществующий объект (UID: %1)"),
         true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка перенести индикатор в несуществующий объект (UID: %1)"),
         true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка перенести изображение в несуществующий объект (UID: %1)"),
         true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка перенести 3D камеру в несуществующий объект (UID: %1)"),
         true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Попытка перенести 3D объект в несуществующий объект (UID: %1)"),
         true},
        {"zone_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': зона с uid %2 не найдена"), true},
        {"button_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': кнопка с uid %2 не найдена"), true},
        {"label_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': индикатор с uid %2 не найден"), true},
        {"view_3d_camera_point_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': 3D камера с uid %2 не найдена"), true},
        {"view_3d_item_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': 3D объект с uid %2 не найден"), true},
        {"view_3d_model_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': 3D модель '%2' не найдена"), true},
        {"view_3d_material_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': 3D материал '%2' не найден"), true},
        {"view_3d_texture_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': 3D текстура '%2' не найдена"), true},
        {"device_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': устройство с uid %2 не найдено"), true},
        {"blueprint_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': схема сценария с uid %2 не найдена"), true},
        {"zone_image_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': изображение зоны '%2' не найдено"), true},
        {"shop_part_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': объект с uid %2 не найден"), true},
        {"device_property_not_found", server,
         QT_TRANSLATE_NOOP("BackendState", "Поле '%1': у устройства нет свойства '%2'"), true},
        {"image_item_creation_failed", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось загрузить изображение"), false},
        {"view_3d_camera_point_creation_failed", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось добавить 3D камеру"), false},
        {"modbus_mapping_error", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Невозможно установить карту Modbus, карта имеет конфликты адресов"),
         true},
        {"bacnet_mapping_error", server,
         QT_TRANSLATE_NOOP(
                 "BackendState",
                 "Невозможно установить настройки BACnet, присутствуют объекты одного типа с "
                 "повторными Instance ID"),
         true},
        {"device_function_call_failure", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось вызвать функцию шлюза"), false},
        {"device_function_call_failure", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось вызвать функцию устройства"), false},
        {"device_parameter_error", server,
         QT_TRANSLATE_NOOP("BackendState", "Параметр '%1' вне допустимых пределов %2"), true},
        {"user_add_failure", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось добавить пользователя"), false},
        {"user_change_failure", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось изменить пользователя"), false},
        {"user_delete_failure", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось удалить пользователя"), false},
        {"zone_image_error", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Не удалось добавить изображение для зоны - пустой запрос"),
         false},
        {"zone_image_error", server,
         QT_TRANSLATE_NOOP("BackendState",
                           "Не удалось добавить изображение для зоны - возможно оно пустое или "
                           "отсутствует зона"),
         false},
        {"view_3d_bundle_archive_error", server,
         QT_TRANSLATE_NOOP("BackendState", "Не удалось добавить 3D объект"), false},
        // The fourth word ends in a Latin "e" in the source text and the catalogue alike.
        {"zone_image_load_failed", client,
         QT_TRANSLATE_NOOP("JsonBackendCommunicator", "Не удалось загрузить изображениe зоны"),
         true},
        {"image_load_failed", client,
         QT_TRANSLATE_NOOP("JsonBackendCommunicator", "Не удалось загрузить изображение"), true},
        {"mesh_load_failed", client,
         QT_TRANSLATE_NOOP("JsonBackendCommunicator", "Не удалось загрузить 3D модель"), true},
        {"texture_load_failed", client,
         QT_TRANSLATE_NOOP("JsonBackendCommunicator", "Не удалось загрузить текстуру"), true},
}};

static_assert(table.size() == size_t(ResultError::TextureLoadFailed) + 1);

} // namespace

ResultErrorText resultErrorText(ResultError error)
{
    const auto index = size_t(error);
    if (index >= table.size())
        return {"", "", "", false};
    return table[index];
}

QString resultErrorCode(ResultError error)
{
    return QString::fromLatin1(resultErrorText(error).code);
}

QString resultErrorMessage(ResultError error)
{
    const ResultErrorText text = resultErrorText(error);
    if (!text.translated)
        return QString::fromUtf8(text.message);
    return QCoreApplication::translate(text.context, text.message);
}

QString resultErrorMessage(ResultError error, const QStringList &arguments)
{
    const QString message = resultErrorMessage(error);
    QString filled;
    filled.reserve(message.size());
    for (qsizetype i = 0; i < message.size(); ++i) {
        if (message.at(i) == QLatin1Char('%') && i + 1 < message.size()
            && message.at(i + 1).isDigit()) {
            const int number = message.at(i + 1).digitValue();
            if (number >= 1 && number <= arguments.size()) {
                filled += arguments.at(number - 1);
                ++i;
                continue;
            }
        }
        filled += message.at(i);
    }
    return filled;
}

Result Result::makeError(ResultError error, const QStringList &arguments)
{
    return makeError(resultErrorCode(error), resultErrorMessage(error, arguments), QString());
}

} // namespace Model
