// Reads a workbook back with an independent reader, Debian's python3-openpyxl, so tests check
// the file that spreadsheet programs see rather than our own idea of it. Also reads CSV text
// with python3's csv module.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace XlsxReadBack {

// The interpreter that Debian's python3-openpyxl belongs to (not one of a user's own).
inline QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

inline QJsonValue runPython(const QString &script, const QString &path)
{
    QProcess process;
    process.start(python(), {QStringLiteral("-c"), script, path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning().noquote() << "python3 failed:" << process.readAllStandardError();
        return QJsonValue();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue();
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// {"sheets": [names], "cells": {"A1": {"value", "type", "kind", "format", "align"}},
//  "merged": ["A1:J1"],
//  "widths": {"A": 20.0}, "heights": {"1": 28.0}}, widths in characters as Excel shows them;
// an empty object when the file cannot be read. Dates come as ISO text ("2024-05-01T00:00:00").
// "kind" is the cell's stored data type: "s" text, "n" number, "b" boolean, "f" formula.
inline QJsonObject read(const QString &path)
{
    static const QString script = QStringLiteral(R"(
import json, sys, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
cells = {}
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        value = cell.value
        kind = type(value).__name__
        if isinstance(value, (datetime.datetime, datetime.date)):
            value = value.isoformat()
        cells[cell.coordinate] = {"value": value, "type": kind, "kind": cell.data_type,
                                  "format": cell.number_format,
                                  "align": cell.alignment.horizontal or ""}
# The file holds Excel's stored width (characters of 7 pixels plus 5 pixels of padding, in
# 1/256ths); give back the width in characters that Excel shows.
widths = {k: round((d.width * 7 - 5) / 7, 1) for k, d in sheet.column_dimensions.items()
          if d.customWidth}
heights = {str(k): d.height for k, d in sheet.row_dimensions.items() if d.height is not None}
print(json.dumps({"sheets": book.sheetnames, "cells": cells,
                  "merged": [str(r) for r in sheet.merged_cells.ranges],
                  "widths": widths, "heights": heights}))
)");
    return runPython(script, path).toObject();
}

// The rows of a CSV file as python3's csv reader splits them.
inline QJsonArray readCsv(const QString &path)
{
    static const QString script = QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    print(json.dumps(list(csv.reader(f))))
)");
    return runPython(script, path).toArray();
}

} // namespace XlsxReadBack
