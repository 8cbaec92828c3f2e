<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Добавлены устройства [%1]</source>
        <translation>Devices added [%1]</translation>
    </message>
    <message>
        <source>Удалены устройства [%1]</source>
        <translation>Devices removed [%1]</translation>
    </message>
    <message>
        <source>Выполнение функции &apos;%2&apos; устройства &apos;%1&apos;</source>
        <translation>The function &apos;%2&apos; of the device &apos;%1&apos; was executed</translation>
    </message>
    <message>
        <source>Изменено устройство %1</source>
        <translation>Device changed %1</translation>
    </message>
    <message>
        <source>Изменено устройство %1 -&gt; %2</source>
        <translation>Device changed %1 -&gt; %2</translation>
    </message>
</context>
</TS>
