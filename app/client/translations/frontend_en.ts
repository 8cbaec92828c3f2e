<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>BeaconTile</name>
    <message>
        <source>Активен</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Неактивен</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>&gt;%1 %2</source>
        <translation>&gt;%1 %2</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>мин</source>
        <translation>min</translation>
    </message>
    <message>
        <source>ч</source>
        <translation>h</translation>
    </message>
    <message>
        <source>д</source>
        <translation>d</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Интервал ожидания</source>
        <translation>Waiting interval</translation>
    </message>
    <message>
        <source>c</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>ButtonTile</name>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
</context>
<context>
    <name>CameraAlarmTile</name>
    <message>
        <source>Тревога</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Идентификатор</source>
        <translation>Identifier</translation>
    </message>
    <message>
        <source>Тревога с</source>
        <translation>Alarm from</translation>
    </message>
    <message>
        <source>Отбой тревоги с</source>
        <translation>Alarm ended</translation>
    </message>
</context>
<context>
    <name>DeviceDelegateTile</name>
    <message>
        <source>Нет передатчика</source>
        <translation>No transmitter</translation>
    </message>
</context>
<context>
    <name>EditorView</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>ElectricMeterTile</name>
    <message>
        <source>V, В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>I, А</source>
        <translation>A</translation>
    </message>
    <message>
        <source>P, кВт</source>
        <translation>kW</translation>
    </message>
    <message>
        <source>%1 Вт</source>
        <translation>%1 W</translation>
    </message>
    <message>
        <source>%1 кВт-ч</source>
        <translation>%1 kWh</translation>
    </message>
    <message>
        <source>Соединение</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Получение U</source>
        <translation>Receiving U</translation>
    </message>
    <message>
        <source>Получение I</source>
        <translation>Receiving I</translation>
    </message>
    <message>
        <source>Получение P</source>
        <translation>Receiving P</translation>
    </message>
    <message>
        <source>Получение cos</source>
        <translation>Receiving cos</translation>
    </message>
    <message>
        <source>Получение E</source>
        <translation>Receiving E</translation>
    </message>
    <message>
        <source>Ожидание</source>
        <translation>Waiting</translation>
    </message>
</context>
<context>
    <name>GridCanvas</name>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Удалить выделенные объекты?</source>
        <translation>Remove selected objects?</translation>
    </message>
</context>
<context>
    <name>LampGroupTile</name>
    <message>
        <source>Группа %1</source>
        <translation>Group %1</translation>
    </message>
    <message>
        <source>Адреса: %1</source>
        <translation>Addresses: %1</translation>
    </message>
</context>
<context>
    <name>LightSensorTile</name>
    <message>
        <source>%1 лк</source>
        <translation>%1 lx</translation>
    </message>
    <message>
        <source>Множитель нормализации</source>
        <translation>Normalization multiplier</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Демо-режим</source>
        <translation>Demo-mode</translation>
    </message>
    <message>
        <source>Подключение</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Версия сервера</source>
        <translation>Server version</translation>
    </message>
    <message>
        <source>Группа пользователя</source>
        <translation>User group</translation>
    </message>
</context>
<context>
    <name>MaterialIconsListModel</name>
    <message>
        <source>Нет иконки</source>
        <translation>No Icon</translation>
    </message>
</context>
<context>
    <name>MaterialMultilineTextField</name>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
</context>
<context>
    <name>MaterialTextField</name>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
</context>
<context>
    <name>MillisecondIntervalSelector</name>
    <message>
        <source>Миллисекунды</source>
        <translation>Milliseconds</translation>
    </message>
    <message>
        <source>Секунды</source>
        <translation>Seconds</translation>
    </message>
    <message>
        <source>Минуты</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Часы</source>
        <translation>Hours</translation>
    </message>
    <message>
        <source>Дни</source>
        <translation>Days</translation>
    </message>
    <message>
        <source>Единица измерения</source>
        <translation>Unit</translation>
    </message>
