<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="ru_RU">
<context>
    <name>BackendState</name>
    <message>
        <source>Не удалось сохранить изменения</source>
        <translation>Could not store the change</translation>
    </message>
    <message>
        <source>Сохранённые записи не удалось прочитать при запуске: изменения отклонены</source>
        <translation>The stored records could not be read at start: changes are refused</translation>
    </message>
    <message>
        <source>Системный сценарий нельзя изменить или удалить, а пользовательский нельзя сделать системным</source>
        <translation>A system blueprint cannot be changed or removed, and a user blueprint cannot become one</translation>
    </message>
    <message>
        <source>Настройки не сохранены: недопустимые значения [%1]</source>
        <translation>Settings not saved: values out of range [%1]</translation>
    </message>
    <message>
        <source>Зонами [%1] управляет кнопка '%2': отожмите её, чтобы управлять ими вручную</source>
        <translation>Zones [%1] are driven by the button '%2': release it to control them by hand</translation>
    </message>
    <message>
        <source>Служба недоступна на этом сервере</source>
        <translation>The service is not available on this server</translation>
    </message>
    <message>
        <source>Не удалось установить системное время: %1</source>
        <translation>Could not set the system time: %1</translation>
    </message>
    <message>
        <source>настройки</source>
        <translation>settings</translation>
    </message>
    <message>
        <source>участки плана</source>
        <translation>plan parts</translation>
    </message>
    <message>
        <source>зоны</source>
        <translation>zones</translation>
    </message>
    <message>
        <source>кнопки</source>
        <translation>buttons</translation>
    </message>
    <message>
        <source>индикаторы</source>
        <translation>indicators</translation>
    </message>
    <message>
        <source>устройства</source>
        <translation>devices</translation>
    </message>
    <message>
        <source>схемы сценариев</source>
        <translation>action blueprints</translation>
    </message>
    <message>
        <source>расписания</source>
        <translation>schedules</translation>
    </message>
    <message>
        <source>изображения</source>
        <translation>images</translation>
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
    <name>SystemMessage</name>
    <message>
        <source>Команда зонам [%1] не выполнена: ими управляет кнопка '%2'</source>
        <translation>Command to zones [%1] not carried out: the button '%2' drives them</translation>
    </message>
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
    <message>
        <source>Сохранённые записи не удалось прочитать [%1]: изменения в них отклоняются</source>
        <translation>Stored records could not be read [%1]: changes to them are refused</translation>
    </message>
    <message>
        <source>Добавлен индикатор &apos;%1&apos;</source>
        <translation>Indicator added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменен индикатор &apos;%1&apos;</source>
        <translation>Indicator changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменен индикатор &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Indicator changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удален индикатор &apos;%1&apos;</source>
        <translation>Indicator removed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Удалены индикаторы [%1]</source>
        <translation>Indicators removed [%1]</translation>
    </message>
    <message>
        <source>Добавлена кнопка &apos;%1&apos;</source>
        <translation>Button added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменена кнопка &apos;%1&apos;</source>
        <translation>Button changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменена кнопка &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Button changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалена кнопка &apos;%1&apos;</source>
        <translation>Button removed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Удалены кнопки [%1]</source>
        <translation>Buttons removed [%1]</translation>
    </message>
    <message>
        <source>Нажата кнопка &apos;%1&apos;</source>
        <translation>Button &apos;%1&apos; pressed</translation>
    </message>
    <message>
        <source>Зажата кнопка &apos;%1&apos;</source>
        <translation>Button &apos;%1&apos; toggled on</translation>
    </message>
    <message>
        <source>Отжата кнопка &apos;%1&apos;</source>
        <translation>Button &apos;%1&apos; toggled off</translation>
    </message>
    <message>
        <source>Добавлено расписание &apos;%1&apos;</source>
        <translation>Schedule added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменено расписание &apos;%1&apos;</source>
        <translation>Schedule changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменено расписание &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Schedule changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалено расписание &apos;%1&apos;</source>
        <translation>Schedule removed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Достигнута точка расписания &apos;%1&apos;: %2</source>
        <translation>Schedule point &apos;%1&apos; reached: %2</translation>
    </message>
    <message>
        <source>Точка расписания &apos;%1&apos;: %2: схема сценария с uid %3 не найдена и не запущена</source>
        <translation>Schedule point &apos;%1&apos;: %2: the action blueprint with uid %3 was not found and did not start</translation>
    </message>
    <message>
        <source>Кнопка &apos;%1&apos;: схема сценария с uid %2 не найдена и не запущена</source>
        <translation>Button &apos;%1&apos;: the action blueprint with uid %2 was not found and did not start</translation>
    </message>
    <message>
        <source>Точка расписания &apos;%1&apos;: %2: схема сценария &apos;%3&apos; удалена и не запущена</source>
        <translation>Schedule point &apos;%1&apos;: %2: the action blueprint &apos;%3&apos; was removed and did not start</translation>
    </message>
    <message>
        <source>Кнопка &apos;%1&apos;: схема сценария &apos;%2&apos; удалена и не запущена</source>
        <translation>Button &apos;%1&apos;: the action blueprint &apos;%2&apos; was removed and did not start</translation>
    </message>
    <message>
        <source>Добавлено изображение &apos;%1&apos;</source>
        <translation>Image added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменено изображение &apos;%1&apos;</source>
        <translation>Image changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменено изображение &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>Image changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалены изображения [%1]</source>
        <translation>Images removed [%1]</translation>
    </message>
    <message>
        <source>Добавлена 3D камера &apos;%1&apos;</source>
        <translation>3D camera added &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменена 3D камера &apos;%1&apos;</source>
        <translation>3D camera changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменена 3D камера &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>3D camera changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалены 3D камеры [%1]</source>
        <translation>3D cameras removed [%1]</translation>
    </message>
    <message>
        <source>Очищены родительские камеры для камер [%1]</source>
        <translation>Parent cameras cleared for cameras [%1]</translation>
    </message>
    <message>
        <source>Очищены ссылки на удаленные зоны в 3D камерах [%1]</source>
        <translation>References to removed zones cleared in 3D cameras [%1]</translation>
    </message>
    <message>
        <source>Очищены ссылки на удаленные кнопки в 3D камерах [%1]</source>
        <translation>References to removed buttons cleared in 3D cameras [%1]</translation>
    </message>
    <message>
        <source>Очищены ссылки на удаленные индикаторы в 3D камерах [%1]</source>
        <translation>References to removed indicators cleared in 3D cameras [%1]</translation>
    </message>
    <message>
        <source>Очищены ссылки на удаленные 3D модели в 3D камерах [%1]</source>
        <translation>References to removed 3D models cleared in 3D cameras [%1]</translation>
    </message>
    <message>
        <source>Изменен 3D объект &apos;%1&apos;</source>
        <translation>3D object changed &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Изменен 3D объект &apos;%1&apos; -&gt; &apos;%2&apos;</source>
        <translation>3D object changed &apos;%1&apos; -&gt; &apos;%2&apos;</translation>
    </message>
    <message>
        <source>Удалены 3D объекты [%1]</source>
        <translation>3D objects removed [%1]</translation>
    </message>
    <message>
        <source>Добавлены 3D объекты [%1]</source>
        <translation>3D objects added [%1]</translation>
    </message>
    <message>
        <source>этот адрес не принадлежит ни одному интерфейсу компьютера</source>
        <translation>the address belongs to no interface of this computer</translation>
    </message>
    <message>
        <source>порт уже занят другой программой</source>
        <translation>another program already uses the port</translation>
    </message>
    <message>
        <source>нет прав на этот порт (порты до 1024 открывает только администратор системы)</source>
        <translation>no permission for the port (only the system administrator opens ports below 1024)</translation>
    </message>
    <message>
        <source>система не поддерживает адреса этого вида</source>
        <translation>the system does not support addresses of this kind</translation>
    </message>
    <message>
        <source>ошибка системы %1</source>
        <translation>system error %1</translation>
    </message>
