<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>EditorView</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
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
