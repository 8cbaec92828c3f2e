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
<context>
    <name>ZoneControls</name>
    <message>
        <source>Свойства</source>
        <translation>Properties</translation>
    </message>
</context>
<context>
    <name>ActionInstanceEditor</name>
    <message>
        <source>Нет действий</source>
        <translation>No actions</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>ActionDelegate</name>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Действие</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Управление</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>Зоны действия</source>
        <translation>Zones</translation>
    </message>
</context>
<context>
    <name>ButtonEditScreen</name>
    <message>
        <source>Название кнопки</source>
        <translation>Button name</translation>
    </message>
    <message>
        <source>Свойства кнопки</source>
        <translation>Button properties</translation>
    </message>
    <message>
        <source>Залипающая кнопка</source>
        <translation>Sticky button</translation>
    </message>
    <message>
        <source>Действия в кнопке выполняются постоянно, пока кнопка зажата</source>
        <translation>Actions run continuously while the button is pressed</translation>
    </message>
    <message>
        <source>Скрытая кнопка</source>
        <translation>Hidden button</translation>
    </message>
    <message>
        <source>Не показывать кнопку по умолчанию. Действия могут изменить отображение для кнопки при необходимости</source>
        <translation>Don't show the button by default. Blueprints can change the button visibility</translation>
    </message>
    <message>
        <source>Цвета</source>
        <translation>Colors</translation>
    </message>
    <message>
        <source>Цвет нажатой кнопки</source>
        <translation>Active button color</translation>
    </message>
    <message>
        <source>Цвет отжатой кнопки</source>
        <translation>Inactive button color</translation>
    </message>
    <message>
        <source>Нажмите, чтобы изменить</source>
        <translation>Press to change</translation>
    </message>
    <message>
        <source>Действия по нажатию</source>
        <translation>Actions on press</translation>
    </message>
</context>
<context>
    <name>IndicatorEdit</name>
    <message>
        <source>Тип отображения</source>
        <translation>Indicator type</translation>
    </message>
    <message>
        <source>Текст</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Описание индикатора</source>
        <translation>Indicator label</translation>
    </message>
    <message>
        <source>Горзонтальное выравнивание</source>
        <translation>Horizontal alignment</translation>
    </message>
    <message>
        <source>По левому краю</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>По правому краю</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>По центру</source>
        <translation>Align center</translation>
    </message>
    <message>
        <source>По ширине</source>
        <translation>Align justify</translation>
    </message>
    <message>
        <source>Отображать устройство</source>
        <translation>Show device</translation>
    </message>
    <message>
        <source>Отображать параметр</source>
        <translation>Show property</translation>
    </message>
    <message>
        <source>Текущее значение = %1</source>
        <translation>Current value = %1</translation>
    </message>
    <message>
        <source>Видимость</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Цвета</source>
        <translation>Colors</translation>
    </message>
    <message>
        <source>Цвет текста</source>
        <translation>Text color</translation>
    </message>
    <message>
        <source>Цвет иконки</source>
        <translation>Icon color</translation>
    </message>
    <message>
        <source>Нажмите, чтобы изменить</source>
        <translation>Press to change</translation>
    </message>
</context>
<context>
    <name>ImageItemEdit</name>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Свойства отображения</source>
        <translation>Display properties</translation>
    </message>
    <message>
        <source>Поверх зон</source>
        <translation>Above zones</translation>
    </message>
    <message>
        <source>Позволить изобажению перекрывать зоны освещения</source>
        <translation>Allows image to draw over zones, obscuring them</translation>
    </message>
    <message>
        <source>Зафиксировать позицию</source>
        <translation>Pin position</translation>
    </message>
    <message>
        <source>Запретить перемещать или изменять размер изображения</source>
        <translation>Forbids moving or changing image size</translation>
    </message>
    <message>
        <source>Видимость</source>
        <translation>Opacity</translation>
    </message>
