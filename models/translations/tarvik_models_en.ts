<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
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
</TS>
