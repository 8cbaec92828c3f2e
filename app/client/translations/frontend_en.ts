<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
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
        <source>Зоны действия</source>
        <translation>Zones</translation>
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
    <name>AvgDayPowerColumn</name>
    <message>
        <source>Средняя мощность зон за 24 часа</source>
        <translation>Average zone power over 24 hours</translation>
    </message>
    <message>
        <source>Нет данных</source>
        <translation>No data</translation>
    </message>
</context>
<context>
    <name>BackupRestoreSettings</name>
    <message>
        <source>Настройки автоматических резервных копий не сохранены: %1</source>
        <translation>The automatic backup settings are not saved: %1</translation>
    </message>
    <message>
        <source>Б</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Не удалось сохранить резервную копию</source>
        <translation>Could not save backup</translation>
    </message>
    <message>
        <source>Запущено восстановление резервной копии</source>
        <translation>Backup restore initiated</translation>
    </message>
    <message>
        <source>Не удалось произвести восстановление</source>
        <translation>Unable to restore backup</translation>
    </message>
    <message>
        <source>Сервер не ответил вовремя, принял ли он резервную копию: восстановление может ещё идти. Проверьте сервер, когда он снова ответит</source>
        <translation>The server did not say in time whether it took the backup: the restore may still be under way. Check the server once it answers again</translation>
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
        <source>Сохраняет резервную копию конфигурации сервера, без статистики, пользователей и их паролей</source>
        <translation>Saves a backup of the server configuration, without statistics, users and their passwords</translation>
    </message>
    <message>
        <source>Восстановить конфигурацию...</source>
        <translation>Restore configuration...</translation>
    </message>
    <message>
        <source>Восстанавливает конфигурацию сервера из файла</source>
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
        <source>Резервная копия Tarvik (*.tkb2)</source>
        <translation>Tarvik System Backup (*.tkb2)</translation>
    </message>
    <message>
        <source>Резервные копии Tarvik (*.tkb2 *.tb)</source>
        <translation>Tarvik Backup (*.tkb2 *.tb)</translation>
    </message>
    <message>
        <source>Все файлы (*.*)</source>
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
    <message>
        <source>Настройки автоматических резервных копий не сохранены: время создания не является временем суток</source>
        <translation>Automatic backup settings not saved: the backup time is not a time of day</translation>
    </message>
    <message>
        <source>Настройки автоматических резервных копий не сохранены: число вне допустимых пределов</source>
        <translation>Automatic backup settings not saved: a number is outside its limits</translation>
    </message>
    <message>
        <source>устройство не прислало текущие настройки</source>
        <translation>the device did not send its current settings</translation>
    </message>
    <message>
        <source>Автоматические резервные копии</source>
        <translation>Automatic backups</translation>
    </message>
</context>
<context>
    <name>BacnetInterfacesMenu</name>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Сетевой интерфейс</source>
        <translation>Network interface</translation>
    </message>
</context>
<context>
    <name>BacnetSettings</name>
    <message>
        <source>Настройки BACnet сохранены, но не действуют. %1</source>
        <translation>BACnet settings saved, but not in effect. %1</translation>
    </message>
    <message>
        <source>Настройки BACnet сохранены, но сервер не ответил на их чтение: действуют ли они, неизвестно. Обновите страницу позже</source>
        <translation>BACnet settings saved, but the server did not answer their reading: whether they are in effect is unknown. Refresh the page later</translation>
    </message>
    <message>
        <source>Настройки BACnet содержат ошибки, невозможно сохранить</source>
        <translation>BACnet settings contain errors, could not save</translation>
    </message>
    <message>
        <source>Настройки BACnet не сохранены: устройство BACnet не передаст текст длиннее %1 байт UTF-8 в поле %2</source>
        <translation>BACnet settings not saved: the BACnet device cannot serve a text longer than %1 bytes of UTF-8 in the field %2</translation>
    </message>
    <message>
        <source>Настройки BACnet не сохранены: устройство BACnet не может использовать адрес в поле %1</source>
        <translation>BACnet settings not saved: the BACnet device cannot use the address in the field %1</translation>
    </message>
    <message>
        <source>IPv4-адрес или имя хоста, например 203.0.113.5</source>
        <translation>An IPv4 address or a host name, such as 203.0.113.5</translation>
    </message>
    <message>
        <source>IPv4-адрес, например 192.168.1.255</source>
        <translation>An IPv4 address, such as 192.168.1.255</translation>
    </message>
    <message>
        <source>Не более %1 байт UTF-8, сейчас %2</source>
        <translation>At most %1 bytes of UTF-8, now %2</translation>
    </message>
    <message>
        <source>Отключен</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>Аналоговый вход</source>
        <translation>Analog Input</translation>
    </message>
    <message>
        <source>Аналоговый выход</source>
        <translation>Analog Output</translation>
    </message>
    <message>
        <source>Аналоговое значение</source>
        <translation>Analog Value</translation>
    </message>
    <message>
        <source>Целочисленное значение</source>
        <translation>Integer Value</translation>
    </message>
    <message>
        <source>Значение со многими состояниями</source>
        <translation>Multistate Value</translation>
    </message>
    <message>
        <source>Вход со многими состояниями</source>
        <translation>Multistate Input</translation>
    </message>
    <message>
        <source>Двоичный вход</source>
        <translation>Binary Input</translation>
    </message>
    <message>
        <source>Двоичный выход</source>
        <translation>Binary Output</translation>
    </message>
    <message>
        <source>Двоичное значение</source>
        <translation>Binary Value</translation>
    </message>
    <message>
        <source>Строковое значение</source>
        <translation>Character String Value</translation>
    </message>
    <message>
        <source>Сбросить все пользовательские настройки объектов BACnet?</source>
        <translation>Reset all user settings for all BACnet objects?</translation>
    </message>
    <message>
        <source>Сбросить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>BACnet включен</source>
        <translation>BACnet enabled</translation>
    </message>
    <message>
        <source>Задает имя сетевого интерфейса на котором слушает BACnet</source>
        <translation>BACnet server would listen for connections on this network interface</translation>
    </message>
    <message>
        <source>UDP порт</source>
        <translation>UDP port</translation>
    </message>
    <message>
        <source>По умолчанию 47808</source>
        <translation>Default 47808</translation>
    </message>
    <message>
        <source>ID устройства</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>Название устройства</source>
        <translation>Device name</translation>
    </message>
    <message>
        <source>Видимое для BACnet название</source>
        <translation>Name displayed to other BACnet devices</translation>
    </message>
    <message>
        <source>Внешний IPv4</source>
        <translation>Global IPv4</translation>
    </message>
    <message>
        <source>Для устройств за NAT. Оставьте пустым для значения по умолчанию</source>
        <translation>For devices behind NAT. Leave empty for default value</translation>
    </message>
    <message>
        <source>Широковещательный IPv4</source>
        <translation>Broadcast IPv4</translation>
    </message>
    <message>
        <source>Оставьте пустым для значения по умолчанию</source>
        <translation>Leave empty for default value</translation>
    </message>
    <message>
        <source>Время ожидания APDU, мс</source>
        <translation>APDU timeout, ms</translation>
    </message>
    <message>
        <source>По умолчанию 2000 мс</source>
        <translation>Default 2000 ms</translation>
    </message>
    <message>
        <source>Количество повторов отправки</source>
        <translation>APDU retries</translation>
    </message>
    <message>
        <source>По умолчанию 3</source>
        <translation>Default 3</translation>
    </message>
    <message>
        <source>Местоположение</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Справочная информация, отображается в свойствах устройства BACnet</source>
        <translation>Optional information displayed to other BACnet devices</translation>
    </message>
    <message>
        <source>Разрешить изменение времени через BACnet</source>
        <translation>Allow BACnet timesync</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Сбросить настройки объектов</source>
        <translation>Reset all objects</translation>
    </message>
    <message>
        <source>Настройка объекта</source>
        <translation>Object settings</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>ID</source>
        <translation>ID</translation>
    </message>
    <message>
        <source>Множитель</source>
        <translation>Multiplier</translation>
    </message>
    <message>
        <source>Настройки BACnet изменены на другой станции в том, что вы правите (%1). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.</source>
        <translation>The BACnet settings were changed at another station where you are editing them (%1). Your changes are kept; saving writes them in place of the other station&apos;s changes.</translation>
    </message>
    <message>
        <source>Сетевой интерфейс</source>
        <translation>Network interface</translation>
    </message>
    <message>
        <source>Объекты BACnet</source>
        <translation>BACnet objects</translation>
    </message>
    <message>
        <source>Загрузить с сервера</source>
        <translation>Load from the server</translation>
    </message>
    <message>
        <source>Объект изменился на сервере, изменение не применено</source>
        <translation>The object changed on the server; the change was not applied</translation>
    </message>
    <message>
        <source>Настройки BACnet: сохранено вместо изменений другой станции (%1)</source>
        <translation>BACnet settings: saved in place of another station&apos;s changes (%1)</translation>
    </message>
</context>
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
    <name>BlueprintDisplay</name>
    <message>
        <source>%1: другая станция удалила узел, связь, проведённая здесь, убрана (%2)</source>
        <translation>%1: another station removed a node; the wire drawn here was taken away (%2)</translation>
    </message>
    <message>
        <source>Заменить узлы схемы действия на узлы из буффера обмена?</source>
        <translation>Replace the action scheme&apos;s nodes with the nodes from the clipboard?</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Схема действия &apos;%1&apos; не сохранена: %2</source>
        <translation>Action scheme &apos;%1&apos; was not saved: %2</translation>
    </message>
    <message>
        <source>Выравнивание</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>Учитывать текущую расстановку</source>
        <translation>Keep the current layout</translation>
    </message>
    <message>
        <source>Без учета текущей расстановки</source>
        <translation>Ignore the current layout</translation>
    </message>
    <message>
        <source>Схема действия &apos;%1&apos; не сохранена: исправьте поля с ошибкой</source>
        <translation>Blueprint &apos;%1&apos; not saved: mend the fields in error</translation>
    </message>
    <message>
        <source>Схема действия «%1»</source>
        <translation>Action blueprint “%1”</translation>
    </message>
</context>
<context>
    <name>BlueprintEditor</name>
    <message>
        <source>Связь с сервером потеряна. Окно поля закрыто, его изменения не применены: %1.</source>
        <translation>Connection to the server lost. The field window is closed, its changes were not applied: %1.</translation>
    </message>
    <message>
        <source>Схема действия &apos;%1&apos; удалена</source>
        <translation>Action scheme &apos;%1&apos; deleted</translation>
    </message>
    <message>
        <source>Схема действия &apos;%1&apos; не удалена: %2</source>
        <translation>Action scheme &apos;%1&apos; was not deleted: %2</translation>
    </message>
    <message>
        <source>Вставить из буффера</source>
        <translation>Paste from clipboard</translation>
    </message>
    <message>
        <source>Авто-расстановка</source>
        <translation>Auto layout</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Копировать в буфер</source>
        <translation>Copy to clipboard</translation>
    </message>
    <message>
        <source>Схема действия &apos;%1&apos; скопирована в буфер обмена</source>
        <translation>Action scheme &apos;%1&apos; copied to the clipboard</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Удалить схему действия &apos;%1&apos;?</source>
        <translation>Delete action scheme &apos;%1&apos;?</translation>
    </message>
    <message>
        <source>Удалить схему действия &apos;%1&apos;? Её запускают: %2. После удаления они её не запустят.</source>
        <translation>Delete action scheme &apos;%1&apos;? It is run by: %2. Once it is deleted, they will no longer run it.</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Системное действие</source>
        <translation>System action</translation>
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
        <source>Изменения схемы действия «%1» не сохранены. Сохранить их?</source>
        <translation>The changes to the action blueprint “%1” are not saved. Save them?</translation>
    </message>
    <message>
        <source>Схема действия «%1» удалена на другой станции. Её несохранённые изменения узлов и связей потеряны.</source>
        <translation>The action blueprint “%1” was removed at another station. Its unsaved changes to its nodes and links are lost.</translation>
    </message>
    <message>
        <source>Связь с сервером потеряна. Несохранённые изменения схемы действия «%1» сохранены на этой станции: после подключения они будут показаны снова, сохраните их.</source>
        <translation>The connection to the server was lost. The unsaved changes to the action blueprint “%1” are kept on this station: they are shown again once connected; save them then.</translation>
    </message>
    <message>
        <source>Изменения схемы действия «%1», сделанные до потери связи с сервером, не сохранены. Сохраните их или оставьте схему.</source>
        <translation>The changes to the action blueprint “%1” made before the connection to the server was lost are not saved. Save them or leave the blueprint.</translation>
    </message>
    <message>
        <source>Изменения схемы действия «%1», сделанные до потери связи с сервером, не сохранены. Сохранить их?</source>
        <translation>The changes to the action blueprint “%1” made before the connection to the server was lost are not saved. Save them?</translation>
    </message>
    <message>
        <source>Схема действия «%1» не сохранена: связи с сервером нет. Изменения остались на этой станции, сохраните их после подключения.</source>
        <translation>The action blueprint “%1” is not saved: there is no connection to the server. The changes stay on this station; save them once connected.</translation>
    </message>
