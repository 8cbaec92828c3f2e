<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Устройство не найдено</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>Шлюз не найден</source>
        <translation>Gateway not found</translation>
    </message>
    <message>
        <source>Добавление устройств</source>
        <translation>Devices added</translation>
    </message>
    <message>
        <source>Добавление устройств шлюзов</source>
        <translation>Gateway devices added</translation>
    </message>
    <message>
        <source>Изменение устройств</source>
        <translation>Devices changed</translation>
    </message>
    <message>
        <source>Изменение устройств шлюзов</source>
        <translation>Gateway devices changed</translation>
    </message>
    <message>
        <source>Удаление устройства</source>
        <translation>Device removed</translation>
    </message>
    <message>
        <source>Удаление шлюза</source>
        <translation>Gateway removed</translation>
    </message>
    <message>
        <source>Удаление устройств</source>
        <translation>Devices removed</translation>
    </message>
    <message>
        <source>Удаление устройств шлюзов</source>
        <translation>Gateway devices removed</translation>
    </message>
    <message>
        <source>Выполнение функции устройства</source>
        <translation>Device function executed</translation>
    </message>
    <message>
        <source>Выполнение функции шлюза</source>
        <translation>Executing the gateway function</translation>
    </message>
    <message>
        <source>Невозможно вызвать функцию &apos;%1&apos; устройства &apos;%2&apos;</source>
        <translation>Failed to execute the function &apos;%1&apos; of device &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Невозможно вызвать функцию &apos;%1&apos; шлюза &apos;%2&apos;</source>
        <translation>Failed to execute the function &apos;%1&apos; of gateway &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Схема сценария не найдена</source>
        <translation>Action blueprint not found</translation>
    </message>
    <message>
        <source>Добавление схем сценариев</source>
        <translation>Action blueprints added</translation>
    </message>
    <message>
        <source>Изменение схем сценариев</source>
        <translation>Action blueprints changed</translation>
    </message>
    <message>
        <source>Удаления схемы сценария</source>
        <translation>Action blueprint removed</translation>
    </message>
    <message>
        <source>Удаления схем сценариев</source>
        <translation>Action blueprints removed</translation>
    </message>
    <message>
        <source>В выполнении действия отказано, недостаточно привилегий</source>
        <translation>Unable to execute action, insufficient privileges</translation>
    </message>
    <message>
        <source>Выполнение последовательности действий</source>
        <translation>Action sequence executed</translation>
    </message>
    <message>
        <source>Активное действие не найдено</source>
        <translation>Active action not found</translation>
    </message>
    <message>
        <source>Изменение свойств активных действий</source>
        <translation>Active action properties changed</translation>
    </message>
    <message>
        <source>Не найдена статистика по наработке для запрошенного устройства</source>
        <translation>Device power on statistics not found</translation>
    </message>
    <message>
        <source>Изменение времени наработки устройств</source>
        <translation>Devices power on statistics changed</translation>
    </message>
    <message>
        <source>В запросе сбоев отсутствуют параметры</source>
        <translation>Not enough parameters in fault query</translation>
    </message>
    <message>
        <source>3D камера не найдена</source>
        <translation>3D camera not found</translation>
    </message>
    <message>
        <source>Добавление 3D камер</source>
        <translation>3D cameras added</translation>
    </message>
    <message>
        <source>Изменение 3D камер</source>
        <translation>3D cameras changed</translation>
    </message>
    <message>
        <source>В изменении 3D камер отказано, недостаточно привилегий</source>
        <translation>Unable to change 3d cameras, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление 3D камеры</source>
        <translation>3D camera removed</translation>
    </message>
    <message>
        <source>В удалении 3D камеры отказано, недостаточно привилегий</source>
        <translation>Unable to remove 3d camera, insufficient privileges</translation>
    </message>
    <message>
        <source>Удаление 3D камер</source>
        <translation>3D cameras removed</translation>
    </message>
    <message>
        <source>В удалении 3D камер отказано, недостаточно привилегий</source>
        <translation>Unable to remove 3d cameras, insufficient privileges</translation>
    </message>
    <message>
        <source>Изменение 3D объектов</source>
        <translation>3D object changed</translation>
    </message>
    <message>
        <source>Удаление 3D объектов</source>
        <translation>3D object removed</translation>
    </message>
    <message>
        <source>Добавление 3D объекта</source>
        <translation>3D object added</translation>
    </message>
    <message>
        <source>В добавлении 3D объекта отказано: %1</source>
        <translation>3D object not added: %1</translation>
    </message>
    <message>
        <source>3D модель не найдена &apos;%1&apos;</source>
        <translation>3D model not found &apos;%1&apos;</translation>
    </message>
    <message>
        <source>3D текстура не найдена</source>
        <translation>3D texture not found</translation>
    </message>
</context>
</TS>