</context>
<context>
    <name>ModbusRegisterTile</name>
    <message>
        <source>Дискретный ввод</source>
        <translation>Discrete input</translation>
    </message>
    <message>
        <source>Регистр флагов</source>
        <translation>Coil</translation>
    </message>
    <message>
        <source>Регистр ввода</source>
        <translation>Input register</translation>
    </message>
    <message>
        <source>Регистр хранения</source>
        <translation>Holding register</translation>
    </message>
</context>
<context>
    <name>PollingIntervalRow</name>
    <message>
        <source>Интервал опроса</source>
        <translation>Polling interval</translation>
    </message>
    <message>
        <source>c</source>
        <translation>s</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Activate virtual keyboard module</source>
        <translation>Activate virtual keyboard module</translation>
    </message>
    <message>
        <source>Activate public terminal mode</source>
        <translation>Activate public terminal mode</translation>
    </message>
    <message>
        <source>Don&apos;t check server version</source>
        <translation>Don&apos;t check server version</translation>
    </message>
    <message>
        <source>Launch program in fullscreen mode</source>
        <translation>Launch program in fullscreen mode</translation>
    </message>
</context>
<context>
    <name>QmlFileDialog</name>
    <message>
        <source>Время изменения</source>
        <translation>Date modified</translation>
    </message>
    <message>
        <source>Гб</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Диски</source>
        <translation>Drives</translation>
    </message>
    <message>
        <source>Кб</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>Мб</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Папка</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Пб</source>
        <translation>PB</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Сортировка</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Тб</source>
        <translation>TB</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>б</source>
        <translation>B</translation>
    </message>
</context>
<context>
    <name>SearchField</name>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>TarvikSpinbox</name>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>от</source>
        <translation>from</translation>
    </message>
    <message>
        <source>до</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Числовое значение</source>
        <translation>Number value</translation>
    </message>
</context>
<context>
    <name>TemperatureSensorBSE280Tile</name>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>кПа</source>
        <translation>kPa</translation>
    </message>
</context>
<context>
    <name>TemperatureSensorTile</name>
    <message>
        <source>°C</source>
        <translation>°C</translation>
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
</context>
<context>
    <name>ErrorPopup</name>
    <message>
        <source>Ок</source>
        <translation>Оk</translation>
    </message>
</context>
<context>
    <name>LanguageSelector</name>
    <message>
        <source>Язык программы</source>
        <translation>Application language</translation>
    </message>
    <message>
        <source>Доступные раскладки экранной клавиатуры</source>
        <translation>Available virtual keyboard layouts</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Сервер не отвечает больше %1 %2</source>
        <translation>Server is not responding for more than %1 %2</translation>
    </message>
    <message>
        <source>минут</source>
        <translation>minutes</translation>
    </message>
    <message>
        <source>секунд</source>
        <translation>seconds</translation>
    </message>
    <message>
        <source>Сервер отключен</source>
        <translation>Server disconnected</translation>
    </message>
    <message>
        <source>Нет подключения...</source>
        <translation>No connection...</translation>
    </message>
    <message>
        <source>Подключение...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Переподключиться</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>Отключиться</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Не создано ни одного подключения к серверу</source>
        <translation>Empty connections list</translation>
    </message>
    <message>
        <source>Создать подключение</source>
        <translation>Add new connection</translation>
    </message>
</context>
<context>
    <name>MaterialIconPicker</name>
    <message>
        <source>Иконка</source>
        <translation>Icon</translation>
    </message>
</context>
<context>
    <name>PlaceholderControl</name>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>TabSettingsWindow</name>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Отображается в списке подключений</source>
        <translation>Displayed in connections list</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>IP-адрес или доменное имя сервера, например 192.168.1.100</source>
        <translation>IP-address or server domain name, e.g. 192.168.1.100</translation>
    </message>
    <message>
        <source>Логин</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Имя пользователя</source>
        <translation>Username</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
</context>
</TS>
