<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>BacnetMappingGenerator</name>
    <message>
        <source>мощность</source>
        <translation>power</translation>
    </message>
    <message>
        <source>режим</source>
        <translation>mode</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Ручной</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>вкл</source>
        <translation>on</translation>
    </message>
</context>
<context>
    <name>SystemMessage</name>
    <message>
        <source>Установка ручного режима зоны (%1%)</source>
        <translation>Setting zone mode to manual (%1%)</translation>
    </message>
    <message>
        <source>Перевод зоны в автоматический режим</source>
        <translation>Setting zone mode to Auto</translation>
    </message>
    <message>
        <source>Изменение состояния кнопок</source>
        <translation>Button state changed</translation>
    </message>
    <message>
        <source>Изменены настройки Modbus</source>
        <translation>Modbus settings changed</translation>
    </message>
    <message>
        <source>Перевод зоны &apos;%1&apos; в ручной режим</source>
        <translation>Setting zone &apos;%1&apos; mode to manual</translation>
    </message>
    <message>
        <source>Перевод зоны &apos;%1&apos; в автоматический режим</source>
        <translation>Setting zone &apos;%1&apos; mode to auto</translation>
    </message>
    <message>
        <source>Установка мощности в ручном режиме для зоны &apos;%1&apos; в %2%</source>
        <translation>Setting manual power for zone &apos;%1&apos; to %2%</translation>
    </message>
    <message>
        <source>Попытка установки мощности несуществующей зоны в %1%</source>
        <translation>Failed to set power for nonexistent zone to %1%</translation>
    </message>
    <message>
        <source>Попытка установки режима несуществующей зоны в ручной</source>
        <translation>Failed to set mode for nonexistent zone to manual</translation>
    </message>
    <message>
        <source>Попытка установки режима несуществующей зоны в автоматический</source>
        <translation>Failed to set mode for nonexistent zone to auto</translation>
    </message>
    <message>
        <source>Активация кнопки &apos;%1&apos;</source>
        <translation>Button &apos;%1&apos; activated</translation>
    </message>
    <message>
        <source>Деактивация кнопки &apos;%1&apos;</source>
        <translation>Button &apos;%1&apos; deactivated</translation>
    </message>
    <message>
        <source>Попытка активации несуществующей кнопки</source>
        <translation>Failed to activate a nonexistent button</translation>
    </message>
    <message>
        <source>Попытка деактивации несуществующей кнопки</source>
        <translation>Failed to deactivate a nonexistent button</translation>
    </message>
    <message>
        <source>Синхронизация времени, целевое время &apos;%1&apos;</source>
        <translation>Time synced, target time is &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Не удалось запустить BACnet сервер на интерфейсе &apos;%1&apos; с портом &apos;%2&apos;</source>
        <translation>Failed to start BACnet server on interface &apos;%1&apos; with port &apos;%2&apos;</translation>
    </message>
    <message>
        <source>BACnet сервер не слышит широковещательные запросы на адресе &apos;%1&apos; с портом &apos;%2&apos;</source>
        <translation>BACnet server does not hear broadcasts on address &apos;%1&apos; with port &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Встроенный администратор &apos;%1&apos; использует начальный пароль: смените его</source>
        <translation>The built-in administrator &apos;%1&apos; still has the initial password: change it</translation>
    </message>
    <message>
        <source>Команда зонам [%1] не выполнена: ими управляет кнопка '%2'</source>
        <translation>Command to zones [%1] not carried out: the button '%2' drives them</translation>
    </message>
    <message>
        <source>Сервер Modbus TCP не принимает подключения на %1: %2</source>
        <translation>Modbus TCP server is not listening on %1: %2</translation>
    </message>
</context>
</TS>
