<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>SystemMessage</name>
    <message>
        <source>Пользователь не авторизован</source>
        <translation>User not authenticated</translation>
    </message>
    <message>
        <source>Неизвестная команда</source>
        <translation>Unknown command</translation>
    </message>
    <message>
        <source>Сервер не поддерживает команду &apos;%1&apos;, возможно ваш клиент новее сервера</source>
        <translation>The server does not support the command &apos;%1&apos;, your client is probably newer than the server</translation>
    </message>
    <message>
        <source>Ресурс не поддерживает данный метод доступа</source>
        <translation>Resource does not support this method of access</translation>
    </message>
    <message>
        <source>Невозможно выполнить действие &apos;%3&apos;, клиентская программа слишком старая. Версия клиента &apos;%1&apos;, необходима минимум &apos;%2&apos;</source>
        <translation>Can not execute action &apos;%3&apos;, the client program is too old. The client version is &apos;%1&apos;, at least &apos;%2&apos; is needed</translation>
    </message>
    <message>
        <source>Неверный логин/пароль</source>
        <translation>Incorrect login/password</translation>
    </message>
    <message>
        <source>Старая версия программы</source>
        <translation>Obsolete program version</translation>
    </message>
    <message>
        <source>Внимание! Версия клиента (%1) старше, чем версия сервера (%2). Часть функционала может работать некорректно. Для полноценной работы обновите программу</source>
        <translation>Warning! The client version (%1) is older than the server&apos;s (%2). To continue, please update the program</translation>
    </message>
</context>
</TS>