</context>
<context>
    <name>BlueprintNodesDialog</name>
    <message>
        <source>Узлы</source>
        <translation>Nodes</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <source>К списку категорий</source>
        <translation>Back to categories</translation>
    </message>
</context>
<context>
    <name>BlueprintSaveDialog</name>
    <message>
        <source>Сохранение схемы</source>
        <translation>Save scheme</translation>
    </message>
    <message>
        <source>Название схемы</source>
        <translation>Scheme name</translation>
    </message>
</context>
<context>
    <name>BrightnessControl</name>
    <message>
        <source>Ручной режим</source>
        <translation>Manual mode</translation>
    </message>
    <message>
        <source>Авто режим</source>
        <translation>Auto mode</translation>
    </message>
    <message>
        <source>В авто режим</source>
        <translation>To auto mode</translation>
    </message>
    <message>
        <source>В ручной режим</source>
        <translation>To manual mode</translation>
    </message>
</context>
<context>
    <name>ButtonEditDialog</name>
    <message>
        <source>Редактирование кнопки</source>
        <translation>Edit button</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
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
        <translation>Don&apos;t show the button by default. Blueprints can change the button visibility</translation>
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
    <message>
        <source>Кнопки нет на сервере: она удалена или ещё не получена. Изменения не будут сохранены.</source>
        <translation>This button is not on the server: it was removed or has not arrived yet. Changes will not be saved.</translation>
    </message>
    <message>
        <source>Кнопка выполняет действия в ручном режиме: они меняют только зоны, которые в ручном режиме. Зону в автоматическом режиме кнопка не изменит, если первым действием не поставить «Перевести в ручной режим».</source>
        <translation>A button runs its actions in manual mode: they change only zones that are in manual mode. The button will not change a zone in automatic mode unless its first action is "Set manual mode".</translation>
    </message>
    <message>
        <source>Кнопка «%1»</source>
        <translation>Button “%1”</translation>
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
    <name>CameraEditDrawer</name>
    <message>
        <source>%1: другая станция удалила эту запись, она добавлена снова с вашими изменениями</source>
        <translation>%1: another station removed this entry; it was added again with your changes</translation>
    </message>
    <message>
        <source>Предпросмотр</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Минимум</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Максимум</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Центр X</source>
        <translation>Center X</translation>
    </message>
    <message>
        <source>Центр Y</source>
        <translation>Center Y</translation>
    </message>
    <message>
        <source>Центр Z</source>
        <translation>Center Z</translation>
    </message>
    <message>
        <source>Дистанция</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>Наклон</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>Поворот</source>
        <translation>Yaw</translation>
    </message>
    <message>
        <source>Угол обзора</source>
        <translation>Field of view</translation>
    </message>
    <message>
        <source>Допуск ограничений</source>
        <translation>Bounds overshoot</translation>
    </message>
    <message>
        <source>Родительская камера</source>
        <translation>Parent camera</translation>
    </message>
    <message>
        <source>&lt;Не выбрано&gt;</source>
        <translation>&lt;Not selected&gt;</translation>
    </message>
    <message>
        <source>Зоны камеры</source>
        <translation>Camera zones</translation>
    </message>
    <message>
        <source>Камера не привязана к зонам</source>
        <translation>Camera not bound to any zones</translation>
    </message>
    <message>
        <source>Добавить зону</source>
        <translation>Add zone</translation>
    </message>
    <message>
        <source>Видимость моделей</source>
        <translation>Models opacity</translation>
    </message>
    <message>
        <source>Нет настроек видимости</source>
        <translation>No opacity overrides</translation>
    </message>
    <message>
        <source>Добавить настройку видимости</source>
        <translation>Add opacity override</translation>
    </message>
    <message>
        <source>Видимость</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Индикаторы</source>
        <translation>Indicators</translation>
    </message>
    <message>
        <source>Нет индикаторов</source>
        <translation>No indicators</translation>
    </message>
    <message>
        <source>Добавить индикатор</source>
        <translation>Add indicator</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Нет кнопок</source>
        <translation>No buttons</translation>
    </message>
    <message>
        <source>Добавить кнопку</source>
        <translation>Add button</translation>
    </message>
    <message>
        <source>3D Модель</source>
        <translation>3D Model</translation>
    </message>
    <message>
        <source>Выберите 3D модель</source>
        <translation>Choose 3D model</translation>
    </message>
    <message>
        <source>Индикатор</source>
        <translation>Indicator</translation>
    </message>
    <message>
        <source>Выберите индикатор</source>
        <translation>Choose indicator</translation>
    </message>
    <message>
        <source>Префикс</source>
        <translation>Prefix</translation>
    </message>
    <message>
        <source>Постфикс</source>
        <translation>Postfix</translation>
    </message>
    <message>
        <source>Замена иконки</source>
        <translation>Icon override</translation>
    </message>
    <message>
        <source>Позволяет сменить иконку индикатора для этой камеры</source>
        <translation>Allows to override indicator icon for this camera</translation>
    </message>
    <message>
        <source>Кнопка</source>
        <translation>Button</translation>
    </message>
    <message>
        <source>Выберите кнопку</source>
        <translation>Choose button</translation>
    </message>
    <message>
        <source>Замена текста</source>
        <translation>Text override</translation>
    </message>
    <message>
        <source>Позволяет заменить текст кнопки для этой камеры</source>
        <translation>Allows to override button text for this camera</translation>
    </message>
    <message>
        <source>Камера «%1»</source>
        <translation>Camera “%1”</translation>
    </message>
    <message>
        <source>Минимальная дистанция</source>
        <translation>Minimum distance</translation>
    </message>
    <message>
        <source>Максимальная дистанция</source>
        <translation>Maximum distance</translation>
    </message>
    <message>
        <source>Минимальный наклон</source>
        <translation>Minimum pitch</translation>
    </message>
    <message>
        <source>Максимальный наклон</source>
        <translation>Maximum pitch</translation>
    </message>
    <message>
        <source>Минимальный поворот</source>
        <translation>Minimum yaw</translation>
    </message>
    <message>
        <source>Максимальный поворот</source>
        <translation>Maximum yaw</translation>
    </message>
    <message>
        <source>Камеры нет на сервере: она удалена на другой станции. Изменения не будут сохранены.</source>
        <translation>The camera is not on the server: another station removed it. The changes will not be saved.</translation>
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
    <name>ClientEmbeddedBackendSettings</name>
    <message>
        <source>&lt;Без изменения&gt;</source>
        <translation>&lt;No change&gt;</translation>
    </message>
    <message>
        <source>Пустой объект</source>
        <translation>Empty preset</translation>
    </message>
    <message>
        <source>Из файла...</source>
        <translation>From file...</translation>
    </message>
    <message>
        <source>Из файла... (%1)</source>
        <translation>From file... (%1)</translation>
    </message>
    <message>
        <source>Демо-объект загружен</source>
        <translation>Demo preset successfully loaded</translation>
    </message>
    <message>
        <source>Не удалось загрузить демо-объект</source>
        <translation>Failed to load demo-preset</translation>
    </message>
    <message>
        <source>Демо-объект экспортирован</source>
        <translation>Demo-preset successfully exported</translation>
    </message>
    <message>
        <source>Архив экспорта не содержит пользователей и их паролей: загруженный из него объект сохраняет учётные записи сервера</source>
        <translation>The exported archive carries no users and no passwords: a site loaded from it keeps the server's own accounts</translation>
    </message>
    <message>
        <source>Не удалось экспортировать демо-объект</source>
        <translation>Failed to export demo-preset</translation>
    </message>
    <message>
        <source>Демо-режим</source>
        <translation>Demo-mode</translation>
    </message>
    <message>
        <source>Загружает готовый демо-проект и отображает его в программе без необходимости во внешнем сервере</source>
        <translation>Loads a ready-made demonstration project and shows it in the program without an external server</translation>
    </message>
    <message>
        <source>Демо-объект</source>
        <translation>Demo-preset</translation>
    </message>
    <message>
        <source>Экспортировать...</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>Выберите файл резервной копии</source>
        <translation>Choose backup file</translation>
    </message>
    <message>
        <source>Резервная копия Tarvik (*.tkb2)</source>
        <translation>Tarvik System Backup (*.tkb2)</translation>
    </message>
    <message>
        <source>Резервная копия Tarvik прежних версий (*.tb)</source>
        <translation>Legacy Tarvik Backup (*.tb)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Выберите путь для сохранения файла</source>
        <translation>Choose save file path</translation>
    </message>
</context>
<context>
    <name>ClientInterfaceSettings</name>
    <message>
        <source>Общие</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Язык программы</source>
        <translation>Application language</translation>
    </message>
    <message>
        <source>Темная тема</source>
        <translation>Dark theme</translation>
    </message>
    <message>
        <source>Включает темное оформление интерфейса программы</source>
        <translation>Enables low-light application interface</translation>
    </message>
    <message>
        <source>Разрешить редактирование соединений</source>
        <translation>Allow to edit connection</translation>
    </message>
    <message>
        <source>Любой пользователь может добавлять, удалять и редактировать соединения</source>
        <translation>Any user can add, remove or edit connections</translation>
    </message>
    <message>
        <source>Только пользователи с привилегиями администратора могут добавлять, удалять и редактировать соединения</source>
        <translation>Only users with admin privileges can add, remove or edit connections</translation>
    </message>
    <message>
        <source>Скрыть кнопку выхода в основном интерфейсе</source>
        <translation>Hide the exit button in the main interface</translation>
    </message>
    <message>
        <source>На терминалах выход из программы выключает терминал. Скрытие кнопки убирает возможность выключения терминала у непривилигорованных пользователей</source>
        <translation>In kiosk mode, exiting the application would power off the kiosk. Hiding the button removes power off ability from the user</translation>
    </message>
    <message>
        <source>Административный выход</source>
        <translation>Program exit</translation>
    </message>
    <message>
        <source>Доступные виды</source>
        <translation>Available views</translation>
    </message>
    <message>
        <source>Рабочий стол</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Основной рабочий вид с 2D отображением объекта управления</source>
        <translation>The primary work view with 2D representation</translation>
    </message>
    <message>
        <source>Панель управления</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>Альтернативный вид для ручного массового управления объектом</source>
        <translation>An alternative view for mass manual control</translation>
    </message>
    <message>
        <source>3D Вид</source>
        <translation>3D View</translation>
    </message>
    <message>
        <source>Альтернативный вид с 3D отображением объекта управления</source>
        <translation>An alternative view with 3D representation</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Вид с накопленной статистикой по всем устройствам объекта управления</source>
        <translation>The view with all the collected statistics from the system&apos;s devices</translation>
    </message>
</context>
<context>
    <name>ClientPincodeSettings</name>
    <message>
        <source>Для сохранения настроек введите текущий PIN-код</source>
        <translation>Enter current PIN to save the changes</translation>
    </message>
    <message>
        <source>Глобальный PIN-код</source>
        <translation>Global PIN-code</translation>
    </message>
    <message>
        <source>Диалог ввода PIN-кода отображается при запуске программы или после 30 секунд неактивности</source>
        <translation>The PIN dialog will be displayed on program launch or after 30 seconds of inactivity</translation>
    </message>
    <message>
        <source>PIN-код</source>
        <translation>PIN-code</translation>
    </message>
    <message>
        <source>PIN-код для настроек</source>
        <translation>Use PIN for settings</translation>
    </message>
    <message>
        <source>Диалог ввода PIN-кода отображается при попытке доступа к настройкам</source>
        <translation>PIN dialog is displayed when accessing settings</translation>
    </message>
    <message>
        <source>PIN-код для редактирования подключений</source>
        <translation>Use PIN for editing server connections</translation>
    </message>
    <message>
        <source>Диалог ввода PIN-кода отображается при попытке редактирования или удаления подключения</source>
        <translation>PIN dialog is displayed when editing or removing a server connection</translation>
    </message>
    <message>
        <source>PIN-код для временной смены пользователя</source>
        <translation>PIN for a temporary change of user</translation>
    </message>
    <message>
        <source>Диалог ввода PIN-кода отображается при попытке временной смены пользователя</source>
        <translation>PIN dialog is displayed when temporarily changing the current user</translation>
    </message>
