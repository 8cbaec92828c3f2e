<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Документ устаревшей конфигурации %1 отклонён: он больше %2 байт</source>
        <translation>Legacy configuration document %1 refused: it is larger than %2 bytes</translation>
    </message>
    <message>
        <source>Документ устаревшей конфигурации %1 отклонён: вложенность элементов глубже %2 уровней</source>
        <translation>Legacy configuration document %1 refused: its elements nest deeper than %2 levels</translation>
    </message>
    <message>
        <source>Документ устаревшей конфигурации %1 отклонён: текст с подстановками длиннее %2 знаков</source>
        <translation>Legacy configuration document %1 refused: its text with substitutions is longer than %2 characters</translation>
    </message>
</context>
</TS>
