<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>ActionBlueprintListModel</name>
    <message>
        <source>Список пуст</source>
        <translation>Empty list</translation>
    </message>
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
    <message>
        <source>Название схемы</source>
        <translation>Blueprint name</translation>
    </message>
    <message>
        <source>Узел</source>
        <translation>Node</translation>
    </message>
    <message>
        <source>Узел «%1»</source>
        <translation>Node “%1”</translation>
    </message>
    <message>
        <source>%1: связь входа «%2»</source>
        <translation>%1: the link of input “%2”</translation>
    </message>
</context>
<context>
    <name>ActionsListModel</name>
    <message>
        <source>Новое действие</source>
        <translation>New action</translation>
    </message>
    <message>
        <source>расписание «%1»: %2</source>
        <translation>schedule “%1”: %2</translation>
    </message>
    <message>
        <source>кнопка «%1»</source>
        <translation>button “%1”</translation>
    </message>
    <message>
        <source>схема действия «%1»</source>
        <translation>action scheme “%1”</translation>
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
    <name>ButtonsListModel</name>
    <message>
        <source>Кнопка «%1» зажата, но пока ничего не изменила: зоны [%2] в автоматическом режиме. Её действия изменят их, когда зоны перейдут в ручной режим.</source>
        <translation>Button '%1' is on but has changed nothing yet: zones [%2] are in automatic mode. Its actions will change them once the zones are in manual mode.</translation>
    </message>
    <message>
        <source>Кнопка «%1» ничего не изменила: зоны [%2] в автоматическом режиме, а действия кнопок меняют только зоны в ручном режиме.</source>
        <translation>Button '%1' changed nothing: zones [%2] are in automatic mode, and the actions of buttons change only zones in manual mode.</translation>
    </message>
    <message>
        <source>Не сохранено: кнопка удалена на сервере</source>
        <translation>Not saved: the button was removed at the server</translation>
    </message>
</context>
<context>
    <name>CsvStatisticsTable</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
</context>
<context>
    <name>DeviceFaultsProvider</name>
    <message>
        <source>Сервер не назвал причину</source>
        <translation>The server gave no reason</translation>
    </message>
</context>
<context>
    <name>DevicePowerOnStatisticsListModel</name>
    <message>
        <source>Наработка устройств на %1</source>
        <translation>Device power-on hours at %1</translation>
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
        <source>Объект</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Наработка, часы</source>
        <translation>Power-on hours</translation>
    </message>
    <message>
        <source>Наработка устройств</source>
        <translation>Devices power-on hours</translation>
    </message>
</context>
<context>
    <name>DeviceStatisticsProviderModel</name>
    <message>
        <source>Статистика зоны,</source>
        <translation>Zone statistics,</translation>
    </message>
    <message>
        <source>Степень экономии, %</source>
        <translation>Savings, %</translation>
    </message>
</context>
<context>
    <name>DeviceTypesListModelBase</name>
    <message>
        <source>д</source>
        <translation>d</translation>
    </message>
    <message>
        <source>ч</source>
        <translation>h</translation>
    </message>
    <message>
        <source>мин</source>
        <translation>min</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>DevicesStatisticsExporter</name>
    <message>
        <source>Вкл.</source>
        <translation>ON</translation>
    </message>
    <message>
        <source>Период ещё не закончился: значение на %1</source>
        <translation>The period is not over yet: value as of %1</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Выкл.</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>Статистика_устройств</source>
        <translation>Device_Statistics</translation>
    </message>
    <message>
        <source>Статистика устройств</source>
        <translation>Device statistics</translation>
    </message>
</context>
<context>
    <name>ImageItemsListModel</name>
    <message>
        <source>Не удалось прочитать файл изображения</source>
        <translation>Could not read the image file</translation>
    </message>
    <message>
        <source>Не сохранено: изображение удалено на сервере</source>
        <translation>Not saved: the picture was removed at the server</translation>
    </message>
</context>
<context>
    <name>IndicatorsListModel</name>
    <message>
        <source>Не сохранено: индикатор удалён на сервере</source>
        <translation>Not saved: the indicator was removed at the server</translation>
    </message>