</context>
<context>
    <name>ClientScreenSettings</name>
    <message>
        <source>Выключать дисплей при неактивности</source>
        <translation>Poweroff the display if idle</translation>
    </message>
    <message>
        <source>Дисплей отключается в случае отсутствия активности от пользователя для экономии ресурса дисплея.</source>
        <translation>Powers off the display if there is no user activity to save display resource.</translation>
    </message>
    <message>
        <source>Время неактивности до отключения, минуты</source>
        <translation>Idle time before poweroff, minutes</translation>
    </message>
</context>
<context>
    <name>ClientSettingsScreen</name>
    <message>
        <source>Изменения на странице «%1» не сохранены. Сохранить их?</source>
        <translation>The changes on the page “%1” are not saved. Save them?</translation>
    </message>
    <message>
        <source>Интерфейс</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Экранная клавиатура</source>
        <translation>On-screen keyboard</translation>
    </message>
    <message>
        <source>PIN-код</source>
        <translation>PIN-code</translation>
    </message>
    <message>
        <source>Время и дата</source>
        <translation>Time and date</translation>
    </message>
    <message>
        <source>Настройка дисплея</source>
        <translation>Display settings</translation>
    </message>
    <message>
        <source>Настройка сети</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>Демо-режим</source>
        <translation>Demo-mode</translation>
    </message>
    <message>
        <source>Сохранено</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>ClientTimeDateSettings</name>
    <message>
        <source>Не удалось установить время компьютера: %1</source>
        <translation>Could not set the computer&apos;s clock: %1</translation>
    </message>
</context>
<context>
    <name>ClientVirtualKeyboardSettings</name>
    <message>
        <source>Экранная клавиатура</source>
        <translation>On-screen keyboard</translation>
    </message>
    <message>
        <source>Выбор любой из доступных раскладок включает экранную клавиатуру, если ни одной раскладки не выбрано - экранная клавиатура отключена</source>
        <translation>Enabling any of available keyboard layouts activates on-screen keyboard. If no layout were enabled - the keyboard is inactive</translation>
    </message>
</context>
<context>
    <name>ConnectionsDrawer</name>
    <message>
        <source>Не удалось удалить подключение: %1</source>
        <translation>Could not remove the connection: %1</translation>
    </message>
    <message>
        <source>Подключения больше нет в списке</source>
        <translation>The connection is no longer in the list</translation>
    </message>
    <message>
        <source>Для редактирования подключения требуется ввод PIN-кода</source>
        <translation>Editing a connection requires the PIN code</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Для добавления подключения требуется ввод PIN-кода</source>
        <translation>Adding a connection requires the PIN code</translation>
    </message>
    <message>
        <source>Не создано ни одного подключения к серверу</source>
        <translation>No server connection has been created</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Редактирование подключения</source>
        <translation>Edit connection</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Не удалось сохранить подключение «%1»: %2</source>
        <translation>Could not save the connection “%1”: %2</translation>
    </message>
</context>
<context>
    <name>Contactor16Tile</name>
    <message>
        <source>адрес на шине %1</source>
        <translation>bus address %1</translation>
    </message>
    <message>
        <source>%1, адрес на шине %2</source>
        <translation>%1, bus address %2</translation>
    </message>
</context>
<context>
    <name>ControlSlidersPage</name>
    <message>
        <source>Управление</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>Подключения</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
</context>
<context>
    <name>DatePicker</name>
    <message>
        <source>Дата в виде ГГГГ-ММ-ДД</source>
        <translation>Date as YYYY-MM-DD</translation>
    </message>
</context>
<context>
    <name>DebugPage</name>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
</context>
<context>
    <name>DesktopPage</name>
    <message>
        <source>Добавьте необходимые зоны и устройства в правой боковой панели или кнопкой «Добавить»</source>
        <translation>Add new zones and devices in the right sidebar or with the Add button</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Рабочий стол</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Подключения</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Режим редактирования</source>
        <translation>Editing mode</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Панель редактирования</source>
        <translation>Editing panel</translation>
    </message>
    <message>
        <source>Масштаб -10%</source>
        <translation>Zoom -10%</translation>
    </message>
    <message>
        <source>Масштаб 100%</source>
        <translation>Zoom 100%</translation>
    </message>
    <message>
        <source>Масштаб +10%</source>
        <translation>Zoom +10%</translation>
    </message>
    <message>
        <source>Объект пуст</source>
        <translation>The object is empty</translation>
    </message>
    <message>
        <source>Для начала работы перейдите в режим редактирования в правой боковой панели и добавьте необходимые зоны и устройства</source>
        <translation>To begin, switch to editing mode in the right sidebar and add the zones and devices you need</translation>
    </message>
    <message>
        <source>На этом объекте нет зон и устройств, доступных вам</source>
        <translation>This object has no zones or devices available to you</translation>
    </message>
    <message>
        <source>Нет доступных вам объектов</source>
        <translation>No objects are available to you</translation>
    </message>
    <message>
        <source>Объекты создает и открывает для вас администратор</source>
        <translation>Objects are created and opened to you by an administrator</translation>
    </message>
    <message>
        <source>Редактировать</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Не создано ни одного объекта</source>
        <translation>No object has been created</translation>
    </message>
    <message>
        <source>Для создания нового объекта, откройте правую боковую панель, перейдите в режим редактирования и добавьте объект во вкладке &apos;Объекты&apos;</source>
        <translation>To create a new object, open the right sidebar, switch to editing mode and add an object on the &apos;Objects&apos; tab</translation>
    </message>
    <message>
        <source>Нет подключений к серверу</source>
        <translation>No server connections</translation>
    </message>
    <message>
        <source>Для создания подключения к серверу, откройте выпадающее меню подключений и добавьте новое</source>
        <translation>To create a server connection, open the connections menu and add a new one</translation>
    </message>
    <message>
        <source>Создать</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Установить расписание</source>
        <translation>Set schedule</translation>
    </message>
    <message>
        <source>Объекты</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>Зоны</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Индикаторы</source>
        <translation>Indicators</translation>
    </message>
    <message>
        <source>Изображения</source>
        <translation>Images</translation>
    </message>
</context>
<context>
    <name>DesktopSidebar</name>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Выйти из программы?</source>
        <translation>Exit the program?</translation>
    </message>
    <message>
        <source>Выйти</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Смена пользователя</source>
        <translation>Change user</translation>
    </message>
    <message>
        <source>Временная смена пользователя требует ввод PIN-кода</source>
        <translation>A temporary change of user requires the PIN code</translation>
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
    <name>DeviceAddressField</name>
    <message>
        <source>Адрес устройства</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>Адреса устройств, перечисленные через &apos; , &apos; и &apos; - &apos;</source>
        <translation>Device addresses or address ranges (with &apos;-&apos; in-between), separated by &apos;,&apos;</translation>
    </message>
    <message>
        <source>Будет добавлено устройств: %1</source>
        <translation>Devices to be added: %1</translation>
    </message>
    <message>
        <source>Будет добавлено устройств: %1. Подтвердите это число</source>
        <translation>Devices to be added: %1. Confirm this number</translation>
    </message>
    <message>
        <source>Да, %1</source>
        <translation>Yes, %1</translation>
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
    <message>
        <source>Устройство «%1»</source>
        <translation>Device “%1”</translation>
    </message>
    <message>
        <source>Не сохранено: устройство удалено на сервере</source>
        <translation>Not saved: the device was removed at the server</translation>
    </message>
    <message>
        <source>Устройства нет на сервере: оно удалено на другой станции. Изменения не будут сохранены.</source>
        <translation>The device is not on the server: another station removed it. The changes will not be saved.</translation>
    </message>
</context>
<context>
    <name>DeviceFaults</name>
    <message>
        <source>Текущие оповещения</source>
        <translation>Current notifications</translation>
    </message>
    <message>
        <source>История оповещений</source>
        <translation>Notification history</translation>
    </message>
</context>
<context>
    <name>DeviceFaultsCurrent</name>
    <message>
        <source>Шлюзы</source>
        <translation>Gateways</translation>
    </message>
    <message>
        <source> д.</source>
        <translation> d</translation>
    </message>
    <message>
        <source> ч.</source>
        <translation> h</translation>
    </message>
    <message>
        <source> м.</source>
        <translation> min</translation>
    </message>
    <message>
        <source>%1 с %2</source>
        <translation>%1 since %2</translation>
    </message>
    <message>
        <source>Без зоны</source>
        <translation>No zone</translation>
    </message>
    <message>
        <source>В системе нет активных оповещений от устройств</source>
        <translation>No active device alerts in the system</translation>
    </message>
</context>
<context>
    <name>DeviceFaultsHistory</name>
    <message>
        <source>Зона</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Списком</source>
        <translation>List</translation>
    </message>
    <message>
        <source>Не удалось прочитать историю сбоев</source>
        <translation>The fault history could not be read</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>Devices</name>
    <message>
        <source>Зона</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>В зоне нет устройств</source>
        <translation>No devices in the zone</translation>
    </message>
    <message>
        <source>В зоне нет устройств, удовлетворяющих критерий поиска</source>
        <translation>No devices in the zone match the search</translation>
    </message>
    <message>
        <source>Не удалось экспортировать статистику</source>
        <translation>Could not export device statistics</translation>
    </message>
    <message>
        <source>Статистика успешно экспортирована</source>
        <translation>Statistics successfully exported</translation>
    </message>
    <message>
        <source>Статистика экспортирована в &apos;%1&apos;</source>
        <translation>Statistics exported to &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Экспорт в файл</source>
        <translation>Export to file</translation>
    </message>
    <message>
        <source>Экспортировать</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Экспортирование...</source>
        <translation>Export...</translation>
    </message>
</context>
<context>
    <name>DevicesChart</name>
    <message>
        <source>Данные от %1</source>
        <translation>Data from %1</translation>
    </message>
    <message>
        <source>Период ещё не закончился: данные на %1</source>
        <translation>The period is not over yet: data as of %1</translation>
    </message>
    <message>
        <source>Нет данных</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>Статистика не получена: %1</source>
        <translation>Statistics not received: %1</translation>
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
    <name>Dialog</name>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Dorvin6Tile</name>
    <message>
        <source>адрес на шине %1</source>
        <translation>bus address %1</translation>
    </message>
    <message>
        <source>%1, адрес на шине %2</source>
        <translation>%1, bus address %2</translation>
    </message>
</context>
<context>
    <name>DutyCycleMenu</name>
    <message>
        <source>Рабочий цикл</source>
        <translation>Duty cycle</translation>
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
    <message>
        <source>адрес на шине %1</source>
        <translation>bus address %1</translation>
    </message>
    <message>
        <source>%1, адрес на шине %2</source>
        <translation>%1, bus address %2</translation>
    </message>
</context>
<context>
    <name>EmbeddedBackendServer</name>
    <message>
        <source>Демонстрационный сервер</source>
        <translation>The demonstration server</translation>
    </message>
    <message>
        <source>Встроенный сервер</source>
        <translation>The embedded server</translation>
    </message>
    <message>
        <source>%1 не запущен: порт %2 занят другой программой</source>
        <translation>%1 did not start: port %2 is taken by another program</translation>
    </message>
    <message>
        <source>%1 не запущен</source>
        <translation>%1 did not start</translation>
    </message>
</context>
<context>
    <name>ErrorPopup</name>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>От</source>
        <translation>From</translation>
    </message>
    <message>
        <source>До</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Формат файла</source>
        <translation>File format</translation>
    </message>
    <message>
        <source>CSV-таблица (*.csv)</source>
        <translation>CSV-table (*.csv)</translation>
    </message>
    <message>
        <source>Excel-таблица (*.xlsx)</source>
        <translation>Excel-table (*.xlsx)</translation>
    </message>
    <message>
        <source>Тип устройства</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>Устройства для экспорта</source>
        <translation>Devices to export</translation>
    </message>
    <message>
        <source>В системе нет устройств выбранного типа</source>
        <translation>No devices of selected type</translation>
    </message>
    <message>
        <source>Начало периода позже его конца</source>
        <translation>The period begins after it ends</translation>
    </message>
    <message>
        <source>Конец периода раньше его начала</source>
        <translation>The period ends before it begins</translation>
    </message>