</context>
<context>
    <name>ZonePresentationEditDialog</name>
    <message>
        <source>Отображение зоны</source>
        <translation>Zone presentation</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Прямоугольник</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Треугольник</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>Точка</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>Невидимая</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Изображение</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Автоматическое</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Ручное</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Отключено</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>Редактирование позиций</source>
        <translation>Edit text boxes</translation>
    </message>
    <message>
        <source>Ручной режим</source>
        <translation>Manual mode</translation>
    </message>
    <message>
        <source>Оповещения</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Масштаб:</source>
        <translation>Scale:</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Форма</source>
        <translation>Shape</translation>
    </message>
    <message>
        <source>Параметры формы</source>
        <translation>Shape parameters</translation>
    </message>
    <message>
        <source>Поворот</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Цвет текста</source>
        <translation>Text color</translation>
    </message>
    <message>
        <source>Нажмите, чтобы изменить</source>
        <translation>Press to change</translation>
    </message>
    <message>
        <source>Путь к изображению</source>
        <translation>Image path</translation>
    </message>
    <message>
        <source>&lt;Без изменения&gt;</source>
        <translation>&lt;No change&gt;</translation>
    </message>
    <message>
        <source>Расположение текста</source>
        <translation>Text positioning</translation>
    </message>
    <message>
        <source>Размер текста</source>
        <translation>Text size</translation>
    </message>
    <message>
        <source>Название и режим</source>
        <translation>Name and mode</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Высота</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Выберите изображение</source>
        <translation>Choose image</translation>
    </message>
    <message>
        <source>Изображения (*.jpg *.png *.bmp *.jpeg *.svg)</source>
        <translation>Images (*.jpg *.png *.bmp *.jpeg *.svg)</translation>
    </message>
</context>
<context>
    <name>ZoneImageView</name>
    <message>
        <source>(Ручной режим)</source>
        <translation>(Manual mode)</translation>
    </message>
</context>
<context>
    <name>ZonePointView</name>
    <message>
        <source>(Ручной режим)</source>
        <translation>(Manual mode)</translation>
    </message>
</context>
<context>
    <name>ZoneRectangleView</name>
    <message>
        <source>(Ручной режим)</source>
        <translation>(Manual mode)</translation>
    </message>
</context>
<context>
    <name>ZoneTriangleView</name>
    <message>
        <source>(Ручной режим)</source>
        <translation>(Manual mode)</translation>
    </message>
</context>
<context>
    <name>SerialPortMenu</name>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Последовательный порт</source>
        <translation>Serial port</translation>
    </message>
</context>
<context>
    <name>DeviceAddressField</name>
    <message>
        <source>Адрес устройства</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>Адреса устройств, перечисленные через &apos; , &apos; и &apos; - &apos;</source>
        <translation>Device addresses or address ranges (with &apos;-&apos; in-between), separated by &apos;,&apos;</translation>
    </message>
</context>
<context>
    <name>UniversalDeviceEdit</name>
    <message>
        <source>Не выбран</source>
        <translation>Not selected</translation>
    </message>
</context>
<context>
    <name>DeviceAddScreen</name>
    <message>
        <source>Шлюз</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Тип устройства</source>
        <translation>Device type</translation>
    </message>
</context>
<context>
    <name>DeviceAddDialog</name>
    <message>
        <source>Добавление устройства</source>
        <translation>Add device</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>DeviceEditDialog</name>
    <message>
        <source>Редактирование устройства</source>
        <translation>Edit device</translation>
    </message>
    <message>
        <source>(%1 шт.)</source>
        <translation>(%1 items)</translation>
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
        <source>Шлюз</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Адрес устройства</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Функции</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>Выполнить</source>
        <translation>Execute</translation>
    </message>
    <message>
        <source>Рабочие данные</source>
        <translation>Working data</translation>
    </message>
</context>
<context>
    <name>DevicesListView</name>
    <message>
        <source>Добавить устройство</source>
        <translation>Add device</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>ZoneScreen</name>
    <message>
        <source>Нажмите, чтобы изменить название зоны</source>
        <translation>Click, to change zone name</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Пустая зона</source>
        <translation>Empty zone</translation>
    </message>
    <message>
        <source>Эта зона не содержит устройств, для начала работы добавьте устройства</source>
        <translation>This zone has no devices, add new device to get started</translation>
    </message>
    <message>
        <source>Изменить название зоны</source>
        <translation>Change zone name</translation>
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
        <source>Название зоны</source>
        <translation>Zone name</translation>
    </message>
</context>
<context>
    <name>HostDevicesSettings</name>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>True</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>False</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Время:</source>
        <translation>Time:</translation>
    </message>
</context>
<context>
    <name>ShopControls</name>
    <message>
        <source>Режим редактирования</source>
        <translation>Editing mode</translation>
    </message>
    <message>
        <source>Объектов, зон, устройств</source>
        <translation>Objects, areas, devices</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Object</translation>
    </message>
</context>
<context>
    <name>ScaleSlider</name>
    <message>
        <source>Масштаб</source>
        <translation>Scale</translation>
    </message>
</context>
<context>
    <name>SidebarListView</name>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>ZonesListView</name>
    <message>
        <source>Зоны</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>Редактировать зону...</source>
        <translation>Edit zone...</translation>
    </message>
    <message>
        <source>Изменить отображение...</source>
        <translation>Edit presentation...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить зону &apos;%1&apos;?</source>
        <translation>Remove zone &apos;%1&apos;?</translation>
    </message>
