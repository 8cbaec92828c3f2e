// The source-language (Russian) text of every fault code, translated by callers
// in the context "Faults". Usable from any thread.
#pragma once

#include <QHash>
#include <QString>

QHash<int, QString> faultCodeSourceTexts();