</context>
<context>
    <name>FaultsHistoryListPage</name>
    <message>
        <source>В у данного устройства нет информации о сбоях</source>
        <translation>This device has no fault records</translation>
    </message>
</context>
<context>
    <name>FieldMerge</name>
    <message>
        <source>%1: связи с сервером нет. Ваши изменения остались, сохранить их можно после подключения.</source>
        <translation>%1: there is no connection to the server. Your changes are kept; they can be saved once connected.</translation>
    </message>
    <message>
        <source>%1: сохранено вместо изменений другой станции (%2)</source>
        <translation>%1: saved in place of another station&apos;s changes (%2)</translation>
    </message>
    <message>
        <source>%1: сохранено вместо изменений другой станции</source>
        <translation>%1: saved in place of another station&apos;s changes</translation>
    </message>
    <message>
        <source>%1: другая станция сохранила изменения, они показаны. Ваши несохранённые изменения остались.</source>
        <translation>%1: another station saved changes, which are shown. Your unsaved changes are kept.</translation>
    </message>
    <message>
        <source>%1: другая станция изменила то, что вы правите (%2). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.</source>
        <translation>%1: another station changed what you are editing (%2). Your changes are kept; saving writes them in place of the other station&apos;s changes.</translation>
    </message>
    <message>
        <source>%1: другая станция изменила то, что вы правите. Ваши изменения остались; сохранение запишет их вместо изменений другой станции.</source>
        <translation>%1: another station changed what you are editing. Your changes are kept; saving writes them in place of the other station&apos;s changes.</translation>
    </message>
</context>
<context>
    <name>FileDialogRootCrumb</name>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
</context>
<context>
    <name>FrontendSettings</name>
    <message>
        <source>PIN-код читается: введите его</source>
        <translation>The PIN code can be read: enter it</translation>
    </message>
    <message>
        <source>Новый PIN-код должен состоять из цифр</source>
        <translation>The new PIN code must consist of digits</translation>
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
    <name>HostDevicesSettings</name>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Время:</source>
        <translation>Time:</translation>
    </message>
    <message>
        <source>Удалить шлюз &apos;%1&apos;? Его устройства останутся без шлюза и не будут работать, пока им не выбран другой:</source>
        <translation>Remove the gateway &apos;%1&apos;? Its devices stay without a gateway and do not work until another one is chosen for them:</translation>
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
    <message>
        <source>Изображения нет на сервере: оно удалено или ещё не получено. Изменения не будут сохранены.</source>
        <translation>This image is not on the server: it was removed or has not arrived yet. Changes will not be saved.</translation>
    </message>
    <message>
        <source>Изображение «%1»</source>
        <translation>Picture “%1”</translation>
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
    <message>
        <source>Индикатора нет на сервере: он удалён или ещё не получен. Изменения не будут сохранены.</source>
        <translation>This indicator is not on the server: it was removed or has not arrived yet. Changes will not be saved.</translation>
    </message>
    <message>
        <source>Индикатор «%1»</source>
        <translation>Indicator “%1”</translation>
    </message>
    <message>
        <source>Иконка</source>
        <translation>Icon</translation>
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
    <name>InfoColumn</name>
    <message>
        <source>%1 МБ</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>Информация о системе</source>
        <translation>System information</translation>
    </message>
    <message>
        <source>Количество объектов</source>
        <translation>Number of objects</translation>
    </message>
    <message>
        <source>Количество зон</source>
        <translation>Number of zones</translation>
    </message>
    <message>
        <source>Количество устройств</source>
        <translation>Number of devices</translation>
    </message>
    <message>
        <source>Начало статистики</source>
        <translation>Statistics start</translation>
    </message>
    <message>
        <source>Конец статистики</source>
        <translation>Statistics end</translation>
    </message>
    <message>
        <source>Размер базы данных</source>
        <translation>Database size</translation>
    </message>
    <message>
        <source>Размер журнала</source>
        <translation>Log size</translation>
    </message>
    <message>
        <source>Свободное место</source>
        <translation>Free space</translation>
    </message>
    <message>
        <source>Сведения о статистике не получены: %1</source>
        <translation>Statistics information not received: %1</translation>
    </message>
</context>
<context>
    <name>IntervalSelector</name>
    <message numerus="yes">
        <source>Минут</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>Minute</numerusform>
            <numerusform>Minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Часов</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>Hour</numerusform>
            <numerusform>Hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Дней</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>Day</numerusform>
            <numerusform>Days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Journal</name>
    <message>
        <source>Система</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Расписание</source>
        <translation>Schedule</translation>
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
    <name>LeftSidebar</name>
    <message>
        <source>Смена пользователя</source>
        <translation>Change user</translation>
    </message>
    <message>
        <source>Сервер не принял вход «%1»: неверный логин или пароль. Пользователь не сменён</source>
        <translation>The server refused the login “%1”: wrong login or password. The user was not changed</translation>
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
        <source>Логин</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Статус подключения</source>
        <translation>Connection status</translation>
    </message>
    <message>
        <source>Рабочий стол</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Панель управления</source>
        <translation>Control panel</translation>
    </message>
    <message>
        <source>3D Вид</source>
        <translation>3D View</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>LegacyRadioSettings</name>
    <message>
        <source>%1 больше нет на сервере: изменения не сохранены</source>
        <translation>%1 is no longer on the server: the changes were not saved</translation>
    </message>
    <message>
        <source>Не сохранено: %1 больше нет на сервере</source>
        <translation>Not saved: %1 is no longer on the server</translation>
    </message>
    <message>
        <source>Этого шлюза больше нет в списке сервера: его удалили на другой станции, или сервер при запуске перенёс его в свои шлюзы. Изменения не будут сохранены.</source>
        <translation>This gateway is no longer in the server's list: another station removed it, or the server moved it among its own gateways when it started. The changes will not be saved.</translation>
    </message>
    <message>
        <source>MRF-передатчик [%1]</source>
        <translation>MRF transmitter [%1]</translation>
    </message>
    <message>
        <source>LoRa-передатчик [%1]</source>
        <translation>LoRa transmitter [%1]</translation>
    </message>
    <message>
        <source>RS485-устройство [%1]</source>
        <translation>RS485 device [%1]</translation>
    </message>
    <message>
        <source>62.5 кГц</source>
        <translation>62.5 kHz</translation>
    </message>
    <message>
        <source>125 кГц</source>
        <translation>125 kHz</translation>
    </message>
    <message>
        <source>250 кГц</source>
        <translation>250 kHz</translation>
    </message>
    <message>
        <source>500 кГц</source>
        <translation>500 kHz</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>При четности</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>При нечетности</source>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Всегда 0</source>
        <translation>Always 0</translation>
    </message>
    <message>
        <source>Всегда 1</source>
        <translation>Always 1</translation>
    </message>
    <message>
        <source>Аппаратный</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>Программный</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Передатчик</source>
        <translation>Transmitter</translation>
    </message>
    <message>
        <source>Передатчик [%1]</source>
        <translation>Transmitter [%1]</translation>
    </message>
    <message>
        <source>Устройство [%1]</source>
        <translation>Device [%1]</translation>
    </message>
    <message>
        <source>Адрес: %1, Канал: %2, PAN: %3</source>
        <translation>Address: %1, Channel: %2, PAN: %3</translation>
    </message>
    <message>
        <source>Адрес: %1, Частота: %2 МГц, Полоса: %3, Мощность: %4 dBm, SF: %5, CR: %6</source>
        <translation>Address: %1, Frequency: %2 MHz, Bandwidth: %3, Power: %4 dBm, SF: %5, CR: %6</translation>
    </message>
    <message>
        <source>Порт: %1, Адрес: %2, Скорость: %3 baud, Ожидание: %4 мс, Биты: %5, Стоп: %6</source>
        <translation>Port: %1, Address: %2, Speed: %3 baud, Timeout: %4 ms, Bits: %5, Stop: %6</translation>
    </message>
    <message>
        <source>Прямой режим</source>
        <translation>Direct mode</translation>
    </message>
    <message>
        <source>Настройки MRF-радио</source>
        <translation>MRF radio settings</translation>
    </message>
    <message>
        <source>В системе нет настроенных MRF-передатчиков</source>
        <translation>No MRF transmitters are configured</translation>
    </message>
    <message>
        <source>Настройки LoRa-радио</source>
        <translation>LoRa radio settings</translation>
    </message>
    <message>
        <source>В системе нет настроенных LoRa-передатчиков</source>
        <translation>No LoRa transmitters are configured</translation>
    </message>
    <message>
        <source>Настройки RS485-устройств</source>
        <translation>RS485 device settings</translation>
    </message>
    <message>
        <source>В системе нет настроенных RS485-устройств</source>
        <translation>No RS485 devices are configured</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Настройки MRF [%1]</source>
        <translation>MRF settings [%1]</translation>
    </message>
    <message>
        <source>Короткий адрес</source>
        <translation>Short address</translation>
    </message>
    <message>
        <source>PAN</source>
        <translation>PAN</translation>
    </message>
    <message>
        <source>Канал</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Настройки LoRa [%1]</source>
        <translation>LoRa settings [%1]</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Частота, МГц</source>
        <translation>Frequency, MHz</translation>
    </message>
    <message>
        <source>Значение от 410 до 510 или от 862 до 893</source>
        <translation>A value from 410 to 510 or from 862 to 893</translation>
    </message>
    <message>
        <source>Мощность передачи, dBm</source>
        <translation>Transmit power, dBm</translation>
    </message>
    <message>
        <source>Полоса пропускания</source>
        <translation>Bandwidth</translation>
    </message>
    <message>
        <source>Spreading factor</source>
        <translation>Spreading factor</translation>
    </message>
    <message>
        <source>Coding rate</source>
        <translation>Coding rate</translation>
    </message>
    <message>
        <source>Максимальная длина ответа, байт</source>
        <translation>Maximum reply length, bytes</translation>
    </message>
    <message>
        <source>Настройки RS-485 [%1]</source>
        <translation>RS-485 settings [%1]</translation>
    </message>
    <message>
        <source>Не выбран</source>
        <translation>Not selected</translation>
    </message>
    <message>
        <source>Скорость, baud</source>
        <translation>Speed, baud</translation>
    </message>
    <message>
        <source>Время ожидания ответа, мс</source>
        <translation>Reply timeout, ms</translation>
    </message>
    <message>
        <source>Биты данных</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Стоп-биты</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Бит четности</source>
        <translation>Parity bit</translation>
    </message>
    <message>
        <source>Контроль потока</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>Отключен</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Включен</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Сохранено</source>
        <translation>Saved</translation>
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
    <name>LightsDistributionColumn</name>
    <message>
        <source>Распределение мощности светильников</source>
        <translation>Lamp power distribution</translation>
    </message>
    <message>
        <source>В системе нет светильников</source>
        <translation>No lamps in the system</translation>
    </message>
</context>
<context>
    <name>LoadingPage</name>
    <message>
        <source>Загрузка</source>
        <translation>Loading</translation>
    </message>
    <message>
        <source>Подключения</source>
        <translation>Connections</translation>
    </message>
</context>
<context>
    <name>LoadingScreen</name>
    <message>
        <source>Сервер принял новый пароль, но подключение «%1» его не сохранило: %2. Пароль действует, пока не закончится это подключение: сохраните его в настройках подключения</source>
        <translation>The server took the new password, but the connection “%1” did not keep it: %2. The password serves until this connection ends: save it in the connection&apos;s settings</translation>
    </message>
    <message>
        <source>Сервер %1 не отвечает больше %2 %3</source>
        <translation>Server %1 has not answered for more than %2 %3</translation>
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
        <source>Пароль не принят</source>
        <translation>Password refused</translation>
    </message>
    <message>
        <source>Сервер не принял пароль пользователя «%1»</source>
        <translation>The server refused the password of the user “%1”</translation>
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
        <source>Ввести пароль</source>
        <translation>Enter password</translation>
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
    <name>LogView</name>
    <message>
        <source>Пользователь: </source>
        <translation>User: </translation>
    </message>
    <message>
        <source>Система</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Расписание</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>Журнал не получен: %1</source>
        <translation>Journal not received: %1</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Для доступа необходим ввод PIN-кода</source>
        <translation>Access requires the PIN code</translation>
    </message>
    <message>
        <source>Демо-режим</source>
        <translation>Demo-mode</translation>
    </message>
    <message>
        <source>Не удалось сохранить подключение «%1»: %2</source>
        <translation>Could not save the connection “%1”: %2</translation>
    </message>
    <message>
        <source>Для доступа к управлению системой необходимо ввести PIN-код</source>
        <translation>Enter the PIN code to access system control</translation>
    </message>
    <message>
        <source>Добавление подключения</source>
        <translation>Add connection</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Нет доступа к данным</source>
        <translation>No access to data</translation>
    </message>
    <message>
        <source>Нет разрешения на запись и чтение хранилища данных, разрешите запись и чтение файлов для сохранения и загрузки настроек программы</source>
        <translation>There is no permission to read and write the data storage; allow reading and writing files to save and load the program settings</translation>
    </message>
    <message>
        <source>Запросить разрешения</source>
        <translation>Request permissions</translation>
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
    <name>MeterGraphPage</name>
    <message>
        <source>Электроэнергия</source>
        <translation>Electric energy</translation>
    </message>
    <message>
        <source>Данные от %1</source>
        <translation>Data from %1</translation>
    </message>
