<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>BackendState</name>
    <message>
        <source>Схема сценария &apos;%1&apos; не найдена</source>
        <translation>The action blueprint &apos;%1&apos; was not found</translation>
    </message>
    <message>
        <source>Шлюз с uid %1 не найден</source>
        <translation>The gateway with uid %1 was not found</translation>
    </message>
    <message>
        <source>Устройство с uid %1 не найдено</source>
        <translation>The device with uid %1 was not found</translation>
    </message>
    <message>
        <source>Зона &quot;%1&quot; с uid %2 не найдена</source>
        <translation>The zone &quot;%1&quot; with uid %2 was not found</translation>
    </message>
    <message>
        <source>Зона с uid %1 не найдена</source>
        <translation>The zone with uid %1 was not found</translation>
    </message>
    <message>
        <source>Кнопка с uid %1 не найдена</source>
        <translation>The button with uid %1 was not found</translation>
    </message>
    <message>
        <source>Индикатор &quot;%1&quot; с uid %2 не найден</source>
        <translation>The indicator &quot;%1&quot; with uid %2 was not found</translation>
    </message>
    <message>
        <source>День с uid %1 не найден</source>
        <translation>The schedule with uid %1 was not found</translation>
    </message>
    <message>
        <source>Изображение не найдено</source>
        <translation>Image not found</translation>
    </message>
    <message>
        <source>3D объект не найден</source>
        <translation>3D object not found</translation>
    </message>
    <message>
        <source>3D камера не найдена</source>
        <translation>3D camera not found</translation>
    </message>
    <message>
        <source>Не найдена статистика по работе устройства &apos;%1&apos;</source>
        <translation>Could not find power-on statistics for device &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Параметр &apos;%1&apos; вне допустимых пределов %2</source>
        <translation>Parameter &apos;%1&apos; is outside its limits %2</translation>
    </message>
    <message>
        <source>Подцех с uid %1 не найден</source>
        <translation>The object with uid %1 was not found</translation>
    </message>
    <message>
        <source>Объект с UID %1 не найден</source>
        <translation>The object with UID %1 was not found</translation>
    </message>
    <message>
        <source>Попытка добавить зону в несуществующий объект</source>
        <translation>Attempt to add a zone to a nonexistent object</translation>
    </message>
    <message>
        <source>Попытка добавить кнопку в несуществующий объект</source>
        <translation>Attempt to add a button to a nonexistent object</translation>
    </message>
    <message>
        <source>Попытка добавить индикатор в несуществующий объект</source>
        <translation>Attempt to add an indicator to a nonexistent object</translation>
    </message>
    <message>
        <source>Попытка добавить изображение в несуществующий объект</source>
        <translation>Failed to add image to nonexistent object</translation>
    </message>
    <message>
        <source>Попытка добавить 3D камеру в несуществующий объект (UID: %1)</source>
        <translation>Attempt to add a 3D camera to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Попытка перенести зону в несуществующий объект (UID: %1)</source>
        <translation>Attempt to move a zone to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Попытка перенести 3D камеру в несуществующий объект (UID: %1)</source>
        <translation>Attempt to move a 3D camera to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Попытка перенести 3D объект в несуществующий объект (UID: %1)</source>
        <translation>Attempt to move a 3D object to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: зона с uid %2 не найдена</source>
        <translation>Field &apos;%1&apos;: the zone with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: кнопка с uid %2 не найдена</source>
        <translation>Field &apos;%1&apos;: the button with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: индикатор с uid %2 не найден</source>
        <translation>Field &apos;%1&apos;: the indicator with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: 3D камера с uid %2 не найдена</source>
        <translation>Field &apos;%1&apos;: the 3D camera with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: 3D объект с uid %2 не найден</source>
        <translation>Field &apos;%1&apos;: the 3D object with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: 3D модель &apos;%2&apos; не найдена</source>
        <translation>Field &apos;%1&apos;: the 3D model &apos;%2&apos; was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: 3D материал &apos;%2&apos; не найден</source>
        <translation>Field &apos;%1&apos;: the 3D material &apos;%2&apos; was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: 3D текстура &apos;%2&apos; не найдена</source>
        <translation>Field &apos;%1&apos;: the 3D texture &apos;%2&apos; was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: устройство с uid %2 не найдено</source>
        <translation>Field &apos;%1&apos;: the device with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: схема сценария с uid %2 не найдена</source>
        <translation>Field &apos;%1&apos;: the action blueprint with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: изображение зоны &apos;%2&apos; не найдено</source>
        <translation>Field &apos;%1&apos;: the zone picture &apos;%2&apos; was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: объект с uid %2 не найден</source>
        <translation>Field &apos;%1&apos;: the object with uid %2 was not found</translation>
    </message>
    <message>
        <source>Поле &apos;%1&apos;: у устройства нет свойства &apos;%2&apos;</source>
        <translation>Field &apos;%1&apos;: the device has no property &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Попытка перенести кнопку в несуществующий объект (UID: %1)</source>
        <translation>Attempt to move a button to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Попытка перенести индикатор в несуществующий объект (UID: %1)</source>
        <translation>Attempt to move an indicator to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Попытка перенести изображение в несуществующий объект (UID: %1)</source>
        <translation>Attempt to move an image to a nonexistent object (UID: %1)</translation>
    </message>
    <message>
        <source>Не удалось загрузить изображение</source>
        <translation>Failed to load image</translation>
    </message>
    <message>
        <source>Не удалось добавить 3D камеру</source>
        <translation>Failed to add 3D camera</translation>
    </message>
    <message>
        <source>Невозможно установить карту Modbus, карта имеет конфликты адресов</source>
        <translation>Could not set Modbus map, found conflicting registers</translation>
    </message>
    <message>
        <source>Невозможно установить настройки BACnet, присутствуют объекты одного типа с повторными Instance ID</source>
        <translation>Could not set BACnet settings, found objects of the same type with conflicting instance number IDs</translation>
    </message>
    <message>
        <source>Не удалось вызвать функцию шлюза</source>
        <translation>Failed to call the gateway function</translation>
    </message>
    <message>
        <source>Не удалось вызвать функцию устройства</source>
        <translation>Failed to call the device function</translation>
    </message>
    <message>
        <source>Не удалось добавить пользователя</source>
        <translation>Failed to add user</translation>
    </message>
    <message>
        <source>Не удалось изменить пользователя</source>
        <translation>Failed to change user</translation>
    </message>
    <message>
        <source>Не удалось удалить пользователя</source>
        <translation>Failed to remove user</translation>
    </message>
    <message>
        <source>Не удалось добавить изображение для зоны - пустой запрос</source>
        <translation>Failed to add zone image - empty request</translation>
    </message>
    <message>
        <source>Не удалось добавить изображение для зоны - возможно оно пустое или отсутствует зона</source>
        <translation>Failed to add zone image - it may be empty or the zone is missing</translation>
    </message>
    <message>
        <source>Не удалось добавить 3D объект</source>
        <translation>Failed to add 3D object</translation>
    </message>
</context>
<context>
    <name>JsonBackendCommunicator</name>
    <message>
        <source>Не удалось загрузить изображениe зоны</source>
        <translation>Failed to download zone image</translation>
    </message>
    <message>
        <source>Не удалось загрузить изображение</source>
        <translation>Failed to load image</translation>
    </message>
    <message>
        <source>Не удалось загрузить 3D модель</source>
        <translation>Failed to load 3D model</translation>
    </message>
    <message>
        <source>Не удалось загрузить текстуру</source>
        <translation>Failed to load texture</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Объект</source>
        <translation>Object</translation>
    </message>
    <message>
        <source>У пользователя нет привилегий для доступа к ресурсу</source>
        <translation>User access denied, insufficient privileges</translation>
    </message>
    <message>
        <source>Не задано</source>
        <translation>Void</translation>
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
</TS>
