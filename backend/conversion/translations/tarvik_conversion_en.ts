<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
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
        <translation>No Gateway</translation>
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
<context>
    <name>StandardBlueprints</name>
    <message>
        <source>Мощность по ВНУТРЕННЕМУ датчику освещенности</source>
        <translation>Set power by INTERNAL light sensor</translation>
    </message>
    <message>
        <source>Установить мощность</source>
        <translation>Set power</translation>
    </message>
    <message>
        <source>Перевести в автоматический режим</source>
        <translation>Set auto mode</translation>
    </message>
    <message>
        <source>Мощность по ВНЕШНЕМУ датчику освещенности</source>
        <translation>Set power by EXTERNAL light sensor</translation>
    </message>
    <message>
        <source>Перевести в ручной режим</source>
        <translation>Set manual mode</translation>
    </message>
    <message>
        <source>Отладка: все узлы</source>
        <translation>Debug: all nodes</translation>
    </message>
    <message>
        <source>Мощность по ВНУТРЕННЕМУ датчику освещенности (PID)</source>
        <translation>Set power by INTERNAL light sensor (PID)</translation>
    </message>
    <message>
        <source>Мощность по астрономическому таймеру</source>
        <translation>Set power by astronomical timer</translation>
    </message>
    <message>
        <source>Мощность, %</source>
        <translation>Power, %</translation>
    </message>
    <message>
        <source>Датчик освещенности</source>
        <translation>Light sensor</translation>
    </message>
    <message>
        <source>Ошибка регулирования, лк</source>
        <translation>Error margin, lx</translation>
    </message>
    <message>
        <source>Целевая освещенность, лк</source>
        <translation>Target illumination, lx</translation>
    </message>
    <message>
        <source>Мощность 100%, если освещенность меньше</source>
        <translation>Set power to 100%, if illumination is less than</translation>
    </message>
    <message>
        <source>Мощность 0%, если освещенность больше</source>
        <translation>Set power to 0%, if illumination is greater than</translation>
    </message>
    <message>
        <source>Нижняя граница мощности, %</source>
        <translation>Minimum power, %</translation>
    </message>
    <message>
        <source>Верхняя граница мощности, %</source>
        <translation>Maximum power, %</translation>
    </message>
    <message>
        <source>Координаты, широта</source>
        <translation>Coordinates, latitude</translation>
    </message>
    <message>
        <source>Координаты, долгота</source>
        <translation>Coordinates, longitude</translation>
    </message>
    <message>
        <source>Отступ от рассвета, минуты</source>
        <translation>Sunrise offset, minutes</translation>
    </message>
    <message>
        <source>Отступ от заката, минуты</source>
        <translation>Sunset offset, minutes</translation>
    </message>
    <message>
        <source>Мощность после рассвета, %</source>
        <translation>Power after sunrise, %</translation>
    </message>
    <message>
        <source>Мощность после заката, %</source>
        <translation>Power after sunset, %</translation>
    </message>
    <message>
        <source>Индикатор времени рассвета</source>
        <translation>Sunrise time indicator</translation>
    </message>
    <message>
        <source>Индикатор времени заката</source>
        <translation>Sunset time indicator</translation>
    </message>
</context>
</TS>
