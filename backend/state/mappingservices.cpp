/*
 * Turns an errno value into a sentence in the reader's language, and holds the destructors of the
 * two service interfaces.
 */
#include "state/mappingservices.h"

#include <QtGlobal>

#include <cerrno>

// Defined outside the header, so including files need no copy of their own.
ModbusMappingService::~ModbusMappingService() = default;
BacnetMappingService::~BacnetMappingService() = default;

QString ModbusServerState::errorText(
        int error, const std::function<QString(const char *sourceText)> &inReadersLanguage)
{
    switch (error) {
    case EADDRNOTAVAIL:
        return inReadersLanguage(QT_TRANSLATE_NOOP("SystemMessage",
                                                   "этот адрес не принадлежит ни одному интерфейсу "
                                                   "компьютера"));
    case EADDRINUSE:
        return inReadersLanguage(
                QT_TRANSLATE_NOOP("SystemMessage", "порт уже занят другой программой"));
    // Both codes mean a lack of rights and share one text.
    case EACCES:
    case EPERM:
        return inReadersLanguage(QT_TRANSLATE_NOOP("SystemMessage",
                                                   "нет прав на этот порт (порты до 1024 открывает "
                                                   "только администратор системы)"));
    case EAFNOSUPPORT:
        return inReadersLanguage(
                QT_TRANSLATE_NOOP("SystemMessage", "система не поддерживает адреса этого вида"));
    default:
        break;
    }
    // The number is filled in after translation, so a translated text must keep its %1; error 5
    // ends the Russian source text with "5".
    return inReadersLanguage(QT_TRANSLATE_NOOP("SystemMessage", "ошибка системы %1")).arg(error);
}