</context>
<context>
    <name>ObjectsListView</name>
    <message>
        <source>Объекты</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>Переименовать...</source>
        <translation>Rename...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить объект &apos;%1&apos;?</source>
        <translation>Remove object &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Свойства объекта</source>
        <translation>Object properties</translation>
    </message>
    <message>
        <source>Название объекта</source>
        <translation>Object name</translation>
    </message>
</context>
<context>
    <name>ImagesListView</name>
    <message>
        <source>Изображения</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить изображение &apos;%1&apos;?</source>
        <translation>Remove image &apos;%1&apos;?</translation>
    </message>
</context>
<context>
    <name>ModelsListView</name>
    <message>
        <source>3D Модели</source>
        <translation>3D Models</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить модель &apos;%1&apos;?</source>
        <translation>Remove model &apos;%1&apos;?</translation>
    </message>
</context>
<context>
    <name>ButtonsListView</name>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить кнопку &apos;%1&apos;?</source>
        <translation>Remove button &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Активирована</source>
        <translation>Activated</translation>
    </message>
</context>
<context>
    <name>CamerasListView</name>
    <message>
        <source>Камеры</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить камеру &apos;%1&apos;?</source>
        <translation>Remove camera &apos;%1&apos;?</translation>
    </message>
</context>
<context>
    <name>IndicatorsListView</name>
    <message>
        <source>Индикаторы</source>
        <translation>Indicators</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить индикатор &apos;%1&apos;?</source>
        <translation>Remove indicator &apos;%1&apos;?</translation>
    </message>
</context>
<context>
    <name>ZonePresentationDialogHolder</name>
    <message>
        <source>Этот диалог появится в следующей версии программы</source>
        <translation>This dialog comes in a later version of the program</translation>
    </message>
</context>
<context>
    <name>SchedulesScreen</name>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Из буфера обмена</source>
        <translation>From clipboard</translation>
    </message>
    <message>
        <source>Копировать в буфер</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Расписание &apos;%1&apos; скопировано в буфер обмена</source>
        <translation>Schedule &apos;%1&apos; copied to clipboard</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить расписание &apos;%1&apos;?</source>
        <translation>Remove schedule &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Расписание &apos;%1&apos; удалено</source>
        <translation>Schedule &apos;%1&apos; removed</translation>
    </message>
    <message>
        <source>Расписания отсутствуют</source>
        <translation>No schedules</translation>
    </message>
    <message>
        <source>Для начала работы, добавьте новое дневное расписание, задайте ему временной график и выберите зоны действия</source>
        <translation>To get started, add a new daily schedule, set its hourly schedule, and choose affected zones</translation>
    </message>
</context>
<context>
    <name>ScheduleEditor</name>
    <message>
        <source>ч</source>
        <translation>h</translation>
    </message>
    <message>
        <source>м</source>
        <translation>m</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Расписание &apos;%1&apos; cохранено</source>
        <translation>Schedule &apos;%1&apos; saved</translation>
    </message>
    <message>
        <source>Редактирование точки</source>
        <translation>Edit point</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Копировать в буфер</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Точка скопирована в буфер обмена</source>
        <translation>Point copied to clipboard</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Название расписания дня</source>
        <translation>Day schedule name</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Из буфера обмена</source>
        <translation>From clipboard</translation>
    </message>
    <message>
        <source>Дни активации</source>
        <translation>Active days</translation>
    </message>
    <message>
        <source>Понедельник</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>Вторник</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>Среда</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>Четверг</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>Пятница</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>Суббота</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>Воскресенье</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>Зоны действия</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>Используется: %1</source>
        <translation>Used by &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>SchedulePointDelegate</name>
    <message>
        <source>Длительность</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Меню</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>SchedulePointEditor</name>
    <message>
        <source>Время начала</source>
        <translation>Start time</translation>
    </message>
    <message>
        <source>Первая точка, нельзя сдвинуть начало</source>
        <translation>First point, can&apos;t move the beginning</translation>
    </message>
    <message>
        <source>Время начала должно быть меньше, чем время конца</source>
        <translation>Start time should be lesser than end time</translation>
    </message>
    <message>
        <source>Время конца</source>
        <translation>End time</translation>
    </message>
    <message>
        <source>Последняя точка, нельзя сдвинуть конец</source>
        <translation>End point, can&apos;t move the end</translation>
    </message>
    <message>
        <source>Действия</source>
        <translation>Actions</translation>
    </message>
