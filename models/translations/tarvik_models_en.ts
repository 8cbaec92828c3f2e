<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>ActionBlueprintListModel</name>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Зона</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Неизвестно</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>ActionsListModel</name>
    <message>
        <source>Новое действие</source>
        <translation>New action</translation>
    </message>
    <message>
        <source>Отсутствует</source>
        <translation>No default</translation>
    </message>
    <message>
        <source>Целое число</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Дробное число</source>
        <translation>Real</translation>
    </message>
    <message>
        <source>Логическое значение</source>
        <translation>Boolean</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>String</translation>
    </message>
    <message>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Список [%1]</source>
        <translation>List [%1]</translation>
    </message>
    <message>
        <source>Сущность</source>
        <translation>Entity</translation>
    </message>
    <message>
        <source>Сущность (%1)</source>
        <translation>Entity (%1)</translation>
    </message>
    <message>
        <source>Перечисление</source>
        <translation>Enumeration</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Зона</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Индикатор</source>
        <translation>Indicator</translation>
    </message>
</context>
<context>
    <name>RadioDevicesListModel</name>
    <message>
        <source>MRF: %2 Ch: %3</source>
        <translation>MRF: %2 Ch: %3</translation>
    </message>
    <message>
        <source>LoRa %1: %2 F: %3 SF: %4</source>
        <translation>LoRa %1: %2 F: %3 SF: %4</translation>
    </message>
    <message>
        <source>Выкл</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>RS485 %1 (%2): %3 BAUD: %4%5</source>
        <translation>RS485 %1 (%2): %3 BAUD: %4%5</translation>
    </message>
</context>
<context>
    <name>ScheduleDaysListModel</name>
    <message>
        <source>Расписание</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>Копия</source>
        <translation>Copy</translation>
    </message>
</context>
<context>
    <name>SchedulePointsListModel</name>
    <message>
        <source>&lt;Отсутствует&gt;</source>
        <translation>&lt;Unavailable&gt;</translation>
    </message>
</context>
</TS>
