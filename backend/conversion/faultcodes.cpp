// Texts of the general fault codes. They stay in Russian here; whoever shows them
// translates each one in the context "Faults" for the locale it serves.
#include "model/fault.h"

#include <QCoreApplication>
#include <QMetaEnum>

namespace Model {

namespace {

// Indexed by code; the enumeration's values run from 0 without gaps.
const char *const faultTexts[] = {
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

} // namespace

QString Fault::codeToString(int code)
{
    if (code < 0 || code >= int(std::size(faultTexts)))
        return {};
    return QString::fromUtf8(faultTexts[code]);
}

QHash<int, QString> Fault::faultCodeTexts()
{
    const QMetaEnum codes = QMetaEnum::fromType<GeneralFault>();
    QHash<int, QString> texts;
    for (int i = 0; i < codes.keyCount(); ++i)
        texts.insert(i, codeToString(i));
    return texts;
}

} // namespace Model