</context>
<context>
    <name>View3DBundleArchive</name>
    <message>
        <source>архив не удалось распаковать</source>
        <translation>the archive could not be unpacked</translation>
    </message>
    <message>
        <source>это не архив ZIP</source>
        <translation>this is no ZIP archive</translation>
    </message>
    <message>
        <source>в архиве больше %1 файлов</source>
        <translation>the archive holds more than %1 files</translation>
    </message>
    <message>
        <source>файл архива «%1» лёг бы вне своей папки</source>
        <translation>the archive&apos;s file “%1” would land outside its folder</translation>
    </message>
    <message>
        <source>файл архива «%1» — ссылка</source>
        <translation>the archive&apos;s file “%1” is a link</translation>
    </message>
    <message>
        <source>файл архива «%1» зашифрован</source>
        <translation>the archive&apos;s file “%1” is encrypted</translation>
    </message>
    <message>
        <source>файл архива «%1» дан дважды</source>
        <translation>the archive&apos;s file “%1” is given twice</translation>
    </message>
    <message>
        <source>файл архива «%1» распаковывается больше, чем допустимо</source>
        <translation>the archive&apos;s file “%1” unpacks to more than is allowed</translation>
    </message>
    <message>
        <source>в архиве нет manifest.json</source>
        <translation>the archive has no manifest.json</translation>
    </message>
    <message>
        <source>manifest.json архива — не объект JSON</source>
        <translation>the archive&apos;s manifest.json is no JSON object</translation>
    </message>
    <message>
        <source>manifest.json архива не принят: %1</source>
        <translation>the archive&apos;s manifest.json is refused: %1</translation>
    </message>
    <message>
        <source>у 3D объекта архива непригодные числа: %1</source>
        <translation>a 3D object of the archive has unusable numbers: %1</translation>
    </message>
    <message>
        <source>в архиве нет модели %1</source>
        <translation>the archive has no model %1</translation>
    </message>
    <message>
        <source>модель %1 архива повреждена</source>
        <translation>the archive&apos;s model %1 is damaged</translation>
    </message>
    <message>
        <source>изображения текстуры «%1» нет в архиве или их несколько</source>
        <translation>the archive has no image of texture “%1”, or several</translation>
    </message>
</context>
<context>
    <name>View3DItemsController</name>
    <message>
        <source>Не удалось добавить 3D объект: %1</source>
        <translation>Could not add the 3D object: %1</translation>
    </message>
</context>
</TS>