</context>
<context>
    <name>MetersHourlyListModel</name>
    <message>
        <source>%1 от %2 до %3%4</source>
        <translation>%1 from %2 to %3%4</translation>
    </message>
    <message>
        <source>Период ещё не закончился: значение на %1</source>
        <translation>The period is not over yet: value as of %1</translation>
    </message>
    <message>
        <source>Примечание</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>От</source>
        <translation>From</translation>
    </message>
    <message>
        <source>До</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Нет данных</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>Показания счетчиков</source>
        <translation>Electric meter readings</translation>
    </message>
    <message>
        <source>Потребление энергии за период</source>
        <translation>Energy consumed</translation>
    </message>
    <message>
        <source>Средняя потребляемая мощность за период</source>
        <translation>Average power</translation>
    </message>
    <message>
        <source>Энергопотребление</source>
        <translation>Energy consumption</translation>
    </message>
    <message>
        <source>Средняя мощность</source>
        <translation>Average power</translation>
    </message>
    <message>
        <source>показания, кВт-ч</source>
        <translation>readings, kWh</translation>
    </message>
    <message>
        <source>потребление, кВт-ч</source>
        <translation>consumption, kWh</translation>
    </message>
    <message>
        <source>фаза A, кВт</source>
        <translation>phase A, kW</translation>
    </message>
    <message>
        <source>фаза B, кВт</source>
        <translation>phase B, kW</translation>
    </message>
    <message>
        <source>фаза C, кВт</source>
        <translation>phase C, kW</translation>
    </message>
    <message>
        <source>сумма, кВт</source>
        <translation>sum, kW</translation>
    </message>
    <message>
        <source>с интервалом в час</source>
        <translation>by hourly intervals</translation>
    </message>
    <message>
        <source>с интервалом в день</source>
        <translation>by daily intervals</translation>
    </message>
    <message>
        <source>с интервалом в неделю</source>
        <translation>by weekly intervals</translation>
    </message>
    <message>
        <source>с интервалом в месяц</source>
        <translation>by monthly intervals</translation>
    </message>
</context>
<context>
    <name>ModbusMappingListModel</name>
    <message>
        <source>Начальный регистр</source>
        <translation>Start register</translation>
    </message>
    <message>
        <source>Конечный регистр</source>
        <translation>End register</translation>
    </message>
    <message>
        <source>Тип данных</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>Привязка</source>
        <translation>Binding</translation>
    </message>
    <message>
        <source>Карта Modbus</source>
        <translation>Modbus map</translation>
    </message>
    <message>
        <source>Карта Modbus не сохранена: сервер не ответил на чтение своей карты</source>
        <translation>Modbus map not saved: the server did not answer the reading of its map</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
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
    <name>SaveAnswer</name>
    <message>
        <source>Не сохранено: настройки сервера ещё не получены</source>
        <translation>Not saved: the server's settings have not arrived yet</translation>
    </message>
    <message>
        <source>Не сохранено: соединение с сервером прервалось</source>
        <translation>Not saved: the connection to the server was lost</translation>
    </message>
    <message>
        <source>Не сохранено: %1</source>
        <translation>Not saved: %1</translation>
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
<context>
    <name>ShopPartsListModel</name>
    <message>
        <source>Не сохранено: участок удалён на сервере</source>
        <translation>Not saved: the plan part was removed at the server</translation>
    </message>
</context>
<context>
    <name>UsersListModel</name>
    <message>
        <source>Администратор</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
</context>
<context>
    <name>View3DCameraPointsListModel</name>
    <message>
        <source>Камера %1</source>
        <translation>Camera: %1</translation>
    </message>
    <message>
        <source>Не сохранено: камера удалена на сервере</source>
        <translation>Not saved: the camera was removed at the server</translation>
    </message>
</context>
<context>
    <name>View3DItemsListModel</name>
    <message>
        <source>Не сохранено: модель удалена на сервере</source>
        <translation>Not saved: the model was removed at the server</translation>
    </message>
</context>
<context>
    <name>ZonesListModel</name>
    <message>
        <source>Не удалось прочитать файл изображения</source>
        <translation>Could not read the image file</translation>
    </message>
    <message>
        <source>Зона удалена на сервере</source>
        <translation>The zone was removed at the server</translation>
    </message>
    <message>
        <source>Не сохранено: зона удалена на сервере</source>
        <translation>Not saved: the zone was removed at the server</translation>
    </message>
</context>
</TS>