</context>
<context>
    <name>MeterParameterSelector</name>
    <message>
        <source>Напряжение U</source>
        <translation>Voltage U</translation>
    </message>
    <message>
        <source>Сила тока I</source>
        <translation>Current I</translation>
    </message>
    <message>
        <source>Активная мощность P</source>
        <translation>Active power P</translation>
    </message>
    <message>
        <source>cosφ</source>
        <translation>cosφ</translation>
    </message>
</context>
<context>
    <name>Meters</name>
    <message>
        <source>Не удалось сохранить отчет по электропотреблению</source>
        <translation>Could not save electric energy consumption report</translation>
    </message>
    <message>
        <source>Отчет по электропотреблению успешно сохранен</source>
        <translation>Electric energy consumption report is successfully saved</translation>
    </message>
    <message>
        <source>Отчет по электропотреблению сохранен в &apos;%1&apos;</source>
        <translation>Electric energy consumption report saved into &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Экспорт в файл</source>
        <translation>Export to file</translation>
    </message>
    <message>
        <source>Экспортировать</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Показания счетчиков</source>
        <translation>Electric meters reading</translation>
    </message>
    <message>
        <source>Энергопотребление за период</source>
        <translation>Consumption</translation>
    </message>
    <message>
        <source>Среднюю мощность</source>
        <translation>Average power</translation>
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
        <source>Фазы</source>
        <translation>Phases</translation>
    </message>
    <message>
        <source>Фаза A</source>
        <translation>Phase A</translation>
    </message>
    <message>
        <source>Фаза B</source>
        <translation>Phase B</translation>
    </message>
    <message>
        <source>Фаза C</source>
        <translation>Phase C</translation>
    </message>
    <message>
        <source>Сумма фаз</source>
        <translation>Phase Sum</translation>
    </message>
    <message>
        <source>Период отсчета</source>
        <translation>Count interval</translation>
    </message>
    <message>
        <source>1 час</source>
        <translation>1 Hour</translation>
    </message>
    <message>
        <source>1 день</source>
        <translation>1 Day</translation>
    </message>
    <message>
        <source>Неделя</source>
        <translation>1 Week</translation>
    </message>
    <message>
        <source>Месяц</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Весь интервал</source>
        <translation>Entire selected time</translation>
    </message>
    <message>
        <source>Счетчики</source>
        <translation>Meters</translation>
    </message>
    <message>
        <source>В системе нет счетчиков</source>
        <translation>No electric meters found</translation>
    </message>
    <message>
        <source>Экспортирование статистики...</source>
        <translation>Exporting statistics...</translation>
    </message>
    <message>
        <source>Начало периода позже его конца</source>
        <translation>The period begins after it ends</translation>
    </message>
    <message>
        <source>Конец периода раньше его начала</source>
        <translation>The period ends before it begins</translation>
    </message>
</context>
<context>
    <name>MetersChart</name>
    <message>
        <source>Напряжение по фазе </source>
        <translation>Voltage, phase </translation>
    </message>
    <message>
        <source>Сила тока по фазе </source>
        <translation>Amperage, phase </translation>
    </message>
    <message>
        <source>Мощность по фазе </source>
        <translation>Power, phase </translation>
    </message>
    <message>
        <source>cosφ по фазе </source>
        <translation>Cos φ, phase </translation>
    </message>
    <message>
        <source>МИН</source>
        <translation>MIN</translation>
    </message>
    <message>
        <source>СРЕДН</source>
        <translation>AVG</translation>
    </message>
    <message>
        <source>МАКС</source>
        <translation>MAX</translation>
    </message>
</context>
<context>
    <name>MetersColumn</name>
    <message>
        <source>Электросчетчики</source>
        <translation>Electricity meters</translation>
    </message>
    <message>
        <source>Потреблено</source>
        <translation>Consumed</translation>
    </message>
    <message>
        <source>кВт-ч</source>
        <translation>kWh</translation>
    </message>
    <message>
        <source>Мощность</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>Вт</source>
        <translation>W</translation>
    </message>
    <message>
        <source>Напряжение</source>
        <translation>Voltage</translation>
    </message>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
    <message>
        <source>Сила тока</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>А</source>
        <translation>A</translation>
    </message>
    <message>
        <source>cosφ</source>
        <translation>cosφ</translation>
    </message>
    <message>
        <source>В системе нет счетчиков</source>
        <translation>No meters in the system</translation>
    </message>
</context>
<context>
    <name>MetersHourlyTable</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Показания счетчиков не получены: %1</source>
        <translation>Meter readings not received: %1</translation>
    </message>
    <message>
        <source>Потреблено на %1: %2 кВт-ч</source>
        <translation>Consumed as of %1: %2 kWh</translation>
    </message>
    <message>
        <source>Фаза A</source>
        <translation>Phase A</translation>
    </message>
    <message>
        <source>Фаза B</source>
        <translation>Phase B</translation>
    </message>
    <message>
        <source>Фаза C</source>
        <translation>Phase C</translation>
    </message>
    <message>
        <source>Сумма</source>
        <translation>Sum</translation>
    </message>
    <message>
        <source>кВт-ч</source>
        <translation>kWh</translation>
    </message>
    <message>
        <source>Итого</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>В системе отсутствуют электросчетчики</source>
        <translation>There are no electric meters</translation>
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
    <message numerus="yes">
        <source>миллисекунд</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>millisecond</numerusform>
            <numerusform>milliseconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>секунд</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>second</numerusform>
            <numerusform>seconds</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>минут</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>minute</numerusform>
            <numerusform>minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>часов</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>hour</numerusform>
            <numerusform>hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>дней</source>
        <comment>after a number</comment>
        <translation>
            <numerusform>day</numerusform>
            <numerusform>days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MobileSidebar</name>
    <message>
        <source>Подключения</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Время сервера</source>
        <translation>Server time</translation>
    </message>
    <message>
        <source>Системные сообщения</source>
        <translation>System messages</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Выйти из программы?</source>
        <translation>Exit the program?</translation>
    </message>
    <message>
        <source>Выйти</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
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
    <message>
        <source>%1, регистр %2</source>
        <translation>%1, register %2</translation>
    </message>
</context>
<context>
    <name>ModbusSettings</name>
    <message>
        <source>Настройки Modbus содержат ошибки, невозможно сохранить</source>
        <translation>Modbus settings contain errors, could not save</translation>
    </message>
    <message>
        <source>&lt;Нет данных&gt;</source>
        <translation>&lt;No Data&gt;</translation>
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
        <source>[Режим: uint8 | Мощность: uint8]</source>
        <translation>[Mode: uint8 | Power: uint8]</translation>
    </message>
    <message>
        <source>Флаг: 1 бит</source>
        <translation>Coil: 1 bit</translation>
    </message>
    <message>
        <source>Не удалось сохранить карту Modbus</source>
        <translation>Could not save Modbus map</translation>
    </message>
    <message>
        <source>Карта Modbus сохранена в &apos;%1&apos;</source>
        <translation>Modbus map saved into &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Modbus включен</source>
        <translation>Modbus enabled</translation>
    </message>
    <message>
        <source>IP-адрес</source>
        <translation>IP-address</translation>
    </message>
    <message>
        <source>Позволяет ограничить Modbus сервер только для определенных сетевых интерфейсов</source>
        <translation>Allows to limit Modbus server to select network interfaces</translation>
    </message>
    <message>
        <source>TCP порт</source>
        <translation>TCP port</translation>
    </message>
    <message>
        <source>По умолчанию 502</source>
        <translation>Default 502</translation>
    </message>
    <message>
        <source>ID устройства</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>Сохранить карту как .xlsx файл</source>
        <translation>Save map as .xlsx</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Настройка регистра</source>
        <translation>Register properties</translation>
    </message>
    <message>
        <source>Начальный регистр</source>
        <translation>Start register</translation>
    </message>
    <message>
        <source>Привязка</source>
        <translation>Binding</translation>
    </message>
    <message>
        <source>Устройство</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Свойство</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>Преобразовать к типу</source>
        <translation>Cast to type</translation>
    </message>
    <message>
        <source>Множитель</source>
        <translation>Multiplier</translation>
    </message>
    <message>
        <source>Индекс элемента массива</source>
        <translation>Array index</translation>
    </message>
    <message>
        <source>Режим работы зоны и ее мощность записываются в один регистр хранения:</source>
        <translation>Zone mode and power are written into a single holding register:</translation>
    </message>
    <message>
        <source>Первый байт - режим зоны: 0x00 - автоматический режим; 0xFF - ручной режим.</source>
        <translation>First byte - zone mode: 0x00 - automatic mode; 0xFF - manual mode.</translation>
    </message>
    <message>
        <source>Второй байт - мощность зоны в процентах от 0 до 100.</source>
        <translation>Second byte - zone power as percents from 0 to 100.</translation>
    </message>
    <message>
        <source>Свойство устройства записывается в регистры ввода, количество занятых регистров зависит от типа свойства.</source>
        <translation>Device property is written into input registers, the amount of registers depends on property type and cast.</translation>
    </message>
    <message>
        <source>Состояние кнопки записывается в один регистр флагов:</source>
        <translation>Button state is written into a single coil register:</translation>
    </message>
    <message>
        <source>Если кнопка залипающая, то регистр содержит ее текущее состояние.</source>
        <translation>If the button is sticky, then the register contains the current button state.</translation>
    </message>
    <message>
        <source>Если кнопка не залипающая, то регистр содержит 0, запись в него 1 приведет к однократному нажатию на кнопку.</source>
        <translation>If the button is not sticky, then the register always contains 0, writing 1 into the register triggers the button once.</translation>
    </message>
    <message>
        <source>Все значения записываются в регистры как Big-Endian (порядок байт в регистре и порядок регистров).</source>
        <translation>All values are interpreted as Big-Endian (byte order and register order).</translation>
    </message>
    <message>
        <source>Карта Modbus изменена на другой станции в том, что вы правите (%1). Ваши изменения остались; сохранение запишет их вместо изменений другой станции.</source>
        <translation>The Modbus map was changed at another station where you are editing it (%1). Your changes are kept; saving writes them in place of the other station&apos;s changes.</translation>
    </message>
    <message>
        <source>Карта регистров</source>
        <translation>Register map</translation>
    </message>
    <message>
        <source>Загрузить с сервера</source>
        <translation>Load from the server</translation>
    </message>
    <message>
        <source>Запись карты изменилась на сервере, изменение не применено</source>
        <translation>The map entry changed on the server; the change was not applied</translation>
    </message>
    <message>
        <source>Настройки Modbus сохранены, но не действуют. %1</source>
        <translation>Modbus settings saved, but not in effect. %1</translation>
    </message>
    <message>
        <source>Настройки Modbus сохранены, но сервер не ответил на их чтение: действуют ли они, неизвестно. Обновите страницу позже</source>
        <translation>Modbus settings saved, but the server did not answer their read: whether they are in effect is not known. Refresh the page later</translation>
    </message>
    <message>
        <source>IPv4-адрес (четыре числа от 0 до 255 через точку) или IPv6-адрес</source>
        <translation>IPv4 address (four numbers from 0 to 255 separated by dots) or IPv6 address</translation>
    </message>
    <message>
        <source>Карта Modbus: сохранено вместо изменений другой станции (%1)</source>
        <translation>Modbus map: saved in place of another station&apos;s changes (%1)</translation>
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
    <name>NarrowDelegate</name>
    <message>
        <source>Авто режим</source>
        <translation>Auto mode</translation>
    </message>
    <message>
        <source>Нет устройств для управления</source>
        <translation>No devices to control</translation>
    </message>
