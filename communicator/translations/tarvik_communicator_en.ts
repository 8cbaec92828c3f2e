<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>AbstractBackendCommunicator</name>
    <message>
        <source>Некорректный адрес сервера</source>
        <translation>Incorrect server address</translation>
    </message>
</context>
<context>
    <name>Faults</name>
    <message>
        <source>Нормальная работа</source>
        <translation>Normal operation</translation>
    </message>
    <message>
        <source>Ошибка связи</source>
        <translation>Communication error</translation>
    </message>
    <message>
        <source>Потеря питания</source>
        <translation>Power loss</translation>
    </message>
    <message>
        <source>Неисправность устройства</source>
        <translation>Device failure</translation>
    </message>
    <message>
        <source>Ненормированное потребление</source>
        <translation>Irregular power usage</translation>
    </message>
    <message>
        <source>Некорректная конфигурация</source>
        <translation>Invalid configuration</translation>
    </message>
    <message>
        <source>Повторный адрес</source>
        <translation>Duplicate address</translation>
    </message>
    <message>
        <source>Не выбран шлюз</source>
        <translation>No gateway</translation>
    </message>
    <message>
        <source>Поврежденный ответ</source>
        <translation>Corrupt response</translation>
    </message>
    <message>
        <source>Шлюз отключен</source>
        <translation>Gateway disconnected</translation>
    </message>
    <message>
        <source>Ошибка авторизации</source>
        <translation>Authorization error</translation>
    </message>
</context>
</TS>
