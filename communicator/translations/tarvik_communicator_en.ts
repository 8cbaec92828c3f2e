<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>AbstractBackendCommunicator</name>
    <message>
        <source>Некорректный адрес сервера</source>
        <translation>Incorrect server address</translation>
    </message>
</context>
<context>
    <name>ConnectionsListModel</name>
    <message>
        <source>подключения нет в списке сохранённых</source>
        <translation>the connection is not among the saved ones</translation>
    </message>
    <message>
        <source>Хранилище ключей не ответило: сохранённые пароли и PIN-код в этом запуске не читаются и не сохраняются</source>
        <translation>The credential store did not answer: saved passwords and the PIN code are neither read nor stored in this run</translation>
    </message>
    <message>
        <source>%1 (временный вход) · %2</source>
        <translation>%1 (temporary login) · %2</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>адрес сервера не указан или не подходит</source>
        <translation>the server address is missing or cannot be used</translation>
    </message>
    <message>
        <source>такое подключение уже сохранено</source>
        <translation>this connection is saved already</translation>
    </message>
    <message>
        <source>пароль нельзя сохранить защищённым: хранилище ключей не ответило</source>
        <translation>the password cannot be stored protected: the credential store did not answer</translation>
    </message>
    <message>
        <source>файл подключений не записан</source>
        <translation>the connections file was not written</translation>
    </message>
    <message>
        <source>сохранённое подключение не найдено в файле подключений</source>
        <translation>the saved connection is not in the connections file</translation>
    </message>
</context>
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
        <translation>No gateway</translation>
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
    <name>JsonBackendCommunicator</name>
    <message>
        <source>Внимание! Версия клиента (%1) новее, чем версия сервера (%2). Для продолжения работы, воспользуйтесь более старой версией программы или обновите прошивку сервера.</source>
        <translation>Warning! The client version (%1) is newer than the server version (%2). To continue, please use an older program version or update the server firmware.</translation>
    </message>
    <message>
        <source>Внимание! Версия клиента (%1) новее, чем версия сервера. Для продолжения работы, воспользуйтесь более старой версией программы или обновите прошивку сервера.</source>
        <translation>Warning! The client version (%1) is newer than the server version. To continue, please use an older program version or update the server firmware.</translation>
    </message>
    <message>
        <source>Несовместимая версия сервера</source>
        <translation>Incompatible server version</translation>
    </message>
    <message>
        <source>Некорректный адрес сервера</source>
        <translation>Incorrect server address</translation>
    </message>
    <message>
        <source>Не удалось загрузить изображениe зоны</source>
        <translation>Failed to download zone image</translation>
    </message>
    <message>
        <source>Не удалось загрузить изображение</source>
        <translation>Failed to load image</translation>
    </message>
    <message>
        <source>Файл резервной копии поврежден</source>
        <translation>Backup file is corrupted</translation>
    </message>
    <message>
        <source>Не удалось загрузить 3D модель</source>
        <translation>Failed to load 3D model</translation>
    </message>
    <message>
        <source>Не удалось загрузить текстуру</source>
        <translation>Failed to load texture</translation>
    </message>
    <message>
        <source>Ответ сервера на запрос статистики не читается</source>
        <translation>The server&apos;s answer to the statistics query cannot be read</translation>
    </message>
    <message>
        <source>Сервер не ответил на запрос статистики</source>
        <translation>The server did not answer the statistics query</translation>
    </message>
    <message>
        <source>Запрос статистики прерван</source>
        <translation>The statistics query was interrupted</translation>
    </message>
    <message>
        <source>Ответ сервера на запрос истории сбоев не читается</source>
        <translation>The server&apos;s answer to the fault history query cannot be read</translation>
    </message>
    <message>
        <source>Сервер не ответил на запрос истории сбоев</source>
        <translation>The server did not answer the fault history query</translation>
    </message>
    <message>
        <source>Запрос истории сбоев прерван</source>
        <translation>The fault history query was interrupted</translation>
    </message>
    <message>
        <source>Ответ сервера на запрос журнала не читается</source>
        <translation>The server&apos;s answer to the journal query cannot be read</translation>
    </message>
    <message>
        <source>Сервер не ответил на запрос журнала</source>
        <translation>The server did not answer the journal query</translation>
    </message>
    <message>
        <source>Запрос журнала прерван</source>
        <translation>The journal query was interrupted</translation>
    </message>
    <message>
        <source>Ответ сервера на запрос сведений о статистике не читается</source>
        <translation>The server&apos;s answer to the statistics information query cannot be read</translation>
    </message>
    <message>
        <source>Сервер не ответил на запрос сведений о статистике</source>
        <translation>The server did not answer the statistics information query</translation>
    </message>
    <message>
        <source>Запрос сведений о статистике прерван</source>
        <translation>The statistics information query was interrupted</translation>
    </message>
    <message>
        <source>Сервер не назвал причину</source>
        <translation>The server gave no reason</translation>
    </message>
    <message>
        <source>Сервер не ответил</source>
        <translation>The server did not answer</translation>
    </message>
    <message>
        <source>Связь с сервером потеряна</source>
        <translation>The connection to the server was lost</translation>
    </message>
    <message>
        <source>3D модель повреждена</source>
        <translation>The 3D model is damaged</translation>
    </message>
</context>
</TS>