</context>
<context>
    <name>NotConnectedNote</name>
    <message>
        <source>Нет связи с сервером. Изменения остались в форме, сохранить их можно после подключения.</source>
        <translation>There is no connection to the server. The changes are kept in the form; they can be saved once connected.</translation>
    </message>
</context>
<context>
    <name>NetworkSettingsComponent</name>
    <message>
        <source>Настройки DNS сохранены</source>
        <translation>DNS settings saved</translation>
    </message>
    <message>
        <source>Настройки DNS не сохранены: %1</source>
        <translation>The DNS settings are not saved: %1</translation>
    </message>
    <message>
        <source>Настройки шлюза по умолчанию сохранены</source>
        <translation>Default gateway settings saved</translation>
    </message>
    <message>
        <source>Настройки шлюза по умолчанию не сохранены: %1</source>
        <translation>The default gateway settings are not saved: %1</translation>
    </message>
    <message>
        <source>Настройки сетевого интерфейса сохранены</source>
        <translation>Network interface settings saved</translation>
    </message>
    <message>
        <source>Настройки сетевого интерфейса %1 не сохранены: %2</source>
        <translation>The settings of the network interface %1 are not saved: %2</translation>
    </message>
    <message>
        <source>Настройки сети не сохранены: исправьте поля с ошибкой</source>
        <translation>The network settings are not saved: correct the fields in error</translation>
    </message>
    <message>
        <source>Ошибка доступа к серверу</source>
        <translation>Server access error</translation>
    </message>
    <message>
        <source>Невозможно подключиться к конфигуратору по адресу &apos;%1&apos;</source>
        <translation>Could not connect to configurator at &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Попробовать снова</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>Настройки DNS</source>
        <translation>DNS settings</translation>
    </message>
    <message>
        <source>DNS %1</source>
        <translation>DNS %1</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Настройки шлюза</source>
        <translation>Gateway settings</translation>
    </message>
    <message>
        <source>Шлюз по умолчанию</source>
        <translation>Default gateway</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Интерфейс</source>
        <translation>Interface</translation>
    </message>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>MAC-адрес</source>
        <translation>MAC</translation>
    </message>
    <message>
        <source>Управлять подключением</source>
        <translation>Manage this interface</translation>
    </message>
    <message>
        <source>Поднимать соединение</source>
        <translation>Active</translation>
    </message>
    <message>
        <source>Использовать DHCP</source>
        <translation>Use DHCP</translation>
    </message>
    <message>
        <source>Wi-Fi SSID</source>
        <translation>Wi-Fi SSID</translation>
    </message>
    <message>
        <source>Wi-Fi пароль</source>
        <translation>Wi-Fi password</translation>
    </message>
    <message>
        <source>Минимум 8 символов</source>
        <translation>8 characters minimum</translation>
    </message>
    <message>
        <source>Режим точки доступа Wi-Fi</source>
        <translation>Wi-Fi Access Point mode</translation>
    </message>
    <message>
        <source>Канал Wi-Fi точки доступа</source>
        <translation>Wi-Fi Access Point channel</translation>
    </message>
    <message>
        <source>IP-адрес</source>
        <translation>IP-address</translation>
    </message>
    <message>
        <source>Маска сети</source>
        <translation>Netmask</translation>
    </message>
    <message>
        <source>IPv4-адрес это четыре значения от 0 до 255 перечисленные через &apos;.&apos;, например 192.168.1.100</source>
        <translation>IPv4-address consists of four decimal values ranging from 0 to 255 and separated by &apos;.&apos;, e.g. 192.168.1.100</translation>
    </message>
    <message>
        <source>Маска подсети это четыре значения от 0 до 255 перечисленные через &apos;.&apos;, например 255.255.255.0</source>
        <translation>Netmask consists of four decimal values ranging from 0 to 255 and separated by &apos;.&apos;, e.g. 255.255.255.0</translation>
    </message>
    <message>
        <source>IP/Prefix</source>
        <translation>IP/Prefix</translation>
    </message>
    <message>
        <source>Добавить IP</source>
        <translation>Add IP</translation>
    </message>
    <message>
        <source>Настройки сети</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>IP-адреса</source>
        <translation>IP addresses</translation>
    </message>
    <message>
        <source>устройство не сообщило эти настройки</source>
        <translation>the device did not report these settings</translation>
    </message>
    <message>
        <source>устройство не прислало текущие настройки сети</source>
        <translation>the device did not send its current network settings</translation>
    </message>
</context>
<context>
    <name>NodeHelpDialog</name>
    <message>
        <source>Любые</source>
        <translation>Any</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>&lt;b&gt;Тип:&lt;/b&gt; &lt;i&gt;%1&lt;/i&gt;</source>
        <translation>&lt;b&gt;Type:&lt;/b&gt; &lt;i&gt;%1&lt;/i&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;По умолчанию:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Default:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>&lt;b&gt;Типы:&lt;/b&gt; %1</source>
        <translation>&lt;b&gt;Types:&lt;/b&gt; %1</translation>
    </message>
    <message>
        <source>Не требует сигнала. Отсутствие сигнала на этом входе не остановит выполнение узла</source>
        <translation>Needs no signal. A missing signal on this input does not stop the node</translation>
    </message>
    <message>
        <source>Требует входящего подключения. Отсутствие подключения остановит выполнение узла</source>
        <translation>Needs an incoming connection. Without one the node does not run</translation>
    </message>
    <message>
        <source>Свойства</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Входы</source>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>Выходы</source>
        <translation>Outputs</translation>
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
    <name>PWMSettings</name>
    <message>
        <source>Байт для яркости %1%</source>
        <translation>Byte for brightness %1%</translation>
    </message>
    <message>
        <source>Таблица ШИМ</source>
        <translation>PWM table</translation>
    </message>
</context>
<context>
    <name>PasswordRefusedDialog</name>
    <message>
        <source>Пароль не принят</source>
        <translation>Password refused</translation>
    </message>
    <message>
        <source>Войти</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Сервер подключения «%1» не принял пароль пользователя «%2»: возможно, его сменили на другой станции. Введите новый пароль.</source>
        <translation>The server of the connection “%1” refused the password of the user “%2”: it may have been changed at another station. Enter the new password.</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
</context>
<context>
    <name>PincodeLock</name>
    <message>
        <source>Сохранённый PIN-код не удаётся прочитать. Войдите как администратор подключённого сервера и задайте новый PIN-код</source>
        <translation>The stored PIN code cannot be read. Log in as an administrator of the connected server and set a new PIN code</translation>
    </message>
    <message>
        <source>Логин администратора сервера</source>
        <translation>Server administrator&apos;s login</translation>
    </message>
    <message>
        <source>Пароль</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Новый PIN-код</source>
        <translation>New PIN code</translation>
    </message>
    <message>
        <source>Для доступа к управлению системой необходимо ввести PIN-код</source>
        <translation>Enter the PIN code to access system control</translation>
    </message>
    <message>
        <source>Проверить</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>PIN-код блокировка</source>
        <translation>PIN code lock</translation>
    </message>
    <message>
        <source>Неверный PIN-код</source>
        <translation>Wrong PIN code</translation>
    </message>
    <message>
        <source>PIN-код</source>
        <translation>PIN code</translation>
    </message>
    <message>
        <source>Пять неверных PIN-кодов подряд. Следующая попытка через 30 секунд</source>
        <translation>Five wrong PIN codes in a row. Next attempt in 30 seconds</translation>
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
    <name>PowerOnStatistics</name>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Не удалось сохранить отчет по наработке устройств</source>
        <translation>Could not save devices power-on report</translation>
    </message>
    <message>
        <source>Отчет по наработке устройств успешно сохранен</source>
        <translation>Devices power-on report is successfully saved</translation>
    </message>
    <message>
        <source>Отчет по наработке устройств сохранен в &apos;%1&apos;</source>
        <translation>Devices power-on report saved into &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Часы наработки не установлены: %1</source>
        <translation>Operating hours not set: %1</translation>
    </message>
    <message>
        <source>Изменить часы наработки зоны</source>
        <translation>Set zone power-on hours</translation>
    </message>
    <message>
        <source>ч</source>
        <translation>h</translation>
    </message>
    <message>
        <source>Изменить часы наработки</source>
        <translation>Set power-on hours</translation>
    </message>
    <message>
        <source>В системе нет информации по наработке устройств</source>
        <translation>There is no device power-on hours information in the system</translation>
    </message>
    <message>
        <source>Часы наработки</source>
        <translation>Power-on hours</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Установка часов наработки предназначена для корректировки накопленного значения в случае изменения конфигурации устройств.</source>
        <translation>You can set power-on hours for a device if the saved value needs correction due to configuration change.</translation>
    </message>
    <message>
        <source>Способ установки наработки</source>
        <translation>Power-on edit method</translation>
    </message>
    <message>
        <source>Установка часов наработки</source>
        <translation>Set power-on hours</translation>
    </message>
    <message>
        <source>Установка даты отсчета</source>
        <translation>Set start date</translation>
    </message>
    <message>
        <source>Расчитывает часы наработки от заданной даты</source>
        <translation>Calculates power-on hours starting from the date</translation>
    </message>
    <message>
        <source>Устанавливает часы наработки на данный момент</source>
        <translation>Sets power-on hours at this moment</translation>
    </message>
    <message>
        <source>От</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Часы</source>
        <translation>Hours</translation>
    </message>
    <message>
        <source>Расчет часов наработки устройств от заданной даты может занять несколько десятков секунд.</source>
        <translation>Power-on hours calculation from the set date could take tens of seconds.</translation>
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
    <name>SaveFileDialog</name>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Заменить файл?</source>
        <translation>Replace the file?</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Файл «%1» уже есть в этой папке. Если его заменить, прежнее содержимое будет потеряно.</source>
        <translation>The file “%1” is in this folder already. Replacing it loses what it holds now.</translation>
    </message>
    <message>
        <source>Имя файла</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>Фильтр</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Папки «%1» нет (носитель отключён?), она не создана: выберите, куда сохранить файл</source>
        <translation>The folder “%1” is not there (a drive removed?) and was not made: choose where to save the file</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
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
    <message>
        <source>Компьютер</source>
        <translation>Computer</translation>
    </message>
</context>
<context>
    <name>QuickScheduleDialog</name>
    <message>
        <source>Установка расписания</source>
        <translation>Set schedule</translation>
    </message>
    <message>
        <source>Установить</source>
        <translation>Set</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Редактор расписаний</source>
        <translation>Schedule editor</translation>
    </message>
    <message>
        <source>Нет расписания</source>
        <translation>No schedule</translation>
    </message>
    <message>
        <source>Разные расписания</source>
        <translation>Multiple schedules</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Расписание</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>Нет доступных расписаний</source>
        <translation>No available schedules</translation>
    </message>
    <message>
        <source>Убрать расписание</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Выбранные зоны</source>
        <translation>Selected zones</translation>
    </message>
    <message>
        <source>Расписания</source>
        <translation>Schedules</translation>
    </message>
</context>
<context>
    <name>RadioStatusRow</name>
    <message>
        <source>Работает</source>
        <translation>Working</translation>
    </message>
    <message>
        <source>Не подключен</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>Средн.: %1 мс</source>
        <translation>Avg.: %1 ms</translation>
    </message>
    <message>
        <source>Макс.: %1 мс</source>
        <translation>Max.: %1 ms</translation>
    </message>
