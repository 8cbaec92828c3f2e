<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Система запущена в &apos;%1&apos;</source>
        <translation>System started on &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Пользователь авторизован &apos;%1&apos;</source>
        <translation>User authenticated &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Авторизация пользователя не удалась</source>
        <translation>User authentication failed</translation>
    </message>
    <message>
        <source>Сессия истекла &apos;%1&apos;</source>
        <translation>Session expired &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Попытки входа с &apos;%1&apos; временно отклоняются после %2 неудачных подряд</source>
        <translation>Login attempts from &apos;%1&apos; are held back for a while after %2 failures in a row</translation>
    </message>
    <message>
        <source>Установлены данные по наработке для устройств [%1]</source>
        <translation>Manually set device power on statistics [%1]</translation>
    </message>
    <message>
        <source>Сохранены настройки</source>
        <translation>Settings saved</translation>
    </message>
    <message>
        <source>Добавлен объект &apos;%1&apos;</source>
        <translation>Object added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменен объект &apos;%1&apos;</source>
        <translation>Object changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменен объект &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Object changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удален объект &apos;%1&apos;</source>
        <translation>Object removed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Добавлена зона &apos;%1&apos;</source>
        <translation>Zone added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменена зона &apos;%1&apos;</source>
        <translation>Zone changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменена зона &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Zone changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалена зона &apos;%1&apos;</source>
        <translation>Zone removed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Удалены зоны [%1]</source>
        <translation>Zones removed [%1]</translation>
    </message>
    <message>
        <source>Добавлено изображение для зоны &apos;%1&apos;</source>
        <translation>Zone image added for zone &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Зона %1</source>
        <translation>Zone %1</translation>
    </message>
</context>
<context>
    <name>BackendState</name>
    <message>
        <source>Не удалось сохранить изменения</source>
        <translation>Could not store the change</translation>
    </message>
    <message>
        <source>Настройки не сохранены: недопустимые значения [%1]</source>
        <translation>Settings not saved: values out of range [%1]</translation>
    </message>
</context>
</TS>
