<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Пользователь не авторизован</source>
        <translation>User not authenticated</translation>
    </message>
    <message>
        <source>Неизвестная команда</source>
        <translation>Unknown command</translation>
    </message>
    <message>
        <source>Сервер не поддерживает команду &apos;%1&apos;, возможно ваш клиент новее сервера</source>
        <translation>The server does not support the command &apos;%1&apos;, your client is probably newer than the server</translation>
    </message>
    <message>
        <source>Ресурс не поддерживает данный метод доступа</source>
        <translation>Resource does not support this method of access</translation>
    </message>
    <message>
        <source>Невозможно выполнить действие &apos;%3&apos;, клиентская программа слишком старая. Версия клиента &apos;%1&apos;, необходима минимум &apos;%2&apos;</source>
        <translation>Can not execute action &apos;%3&apos;, the client program is too old. The client version is &apos;%1&apos;, at least &apos;%2&apos; is needed</translation>
    </message>
    <message>
        <source>Неверный логин/пароль</source>
        <translation>Incorrect login/password</translation>
    </message>
    <message>
        <source>Старая версия программы</source>
        <translation>Obsolete program version</translation>
    </message>
    <message>
        <source>Внимание! Версия клиента (%1) старше, чем версия сервера (%2). Часть функционала может работать некорректно. Для полноценной работы обновите программу</source>
        <translation>Warning! The client version (%1) is older than the server&apos;s (%2). To continue, please update the program</translation>
    </message>
    <message>
        <source>Пользователь не найден</source>
        <translation>User not found</translation>
    </message>
    <message>
        <source>Изменение пользователя</source>
        <translation>User changed</translation>
    </message>
    <message>
        <source>Изменение пользователя не удалось</source>
        <translation>Failed to change user</translation>
    </message>
    <message>
        <source>Добавление пользователя</source>
        <translation>User added</translation>
    </message>
    <message>
        <source>Добавление пользователя не удалось</source>
        <translation>Failed to add user</translation>
    </message>
    <message>
        <source>Удаление пользователя</source>
        <translation>User removed</translation>
    </message>
    <message>
        <source>Удаление пользователя не удалось</source>
        <translation>Failed to remove user</translation>
    </message>
    <message>
        <source>Изменение настроек системы</source>
        <translation>Settings changed</translation>
    </message>
    <message>
        <source>Настройки не сохранены: нужна вся таблица мощности (pwm) с уровнями 0, 20, 40, 60, 80 и 100</source>
        <translation>Settings not saved: the whole power table (pwm) with the levels 0, 20, 40, 60, 80 and 100 is needed</translation>
    </message>
    <message>
        <source>Изменение системного времени</source>
        <translation>System time changed</translation>
    </message>
    <message>
        <source>Системное время установлено: %1</source>
        <translation>System time set: %1</translation>
    </message>
    <message>
        <source>Часовой пояс установлен: %1</source>
        <translation>Time zone set: %1</translation>
    </message>
    <message>
        <source>Синхронизация времени по NTP включена</source>
        <translation>NTP time synchronisation switched on</translation>
    </message>
    <message>
        <source>Синхронизация времени по NTP выключена</source>
        <translation>NTP time synchronisation switched off</translation>
    </message>
    <message>
        <source>Неверное системное время или часовой пояс</source>
        <translation>Invalid system time or time zone</translation>
    </message>
    <message>
        <source>Не удалось прочитать историю сбоев</source>
        <translation>Could not read the fault history</translation>
    </message>
    <message>
        <source>Не удалось прочитать журнал</source>
        <translation>Could not read the journal</translation>
    </message>
    <message>
        <source>Не удалось прочитать статистику</source>
        <translation>Could not read the statistics</translation>
    </message>
    <message>
        <source>Не удалось прочитать системное время</source>
        <translation>Could not read the system time</translation>
    </message>
    <message>
        <source>Слишком большой интервал запроса: не больше %1 дней, обе границы обязательны</source>
        <translation>Query range too large: at most %1 days, both bounds required</translation>
    </message>
    <message>
        <source>Слишком много записей в ответе: не больше %1, сузьте интервал</source>
        <translation>Too many rows in the reply: at most %1, narrow the range</translation>
    </message>
    <message>
        <source>Слишком много устройств в запросе: не больше %1</source>
        <translation>Too many devices in the query: at most %1</translation>
    </message>
    <message>
        <source>Слишком много объектов в запросе статистики (entities): не больше %1</source>
        <translation>Too many objects in the statistics query (entities): at most %1</translation>
    </message>
    <message>
        <source>Не удалось создать резервную копию</source>
        <translation>Failed to create a backup</translation>
    </message>
    <message>
        <source>Не удалось восстановить резервную копию</source>
        <translation>Failed to restore the backup</translation>
    </message>
    <message>
        <source>Не удалось сбросить систему к заводским настройкам</source>
        <translation>Failed to reset the system to its factory configuration</translation>
    </message>
    <message>
        <source>Изменение настроек карты Modbus</source>
        <translation>Modbus map settings changed</translation>
    </message>
    <message>
        <source>Изменение настроек BACnet</source>
        <translation>BACnet settings changed</translation>
    </message>
    <message>
        <source>Зона не найдена</source>
        <translation>Zone not found</translation>
    </message>
    <message>
        <source>Изображение зоны не найдено</source>
        <translation>Zone image not found</translation>
    </message>
    <message>
        <source>Кнопка не найдена</source>
        <translation>Button not found</translation>
    </message>
    <message>
        <source>Объект не найден</source>
        <translation>Object not found</translation>
    </message>
    <message>
        <source>Индикатор не найден</source>
        <translation>Indicator not found</translation>
    </message>
    <message>
        <source>Дневное расписание не найдено</source>
        <translation>Schedule not found</translation>
    </message>
    <message>
        <source>Изображение не найдено</source>
        <translation>Image not found</translation>
    </message>
    <message>
        <source>Добавление зон</source>
        <translation>Zones added</translation>
    </message>
    <message>
        <source>Изменение зон</source>
        <translation>Zones changed</translation>
    </message>
    <message>
        <source>В изменении зон отказано, недостаточно привилегий</source>
        <translation>Unable to change zones, insufficient privileges</translation>
    </message>
    <message>
        <source>В изменении изображения зоны отказано: %1</source>
        <translation>Zone picture not changed: %1</translation>
    </message>
    <message>
        <source>Удаление зоны</source>
        <translation>Zone removed</translation>
    </message>
    <message>
        <source>Удаление зон</source>
        <translation>Zones removed</translation>
    </message>
    <message>
        <source>В удалении зон отказано, недостаточно привилегий</source>
        <translation>Unable to remove zones, insufficient privileges</translation>
    </message>
    <message>
        <source>Добавление кнопок</source>
        <translation>Buttons added</translation>
    </message>
    <message>
        <source>Изменение кнопок</source>
        <translation>Buttons changed</translation>
    </message>
    <message>
        <source>В изменении кнопок отказано, недостаточно привилегий</source>
        <translation>Unable to change buttons, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление кнопки</source>
        <translation>Button removed</translation>
    </message>
    <message>
        <source>Удаление кнопок</source>
        <translation>Buttons removed</translation>
    </message>
    <message>
        <source>В удалении кнопок отказано, недостаточно привилегий</source>
        <translation>Unable to remove buttons, insufficient privileges</translation>
    </message>
    <message>
        <source>В изменении состояния кнопок отказано, недостаточно привилегий</source>
        <translation>Unable to change button state, insufficient privileges</translation>
    </message>
    <message>
        <source>Добавление объектов</source>
        <translation>Objects added</translation>
    </message>
    <message>
        <source>Изменение объектов</source>
        <translation>Objects changed</translation>
    </message>
    <message>
        <source>В изменении объектов отказано, недостаточно привилегий</source>
        <translation>Unable to change objects, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление объекта</source>
        <translation>Object removed</translation>
    </message>
    <message>
        <source>Удаление объектов</source>
        <translation>Objects removed</translation>
    </message>
    <message>
        <source>В удалении объектов отказано, недостаточно привилегий</source>
        <translation>Unable to remove objects, insufficient privileges</translation>
    </message>
    <message>
        <source>Добавление индикаторов</source>
        <translation>Indicators added</translation>
    </message>
    <message>
        <source>Изменение индикаторов</source>
        <translation>Indicators changed</translation>
    </message>
    <message>
        <source>В изменении индикаторов отказано, недостаточно привилегий</source>
        <translation>Unable to change indicators, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление индикатора</source>
        <translation>Indicator removed</translation>
    </message>
    <message>
        <source>Удаление индикаторов</source>
        <translation>Indicators removed</translation>
    </message>
    <message>
        <source>В удалении инликаторов отказано, недостаточно привилегий</source>
        <translation>Unable to remove indicators, insufficient privileges</translation>
    </message>
    <message>
        <source>В удалении индикаторов отказано, недостаточно привилегий</source>
        <translation>Unable to remove indicators, insufficient privileges</translation>
    </message>
    <message>
        <source>Добавление расписаний дня</source>
        <translation>Day schedules added</translation>
    </message>
    <message>
        <source>Изменение расписаний дня</source>
        <translation>Schedules changed</translation>
    </message>
    <message>
        <source>В изменении расписаний дня отказано, недостаточно привилегий</source>
        <translation>Unable to change schedules, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление расписания дня</source>
        <translation>Schedule removed</translation>
    </message>
    <message>
        <source>Удаление расписаний дня</source>
        <translation>Schedules removed</translation>
    </message>
    <message>
        <source>В удалении расписаний дня отказано, недостаточно привилегий</source>
        <translation>Unable to remove schedules, insufficient privileges</translation>
    </message>
    <message>
        <source>Добавление изображений</source>
        <translation>Images added</translation>
    </message>
    <message>
        <source>Изменение изображений</source>
        <translation>Images changed</translation>
    </message>
    <message>
        <source>В изменении изображений отказано, недостаточно привилегий</source>
        <translation>Unable to change images, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление изображения</source>
        <translation>Image removed</translation>
    </message>
    <message>
        <source>Удаление изображений</source>
        <translation>Images removed</translation>
    </message>
    <message>
        <source>В удалении изображений отказано, недостаточно привилегий</source>
        <translation>Unable to remove images, insufficient privileges</translation>
    </message>
    <message>
        <source>Изменение состояния кнопок</source>
        <translation>Button state changed</translation>
    </message>
    <message>
        <source>timedatectl: %1</source>
        <translation>timedatectl: %1</translation>
    </message>
    <message>
        <source>Не удалось удалить пользователя</source>
        <translation>Failed to remove user</translation>
    </message>
    <message>
        <source>Не удалось изменить пользователя</source>
        <translation>Failed to change user</translation>
    </message>
    <message>
        <source>Не удалось добавить пользователя</source>
        <translation>Failed to add user</translation>
    </message>
    <message>
        <source>Резервная копия ещё создаётся</source>
        <translation>The backup is still being made</translation>
    </message>
    <message>
        <source>Повторите запрос через минуту: сервер отдаст готовую копию</source>
        <translation>Ask again in a minute: the server will hand over the finished backup</translation>
    </message>
    <message>
        <source>Запрос не содержит архива резервной копии</source>
        <translation>The request holds no backup archive</translation>
    </message>
    <message>
        <source>Недопустимые числа [%1]</source>
        <translation>Invalid numbers [%1]</translation>
    </message>
    <message>
        <source>Недопустимые значения [%1]</source>
        <translation>Invalid values [%1]</translation>
    </message>
    <message>
        <source>Сервер Modbus TCP не принимает подключения на %1: %2</source>
        <translation>Modbus TCP server is not listening on %1: %2</translation>
    </message>
    <message>
        <source>Сервер Modbus TCP не запущен: сохранённая карта недопустима или не прочитана</source>
        <translation>Modbus TCP server is not running: the stored map is not valid or could not be read</translation>
    </message>
    <message>
        <source>Сервер Modbus TCP ещё не запущен</source>
        <translation>Modbus TCP server has not started yet</translation>
    </message>
    <message>
        <source>Сервер BACnet не запущен: сохранённые настройки не прочитаны</source>
        <translation>BACnet server is not running: the stored settings could not be read</translation>
    </message>
    <message>
        <source>Сервер BACnet не запущен: устройство BACnet этой программы обслуживает другой её сервер</source>
        <translation>BACnet server is not running: another server of this program serves its BACnet device</translation>
    </message>
    <message>
        <source>Сервер BACnet ещё не запущен</source>
        <translation>BACnet server has not started yet</translation>
    </message>
    <message>
        <source>Сервер BACnet не запущен: выберите интерфейс, IPv4-адрес этого компьютера</source>
        <translation>BACnet server is not running: choose an interface, an IPv4 address of this computer</translation>
    </message>
    <message>
        <source>Сервер BACnet не может работать на %1: %2</source>
        <translation>BACnet server cannot run on %1: %2</translation>
    </message>
    <message>
        <source>Сервер BACnet не слышит широковещательные запросы на %1: %2</source>
        <translation>BACnet server does not hear broadcasts on %1: %2</translation>
    </message>
    <message>
        <source>Настройки Modbus не сохранены: недопустимые значения [%1]</source>
        <translation>Modbus settings not saved: invalid values [%1]</translation>
    </message>
    <message>
        <source>Резервную копию на этом сервере восстановить нельзя: восстановление выполняет программа обновления контроллера, а её здесь нет</source>
        <translation>A backup cannot be restored on this server: restores are made by the controller device&apos;s updater, which this machine does not have</translation>
    </message>
</context>
</TS>