</context>
<context>
    <name>RemovalQuestion</name>
    <message>
        <source>• и ещё %1</source>
        <translation>• and %1 more</translation>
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
        <source>Расписание &apos;%1&apos; сохранено вместо изменений другой станции</source>
        <translation>Schedule &apos;%1&apos; saved in place of another station&apos;s changes</translation>
    </message>
    <message>
        <source>Расписание «%1» изменено на другой станции в том, что вы правите. Ваши изменения остались; сохранение запишет их вместо изменений другой станции.</source>
        <translation>The schedule “%1” was changed at another station where you are editing it. Your changes are kept; saving writes them in place of the other station&apos;s changes.</translation>
    </message>
    <message>
        <source>Расписание «%1» изменено на другой станции. Ваши несохранённые изменения остались.</source>
        <translation>The schedule “%1” was changed at another station. Your unsaved changes are kept.</translation>
    </message>
    <message>
        <source>Редактирование точки</source>
        <translation>Edit point</translation>
    </message>
    <message>
        <source>Новая точка</source>
        <translation>New point</translation>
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
        <source>Точка удалена на другой станции и не скопирована</source>
        <translation>The point was removed at another station and was not copied</translation>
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
        <translation>Used by: %1</translation>
    </message>
    <message>
        <source>имя «%1»</source>
        <translation>the name “%1”</translation>
    </message>
    <message>
        <source>точки времени</source>
        <translation>the time points</translation>
    </message>
    <message>
        <source>дни недели</source>
        <translation>the week days</translation>
    </message>
    <message>
        <source>зоны</source>
        <translation>the zones</translation>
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
        <translation>The start time must be earlier than the end time</translation>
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
    <message>
        <source>Время конца должно быть больше, чем время начала</source>
        <translation>The end time must be later than the start time</translation>
    </message>
</context>
<context>
    <name>SchedulesColumn</name>
    <message>
        <source>Расписания зон</source>
        <translation>Zone schedules</translation>
    </message>
    <message>
        <source>Ручной режим</source>
        <translation>Manual mode</translation>
    </message>
    <message>
        <source>Нет расписания</source>
        <translation>No schedule</translation>
    </message>
    <message>
        <source>В системе нет зон</source>
        <translation>No zones in the system</translation>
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
    <message>
        <source>Изменения расписания «%1» не сохранены. Сохранить их?</source>
        <translation>The changes to the schedule “%1” are not saved. Save them?</translation>
    </message>
    <message>
        <source>Расписание «%1» удалено на другой станции. Его несохранённые изменения потеряны: %2.</source>
        <translation>The schedule “%1” was removed at another station. Its unsaved changes are lost: %2.</translation>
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
    <name>SensorsColumn</name>
    <message>
        <source>Датчики освещенности</source>
        <translation>Light sensors</translation>
    </message>
    <message>
        <source>лк</source>
        <translation>lx</translation>
    </message>
    <message>
        <source>В системе нет датчиков освещенности</source>
        <translation>No light sensors in the system</translation>
    </message>
</context>
<context>
    <name>SerialPortMenu</name>
    <message>
        <source>%1 (нет на сервере)</source>
        <translation>%1 (not on the server)</translation>
    </message>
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
    <name>ServerLoginCheck</name>
    <message>
        <source>Сервер не ответил</source>
        <translation>The server did not answer</translation>
    </message>
    <message>
        <source>Это не администратор сервера</source>
        <translation>This is not an administrator of the server</translation>
    </message>
    <message>
        <source>Сервер не принял логин и пароль</source>
        <translation>The server did not accept the login and password</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Расписания</source>
        <translation>Schedules</translation>
    </message>
    <message>
        <source>Сервер</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Клиент</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Схемы действий</source>
        <translation>Action blueprints</translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Изменения на странице «%1» не сохранены. Сохранить их?</source>
        <translation>The changes on the page “%1” are not saved. Save them?</translation>
    </message>
    <message>
        <source>Резервное копирование</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Пользователи и доступ</source>
        <translation>Users and privileges</translation>
    </message>
    <message>
        <source>Шлюзы</source>
        <translation>Gateways</translation>
    </message>
    <message>
        <source>Время и дата</source>
        <translation>Time and date</translation>
    </message>
    <message>
        <source>Настройка сети</source>
        <translation>Network settings</translation>
    </message>
    <message>
        <source>Modbus TCP</source>
        <translation>Modbus TCP</translation>
    </message>
    <message>
        <source>BACnet IP</source>
        <translation>BACnet IP</translation>
    </message>
    <message>
        <source>Сохранено</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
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
    <name>ShopScreen</name>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Добавить зону</source>
        <translation>Add zone</translation>
    </message>
    <message>
        <source>Добавить кнопку</source>
        <translation>Add button</translation>
    </message>
    <message>
        <source>Добавить индикатор</source>
        <translation>Add indicator</translation>
    </message>
    <message>
        <source>Добавить изображение</source>
        <translation>Add image</translation>
    </message>
    <message>
        <source>Редактирование индикатора</source>
        <translation>Edit indicator</translation>
    </message>
    <message>
        <source>Свойства изображения</source>
        <translation>Image properties</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ок</source>
        <translation>OK</translation>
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
    <name>StatisticsPage</name>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Подключения</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Общая</source>
        <translation>Overview</translation>
    </message>
    <message>
        <source>Электроэнергия</source>
        <translation>Electricity</translation>
    </message>
    <message>
        <source>Графики устройств</source>
        <translation>Device charts</translation>
    </message>
    <message>
        <source>Наработка устройств</source>
        <translation>Device operating time</translation>
    </message>
    <message>
        <source>Оповещения устройств</source>
        <translation>Device alerts</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Экспорт</source>
        <translation>Export</translation>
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
    <message>
        <source>Укажите адрес сервера</source>
        <translation>Enter the server address</translation>
    </message>
    <message>
        <source>Это не адрес сервера: укажите IP-адрес или имя, при необходимости с портом</source>
        <translation>This is no server address: enter an IP address or a name, with a port where needed</translation>
    </message>
</context>
<context>
    <name>TarvikSidebarActions</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Меню</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Меню навигации</source>
        <translation>Navigation menu</translation>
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
    <name>TileFieldBase</name>
    <message>
        <source>Такого поля нет ни у одного типа устройств</source>
        <translation>No device type has such a field</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>м</source>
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
</context>
<context>
    <name>TileFieldBool</name>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>TileFieldEntity</name>
    <message>
        <source>Устройства</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>Зоны</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>Объекты</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
    <message>
        <source>Индикаторы</source>
        <translation>Indicators</translation>
    </message>
    <message>
        <source>Камеры</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <source>Объект не найден</source>
        <translation>Object not found</translation>
    </message>
    <message>
        <source>&lt;Не выбрано&gt;</source>
        <translation>&lt;Not selected&gt;</translation>
    </message>
</context>
<context>
    <name>TileFieldEnum</name>
    <message>
        <source>Редактировать</source>
        <translation>Edit</translation>
    </message>
</context>
<context>
    <name>TileFieldIODialog</name>
    <message>
        <source>Любые</source>
        <translation>Any</translation>
    </message>
    <message>
        <source>Требует подключения</source>
        <translation>Needs a connection</translation>
    </message>
    <message>
        <source>Продолжает работу при отсутствии сигнала</source>
        <translation>Keeps running without a signal</translation>
    </message>
    <message>
        <source>Информация о</source>
        <translation>Information about</translation>
    </message>
    <message>
        <source>входе</source>
        <translation>the input</translation>
    </message>
    <message>
        <source>выходе</source>
        <translation>the output</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Внутреннее название</source>
        <translation>Internal name</translation>
    </message>
    <message>
        <source>Типы данных</source>
        <translation>Data types</translation>
    </message>
</context>
<context>
    <name>TileFieldListEditDialog</name>
    <message>
        <source>%1: список не сохранён, другая станция удалила узел этого поля</source>
        <translation>%1: the list was not saved, another station removed the node of this field</translation>
    </message>
    <message>
        <source>Поле «%1»</source>
        <translation>Field “%1”</translation>
    </message>
    <message>
        <source>Список</source>
        <translation>List</translation>
    </message>
    <message>
        <source>&lt;Не выбран&gt;</source>
        <translation>&lt;Not selected&gt;</translation>
    </message>
    <message>
        <source>Целое число</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Дробное число</source>
        <translation>Decimal number</translation>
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
        <source>Перечисление</source>
        <translation>Enumeration</translation>
    </message>
    <message>
        <source>Объект</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>Тип списка</source>
        <translation>List type</translation>
    </message>
    <message>
        <source>Элементами</source>
        <translation>As items</translation>
    </message>
    <message>
        <source>Текстом</source>
        <translation>As text</translation>
    </message>
    <message>
        <source>Элемент</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Не более %1 значений</source>
        <translation>At most %1 values</translation>
    </message>
    <message>
        <source>Границы диапазона должны лежать в пределах ±%1</source>
        <translation>The range bounds must lie within ±%1</translation>
    </message>
</context>
<context>
    <name>TileFieldPropertyControlsMenu</name>
    <message>
        <source>Управление</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Переключатель</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>Ползунок</source>
        <translation>Slider</translation>
    </message>
    <message>
        <source>1 Кнопка (Минимум)</source>
        <translation>1 Button (Min)</translation>
    </message>
    <message>
        <source>1 Кнопка (Максимум)</source>
        <translation>1 Button (Max)</translation>
    </message>
    <message>
        <source>2 Кнопки</source>
        <translation>2 Buttons</translation>
    </message>
    <message>
        <source>3 Кнопки</source>
        <translation>3 Buttons</translation>
    </message>
    <message>
        <source>4 Кнопки</source>
        <translation>4 Buttons</translation>
    </message>
    <message>
        <source>5 Кнопок</source>
        <translation>5 Buttons</translation>
    </message>
    <message>
        <source>6 Кнопок</source>
        <translation>6 Buttons</translation>
    </message>
    <message>
        <source>Меню</source>
        <translation>Menu</translation>
    </message>
</context>
<context>
    <name>TileFieldPropertySettingsDialog</name>
    <message>
        <source>%1: другая станция удалила узел, изменения этого окна применить некуда</source>
        <translation>%1: another station removed the node, the changes of this window have nowhere to go</translation>
    </message>
    <message>
        <source>Узел «%1»: поле «%2»</source>
        <translation>Node “%1”: field “%2”</translation>
    </message>
    <message>
        <source>Поле «%1»</source>
        <translation>Field “%1”</translation>
    </message>
    <message>
        <source>Ограничения значения</source>
        <translation>Value limits</translation>
    </message>
    <message>
        <source>Управление</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>%1: не применено, другая станция удалила узел</source>
        <translation>%1: not applied, another station removed the node</translation>
    </message>
    <message>
        <source>Свойства поля</source>
        <translation>Field properties</translation>
    </message>
    <message>
        <source>Минимальная длина</source>
        <translation>Minimum length</translation>
    </message>
    <message>
        <source>Максимальная длина</source>
        <translation>Maximum length</translation>
    </message>
    <message>
        <source>Внутреннее название</source>
        <translation>Internal name</translation>
    </message>
    <message>
        <source>Тип данных</source>
        <translation>Data type</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Доступно извне</source>
        <translation>Available from outside</translation>
    </message>
    <message>
        <source>Позволяет задавать значение свойства из редакторов расписания и кнопок</source>
        <translation>Lets the schedule and button editors set the property&apos;s value</translation>
    </message>
    <message>
        <source>Внешнее описание</source>
        <translation>Outside description</translation>
    </message>
    <message>
        <source>Для редактора расписаний и кнопок</source>
        <translation>For the schedule and button editors</translation>
    </message>
    <message>
        <source>Установка управления через свойства устарела. Используйте узлы из категории &apos;Взаимодействие с пользователем&apos;</source>
        <translation>Setting controls through properties is deprecated. Use the nodes of the category &apos;User interaction&apos;</translation>
    </message>
    <message>
        <source>Минимальное значение</source>
        <translation>Minimum value</translation>
    </message>
    <message>
        <source>Максимальное значение</source>
        <translation>Maximum value</translation>
    </message>
    <message>
        <source>Регулярное выражение</source>
        <translation>Regular expression</translation>
    </message>
    <message>
        <source>&lt;Не выбран&gt;</source>
        <translation>&lt;Not selected&gt;</translation>
    </message>
    <message>
        <source>Целое число</source>
        <translation>Integer</translation>
    </message>
    <message>
        <source>Дробное число</source>
        <translation>Decimal number</translation>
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
        <source>Сущность</source>
        <translation>Entity</translation>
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
    <message>
        <source>Тип списка</source>
        <translation>List type</translation>
    </message>
    <message>
        <source>Тип элемента</source>
        <translation>Item type</translation>
    </message>
    <message>
        <source>Тип объекта</source>
        <translation>Object type</translation>
    </message>
    <message>
        <source>Тип устройства</source>
        <translation>Device type</translation>
    </message>
    <message>
        <source>&lt;Не выбрано&gt;</source>
        <translation>&lt;Not selected&gt;</translation>
    </message>
    <message>
        <source>Элементы</source>
        <translation>Items</translation>
    </message>