</context>
<context>
    <name>UsersSettingsComponent</name>
    <message>
        <source>Пользователь &apos;%1&apos; удален</source>
        <translation>User &apos;%1&apos; removed</translation>
    </message>
    <message>
        <source>Администратор</source>
        <translation>Administrator</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Редактирование пользователя</source>
        <translation>Edit user</translation>
    </message>
    <message>
        <source>Добавление пользователя</source>
        <translation>Add user</translation>
    </message>
    <message>
        <source>Логин</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Пользователь с таким логином уже существует</source>
        <translation>A user with this login already exists</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Уровень доступа</source>
        <translation>Access level</translation>
    </message>
    <message>
        <source>Ограниченный доступ к объектам</source>
        <translation>Restricted access</translation>
    </message>
    <message>
        <source>Пользователь будет видеть только разрешенные объекты</source>
        <translation>User would only see the selected entities</translation>
    </message>
    <message>
        <source>Доступ к объектам</source>
        <translation>Objects access</translation>
    </message>
    <message>
        <source>Доступ к зонам</source>
        <translation>Zones access</translation>
    </message>
    <message>
        <source>Доступ к кнопкам</source>
        <translation>Buttons access</translation>
    </message>
    <message>
        <source>Доступ к индикаторам</source>
        <translation>Indicators access</translation>
    </message>
    <message>
        <source>Доступ к изображениям</source>
        <translation>Images access</translation>
    </message>
</context>
<context>
    <name>BackupRestoreSettings</name>
    <message>
        <source>Б</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Не удалось сохранить резервную копию</source>
        <translation>Could not save backup</translation>
    </message>
    <message>
        <source>Запущено восстановление резверной копии</source>
        <translation>Backup restore initiated</translation>
    </message>
    <message>
        <source>Не удалось произвести восстановление</source>
        <translation>Unable to restore backup</translation>
    </message>
    <message>
        <source>Резервная копия сохранена в &apos;%1&apos;</source>
        <translation>Backup saved into &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Настройки автоматических резервных копий сохранены</source>
        <translation>Automatic backup settings saved</translation>
    </message>
    <message>
        <source>Резервная копия удалена</source>
        <translation>Backup removed</translation>
    </message>
    <message>
        <source>Резервная копия восстановлена, подключение к серверу прервется на несколько секунд</source>
        <translation>Backup restored, server will reconnect in a few seconds</translation>
    </message>
    <message>
        <source>Не удалось загрузить резервную копию</source>
        <translation>Couldn&apos;t download backup</translation>
    </message>
    <message>
        <source>Резервная копия загружена в &apos;%1&apos;</source>
        <translation>Backup downloaded into &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию...</source>
        <translation>Save configuration...</translation>
    </message>
    <message>
        <source>Сохраняет резервную копию конфигурации сервера, не сохраняет статистику</source>
        <translation>Saves configuration backup, but does not save statistics</translation>
    </message>
    <message>
        <source>Восстановить конфигурацию...</source>
        <translation>Restore configuration...</translation>
    </message>
    <message>
        <source>Восстановливает конфигурации сервера из файла</source>
        <translation>Restore server configuration from file</translation>
    </message>
    <message>
        <source>Сбросить на заводские</source>
        <translation>Reset to factory settings</translation>
    </message>
    <message>
        <source>Сбросывает конфигурацию сервера, удаляя все настройки и статистику</source>
        <translation>Clears server configuration, removing all settings and statistics</translation>
    </message>
    <message>
        <source>Автоматические резервные копии включены</source>
        <translation>Automatic backups enabled</translation>
    </message>
    <message>
        <source>Интервал сохранения, дни</source>
        <translation>Backup interval, days</translation>
    </message>
    <message>
        <source>Лимит занимаемого места, МиБ</source>
        <translation>Disk space limit, MiB</translation>
    </message>
    <message>
        <source>Время создания резервных копий</source>
        <translation>Backup creation time</translation>
    </message>
    <message>
        <source>Время создания</source>
        <translation>Creation time</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Восстановить резервную копию &apos;%1&apos;? Текущие настройки будут перезаписаны!</source>
        <translation>Restore backup &apos;%1&apos;? Current configuration would be overwritten!</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Загрузить</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Удалить резервную копию &apos;%1&apos;?</source>
        <translation>Remove backup &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Выберите файл, в который сохранится резервная копия</source>
        <translation>Select backup file to save</translation>
    </message>
    <message>
        <source>Выберите файл резервной копии</source>
        <translation>Choose backup file</translation>
    </message>
    <message>
        <source>Tarvik Backup (*.tkb2 *.tb)</source>
        <translation>Tarvik Backup (*.tkb2 *.tb)</translation>
    </message>
    <message>
        <source>All files (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
    <message>
        <source>Сбросить настройки</source>
        <translation>Reset settings</translation>
    </message>
    <message>
        <source>Внимание, сброс настроек удалит все зоны, устройства и расписания, а также сбросит сетевые настройки!</source>
        <translation>Warning! Settings reset would remove all zones, devices and schedules and also would reset network settings!</translation>
    </message>
</context>
</TS>
