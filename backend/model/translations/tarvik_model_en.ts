<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>QObject</name>
    <message>
        <source>У пользователя нет привилегий для доступа к ресурсу</source>
        <translation>User access denied, insufficient privileges</translation>
    </message>
    <message>
        <source>Не задано</source>
        <translation>Void</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>True</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>False</translation>
    </message>
</context>
</TS>
