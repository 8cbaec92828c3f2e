/*
 * Builds the table from fault code to Russian source text, where a text's position in the list is
 * its code: 0 is normal operation, 1 a communication error, up to 10.
 */
#include "devices/faultcodes.h"

#include <QCoreApplication>

QHash<int, QString> faultCodeSourceTexts()
{
    // A text inserted or moved here renumbers those after it. The macro only marks a literal for
    // translation.
    static const char *const texts[] = {
            QT_TRANSLATE_NOOP("Faults", "Нормальная работа"),
            QT_TRANSLATE_NOOP("Faults", "Ошибка связи"),
            QT_TRANSLATE_NOOP("Faults", "Потеря питания"),
            QT_TRANSLATE_NOOP("Faults", "Неисправность устройства"),
            QT_TRANSLATE_NOOP("Faults", "Ненормированное потребление"),
            QT_TRANSLATE_NOOP("Faults", "Некорректная конфигурация"),
            QT_TRANSLATE_NOOP("Faults", "Повторный адрес"),
            QT_TRANSLATE_NOOP("Faults", "Не выбран шлюз"),
            QT_TRANSLATE_NOOP("Faults", "Поврежденный ответ"),
            QT_TRANSLATE_NOOP("Faults", "Шлюз отключен"),
            QT_TRANSLATE_NOOP("Faults", "Ошибка авторизации"),
    };
    QHash<int, QString> table;
    for (int code = 0; code < int(std::size(texts)); ++code)
        table.insert(code, QString::fromUtf8(texts[code]));
    return table;
}