</context>
<context>
    <name>TimeDateSettingsComponent</name>
    <message>
        <source>Текущее время</source>
        <translation>Current time</translation>
    </message>
    <message>
        <source>Часовой пояс</source>
        <translation>Time zone</translation>
    </message>
    <message>
        <source>Интернет время</source>
        <translation>Internet time</translation>
    </message>
    <message>
        <source>Включено</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>Выключено</source>
        <translation>Disabled</translation>
    </message>
    <message>
        <source>Использовать синхронизацию с сервером интернет времени через NTP</source>
        <translation>Use NTP to synchronize clock with internet</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Не сохранено: часы ещё не прочитаны, сохраните ещё раз</source>
        <translation>Not saved: the clock has not been read yet, save again</translation>
    </message>
    <message>
        <source>Не сохранено: дата или время указаны неверно</source>
        <translation>Not saved: the date or the time is not valid</translation>
    </message>
    <message>
        <source>Время и дата</source>
        <translation>Time and date</translation>
    </message>
</context>
<context>
    <name>TimePicker</name>
    <message>
        <source>Время в виде ЧЧ:ММ:СС</source>
        <translation>Time as HH:MM:SS</translation>
    </message>
</context>
<context>
    <name>TimeRow</name>
    <message>
        <source>Час</source>
        <translation>Hour</translation>
    </message>
    <message>
        <source>День</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Неделя</source>
        <translation>Week</translation>
    </message>
    <message>
        <source>Месяц</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Год</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Сравнение</source>
        <translation>Comparison</translation>
    </message>
    <message>
        <source>Убрать сравнение</source>
        <translation>Remove comparison</translation>
    </message>
    <message>
        <source>Выбор недели</source>
        <translation>Choose a week</translation>
    </message>
    <message>
        <source>г.</source>
        <translation>y.</translation>
    </message>
</context>
<context>
    <name>TimeRowDropdownButton</name>
    <message>
        <source>Неделя</source>
        <translation>Week</translation>
    </message>
</context>
<context>
    <name>UniversalDeviceEdit</name>
    <message>
        <source>IPv4-адрес или имя узла, после двоеточия может идти порт от 1 до 65535</source>
        <translation>An IPv4 address or a host name, optionally followed by a colon and a port from 1 to 65535</translation>
    </message>
    <message>
        <source>Не выбран</source>
        <translation>Not selected</translation>
    </message>
    <message>
        <source>Выберите порт, через который работает шлюз</source>
        <translation>Choose the port the gateway works through</translation>
    </message>
    <message>
        <source>Укажите сетевой адрес, к которому подключается шлюз</source>
        <translation>Enter the network address the gateway connects to</translation>
    </message>
</context>
<context>
    <name>UnsavedEditsDialog</name>
    <message>
        <source>Изменения не сохранены. Сохранить их?</source>
        <translation>The changes are not saved. Save them?</translation>
    </message>
    <message>
        <source>Несохранённые изменения</source>
        <translation>Unsaved changes</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Остаться</source>
        <translation>Stay</translation>
    </message>
    <message>
        <source>Не сохранять</source>
        <translation>Don&apos;t save</translation>
    </message>
    <message>
        <source>Сервер не ответил на сохранение за %1 с: сохранены ли изменения, неизвестно. Они остались на странице.</source>
        <translation>The server did not answer the save within %1 s: whether the changes were saved is not known. They are still on the page.</translation>
    </message>
    <message>
        <source>Сохранение… Страница остаётся открытой, пока не подтверждено, что изменения сохранены.</source>
        <translation>Saving… The page stays open until the changes are confirmed as saved.</translation>
    </message>
</context>
<context>
    <name>UsersSettingsComponent</name>
    <message>
        <source>Не сохранено: пользователь «%1» удален на другой станции</source>
        <translation>Not saved: user “%1” was removed at another station</translation>
    </message>
    <message>
        <source>Пользователь &apos;%1&apos; удален</source>
        <translation>User &apos;%1&apos; removed</translation>
    </message>
    <message>
        <source>Пользователь &apos;%1&apos; удален на другой станции</source>
        <translation>User &apos;%1&apos; was removed at another station</translation>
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
    <message>
        <source>Пользователь «%1»</source>
        <translation>User “%1”</translation>
    </message>
    <message>
        <source>Пользователь «%1» не сохранён: сервер не прислал список пользователей</source>
        <translation>User “%1” not saved: the server sent no list of users</translation>
    </message>
    <message>
        <source>Не сохранено: сервер не прислал список пользователей</source>
        <translation>Not saved: the server sent no list of users</translation>
    </message>
</context>
<context>
    <name>VersionInfoDialog</name>
    <message>
        <source>Версия %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>rev. %1</source>
        <translation>rev. %1</translation>
    </message>
    <message>
        <source>Версия сервера %1.%2.%3</source>
        <translation>Server version %1.%2.%3</translation>
    </message>
    <message>
        <source>История версий</source>
        <translation>Version history</translation>
    </message>
    <message>
        <source>О лицензиях</source>
        <translation>About licences</translation>
    </message>
    <message>
        <source>Бесплатная горячая линия: %1</source>
        <translation>Free hotline: %1</translation>
    </message>
    <message>
        <source>E-mail: %1</source>
        <translation>E-mail: %1</translation>
    </message>
    <message>
        <source>Лицензия</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>Лицензии третьих сторон</source>
        <translation>Third-party licences</translation>
    </message>
</context>
<context>
    <name>View3DCameraSelector</name>
    <message>
        <source>Камеры</source>
        <translation>Cameras</translation>
    </message>
</context>
<context>
    <name>View3DItemEdit</name>
    <message>
        <source>Свойства 3D объекта</source>
        <translation>3D object properties</translation>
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
        <source>Выбрать камеру</source>
        <translation>Select camera</translation>
    </message>
    <message>
        <source>Выбрать камеру для зоны</source>
        <translation>Select camera for zone</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>X вращение</source>
        <translation>X rotation</translation>
    </message>
    <message>
        <source>Y вращение</source>
        <translation>Y rotation</translation>
    </message>
    <message>
        <source>Z вращение</source>
        <translation>Z rotation</translation>
    </message>
    <message>
        <source>X масштаб</source>
        <translation>X scale</translation>
    </message>
    <message>
        <source>Y масштаб</source>
        <translation>Y scale</translation>
    </message>
    <message>
        <source>Z масштаб</source>
        <translation>Z scale</translation>
    </message>
    <message>
        <source>Видимость</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>Ассоциация</source>
        <translation>Binding</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>None</translation>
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
        <source>Ассоциировать с зоной</source>
        <translation>Bind to zone</translation>
    </message>
    <message>
        <source>Ассоциировать с кнопкой</source>
        <translation>Bind to button</translation>
    </message>
    <message>
        <source>Использовать цвет ассоциации</source>
        <translation>Use binding color</translation>
    </message>
    <message>
        <source>Действия при нажатии</source>
        <translation>Actions on press</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Действие</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Камера</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>3D объект «%1»</source>
        <translation>3D object “%1”</translation>
    </message>
    <message>
        <source>Вращение</source>
        <translation>Rotation</translation>
    </message>
    <message>
        <source>3D объекта нет на сервере: он удалён на другой станции. Изменения не будут сохранены.</source>
        <translation>The 3D object is not on the server: another station removed it. The changes will not be saved.</translation>
    </message>
</context>
<context>
    <name>View3DPage</name>
    <message>
        <source>3D Вид</source>
        <translation>3D View</translation>
    </message>
    <message>
        <source>Подключения</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Режим редактирования</source>
        <translation>Editing mode</translation>
    </message>
    <message>
        <source>Редактировать...</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Панель редактирования</source>
        <translation>Editing panel</translation>
    </message>
    <message>
        <source>Редактировать</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Установить расписание</source>
        <translation>Set schedule</translation>
    </message>
    <message>
        <source>Объекты</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>Зоны</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>3D Модели</source>
        <translation>3D Models</translation>
    </message>
    <message>
        <source>Камеры</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <source>Кнопки</source>
        <translation>Buttons</translation>
    </message>
</context>
<context>
    <name>View3DPanZoomButtons</name>
    <message>
        <source>Режим поворота, зажмите и пертаскивайте рабочую область для поворота сцены</source>
        <translation>Rotation mode, press and drag the working area to rotate the scene</translation>
    </message>
    <message>
        <source>Режим панорамирования, зажмите и перетаскивайте рабочую область для перемещения по сцене</source>
        <translation>Pan mode, press and drag the working area to pan the scene</translation>
    </message>
    <message>
        <source>Режим масштабирования, зажмите и перетаскивайте рабочую область для изменения масштаба</source>
        <translation>Zoom mode, press and drag the working area to change zoom levels</translation>
    </message>
</context>
<context>
    <name>View3DScreen</name>
    <message>
        <source>В этой части здания пока нет 3D-моделей</source>
        <translation>This part of the building has no 3D models yet</translation>
    </message>
    <message>
        <source>Администратор добавляет модели кнопкой «+» в режиме редактирования</source>
        <translation>An administrator adds models with the «+» button in edit mode</translation>
    </message>
    <message>
        <source>Не удалось добавить 3D объект</source>
        <translation>Failed to add 3D object</translation>
    </message>
    <message>
        <source>Удалить выделенные объекты?</source>
        <translation>Remove selected objects?</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Добавить модель</source>
        <translation>Add model</translation>
    </message>
    <message>
        <source>Добавить камеру</source>
        <translation>Add camera</translation>
    </message>
    <message>
        <source>ЗD модели (*)</source>
        <translation>3D models (*)</translation>
    </message>
    <message>
        <source>ЗD модели (*.tk3da)</source>
        <translation>3D models (*.tk3da)</translation>
    </message>
    <message>
        <source>Выберите 3D модель</source>
        <translation>Choose 3D model</translation>
    </message>
</context>
<context>
    <name>View3DZoneInfo</name>
    <message>
        <source>Зоны</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>Снять выделение</source>
        <translation>Deselect all</translation>
    </message>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Развернуть</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>Ручной режим</source>
        <translation>Manual mode</translation>
    </message>
</context>
<context>
    <name>WideDelegate</name>
    <message>
        <source>Авто режим</source>
        <translation>Auto mode</translation>
    </message>
    <message>
        <source>Нет устройств для управления</source>
        <translation>No devices to control</translation>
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
    <name>ZoneImageView</name>
    <message>
        <source>(Ручной режим)</source>
        <translation>(Manual mode)</translation>
    </message>
</context>
<context>
    <name>ZonePage</name>
    <message>
        <source>Редактирование зоны</source>
        <translation>Zone editing</translation>
    </message>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Снять выделение</source>
        <translation>Deselect</translation>
    </message>
    <message>
        <source>Редактировать выделенные</source>
        <translation>Edit selected</translation>
    </message>
    <message>
        <source>Удалить выделенные</source>
        <translation>Delete selected</translation>
    </message>
    <message>
        <source>Удалить все выделенные устройства?</source>
        <translation>Delete all selected devices?</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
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
    <message>
        <source>Зона «%1»</source>
        <translation>Zone “%1”</translation>
    </message>
    <message>
        <source>Зоны нет на сервере: она удалена на другой станции. Изменения не будут сохранены.</source>
        <translation>The zone is not on the server: another station removed it. The changes will not be saved.</translation>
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
    <name>ZoneScreen</name>
    <message>
        <source>Нажмите, чтобы изменить название зоны</source>
        <translation>Click to change the zone name</translation>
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
    <message>
        <source>Зона «%1»</source>
        <translation>Zone “%1”</translation>
    </message>
    <message>
        <source>Зоны нет на сервере: она удалена на другой станции. Изменения не будут сохранены.</source>
        <translation>The zone is not on the server: another station removed it. The changes will not be saved.</translation>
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
    <name>ZonesControlList</name>
    <message>
        <source>Массовое управление</source>
        <translation>Mass control</translation>
    </message>
    <message>
        <source>На этом объекте нет зон</source>
        <translation>This object has no zones</translation>
    </message>
    <message>
        <source>На этом объекте нет зон, доступных вам</source>
        <translation>This object has no zones available to you</translation>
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
    <message>
        <source>Удалить зону &apos;%1&apos;? Вместе с ней будут удалены её устройства:</source>
        <translation>Remove zone &apos;%1&apos;? Its devices will be removed with it:</translation>
    </message>
</context>
<context>
    <name>SettingsModel</name>
    <message>
        <source>Этот сервер не восстанавливает резервные копии</source>
        <translation>This server does not restore backups</translation>
    </message>
</context>
</TS>
