<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>ConfiguratorConnection</name>
    <message>
        <source>устройство запросило вход заново, сохраните ещё раз</source>
        <translation>the device asked for a login again: save once more</translation>
    </message>
    <message>
        <source>устройство ответило %1: %2</source>
        <translation>the device answered %1: %2</translation>
    </message>
    <message>
        <source>устройство ответило %1</source>
        <translation>the device answered %1</translation>
    </message>
    <message>
        <source>устройство ответило %1 (%2)</source>
        <translation>the device answered %1 (%2)</translation>
    </message>
    <message>
        <source>устройство не ответило: %1</source>
        <translation>the device did not answer: %1</translation>
    </message>
    <message>
        <source>станция подключилась к другому устройству, пока ждала ответа, сохраните ещё раз</source>
        <translation>the station connected to another device while it waited for the answer: save once more</translation>
    </message>
</context>
<context>
    <name>TimedateController</name>
    <message>
        <source>время не установлено</source>
        <translation>the time was not set</translation>
    </message>
    <message>
        <source>часовой пояс не установлен</source>
        <translation>the time zone was not set</translation>
    </message>
    <message>
        <source>синхронизация времени по NTP не включена</source>
        <translation>NTP time synchronisation was not switched on</translation>
    </message>
    <message>
        <source>синхронизация времени по NTP не выключена</source>
        <translation>NTP time synchronisation was not switched off</translation>
    </message>
    <message>
        <source>%1: программа timedatectl не ответила, дальше ничего не выполнялось</source>
        <translation>%1: timedatectl did not answer, nothing after it was tried</translation>
    </message>
</context>
</TS>
