/*
 * Holds one worksheet in memory, as sparse maps of cells, column widths and row heights plus a
 * list of merges, all counted from 1, and writes it out through libxlsxwriter, which is loaded at
 * run time. The setters check positions against Excel's limits and touch no file. saveAs loads the
 * library, builds the whole workbook on a thread of the library's own C library and lets
 * AtomicFile handle the target. displayText gives a value as text under its format, and
 * fitColumnWidths measures that text.
 */
#include "xlsxdocument.h"

#include "storage/atomicfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <QDebug>

#include <xlsxwriter.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// libxlsxwriter writes its zip container through the system's minizip. QuaZip, which the
// embedded server links, exports a changed copy of minizip under the same names with other
// signatures; linked the usual way, libxlsxwriter's zip calls bind to whichever of the two
// loaded first, and with QuaZip's a save crashes. Loaded into a link-map namespace of its
// own, libxlsxwriter sees only its own minizip; QuaZip keeps its copy. That namespace has its
// own C library, which serves only the process's first thread and the threads it started
// itself: the workbook is written on such a thread (`runOnLibraryThread`).
struct XlsxWriter
{
// The list is expanded twice, once to declare a pointer per function and once to resolve it, so a
// function added here gets both. pthread_create and pthread_join are listed because they must come
// from the library's namespace, not from the program's C library.
#define TARVIK_XLSX_FUNCTIONS(X) \
    X(workbook_new_opt) \
    X(workbook_add_worksheet) \
    X(workbook_add_format) \
    X(workbook_close) \
    X(format_set_num_format) \
    X(format_set_align) \
    X(worksheet_write_number) \
    X(worksheet_write_boolean) \
    X(worksheet_write_datetime) \
    X(worksheet_write_blank) \
    X(worksheet_write_string) \
    X(worksheet_set_column) \
    X(worksheet_set_row) \
    X(worksheet_merge_range) \
    X(pthread_create) \
    X(pthread_join)
// The type comes from the included header, so calls stay type-checked although the address is
// looked up at run time.
#define TARVIK_XLSX_POINTER(name) decltype(&::name) name = nullptr;
    TARVIK_XLSX_FUNCTIONS(TARVIK_XLSX_POINTER)
#undef TARVIK_XLSX_POINTER
};

// Null, with the reason logged once, when the library cannot be loaded.
const XlsxWriter *xlsxWriter()
{
    // A failure is remembered like a success: later calls return null without trying or logging
    // again. The writer thread calls this function too, and finds the value ready because saveAs
    // has called it first.
    static const XlsxWriter *const loaded = []() -> const XlsxWriter * {
        // RTLD_NOW binds every function at load, so an unresolved one fails here and not in the
        // middle of a save.
        void *library = dlmopen(LM_ID_NEWLM, TARVIK_XLSXWRITER_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            qWarning().noquote() << "Workbooks cannot be written:" << dlerror();
            return nullptr;
        }
        auto *functions = new XlsxWriter;
        bool complete = true;
// dlsym also searches the library's dependencies, which is how the two pthread functions are found
// through this handle. A missing function does not end the pass, so each one is logged before the
// table is given up.
#define TARVIK_XLSX_RESOLVE(name) \
    functions->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (!functions->name) { \
        qWarning() << "Workbooks cannot be written: libxlsxwriter lacks" << #name; \
        complete = false; \
    }
        TARVIK_XLSX_FUNCTIONS(TARVIK_XLSX_RESOLVE)
#undef TARVIK_XLSX_RESOLVE
        if (!complete) {
            delete functions;
            return nullptr;
        }
        return functions;
    }();
    return loaded;
}

// Runs `work` on a thread started by the library's C library and waits for it; false when no
// thread could be started.
bool runOnLibraryThread(const XlsxWriter &xlsx, const std::function<bool()> &work)
{
    // A lambda without captures is needed to convert to the C function pointer, so the work and
    // its result travel through this struct instead.
    struct Call
    {
        const std::function<bool()> *work;
        bool result = false;
    } call{&work};
    pthread_t thread{};
    const int started = xlsx.pthread_create(
            &thread, nullptr,
            [](void *argument) -> void * {
                auto *call = static_cast<Call *>(argument);
                call->result = (*call->work)();
                return nullptr;
            },
            &call);
    if (started != 0) {
        qWarning() << "Workbooks cannot be written: no writer thread:" << started;
        return false;
    }
    // The join keeps `call`, which lives on this stack frame, valid for as long as the thread uses
    // it, and makes the result readable afterwards. It must come from the same C library as the
    // create, to which the thread handle belongs.
    xlsx.pthread_join(thread, nullptr);
    return call.result;
}

// Excel's sheet size.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// Positions count from 1: (1, 1) and (1048576, 16384) are inside, row 0 and column 16385 are not.
bool insideSheet(int row, int column)
{
    return row >= 1 && row <= maxRows && column >= 1 && column <= maxColumns;
}

// The stored type decides, not the content: a string "12" is written as text. Bool is left out
// because it has a cell type of its own.
bool isNumberValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isDate(const QVariant &value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QDateTime || id == QMetaType::QDate;
}

// A date cell without a number format would show Excel's day count.
QString dateNumberFormat(const QVariant &value, const XlsxDocument::Format &format)
{
    if (!format.numberFormat.isEmpty())
        return format.numberFormat;
    return value.metaType().id() == QMetaType::QDate ? QStringLiteral("YYYY-MM-DD")
                                                     : QStringLiteral("YYYY-MM-DD HH:MM:SS");
}

// Excel's date codes as Qt's: minutes are "MM" after an hour or before seconds.
QString qtDateFormat(QString excel)
{
    // The minutes must be converted first, while the hour and second codes around them are still
    // in capitals; any "MM" left over is a month, which Qt also writes in capitals. "YYYY-MM-DD
    // HH:MM:SS" becomes "yyyy-MM-dd HH:mm:ss".
    excel.replace(QLatin1String("HH:MM"), QLatin1String("HH:mm"));
    excel.replace(QLatin1String("MM:SS"), QLatin1String("mm:ss"));
    excel.replace(QLatin1String("YYYY"), QLatin1String("yyyy"));
    excel.replace(QLatin1String("YY"), QLatin1String("yy"));
    excel.replace(QLatin1String("DD"), QLatin1String("dd"));
    excel.replace(QLatin1String("SS"), QLatin1String("ss"));
    return excel;
}

// Decimals of a plain fixed-point code such as "0.000"; -1 for any other code.
int fixedDecimals(const QString &code)
{
    // "0" gives 0 and "0.000", five characters long, gives 3; "0." and "#,##0.00" give -1.
    if (code == QLatin1String("0"))
        return 0;
    if (!code.startsWith(QLatin1String("0.")) || code.size() < 3)
        return -1;
    for (qsizetype i = 2; i < code.size(); ++i) {
        if (code.at(i) != QLatin1Char('0'))
            return -1;
    }
    return int(code.size() - 2);
}

uint8_t lxwAlignment(XlsxDocument::Alignment alignment)
{
    switch (alignment) {
    case XlsxDocument::Alignment::Left:
        return LXW_ALIGN_LEFT;
    case XlsxDocument::Alignment::Center:
        return LXW_ALIGN_CENTER;
    case XlsxDocument::Alignment::Right:
        return LXW_ALIGN_RIGHT;
    case XlsxDocument::Alignment::General:
        break;
    }
    return LXW_ALIGN_NONE;
}

// One libxlsxwriter format per distinct number format and alignment; the default format
// is no format at all.
class WorkbookFormats
{
public:
    explicit WorkbookFormats(lxw_workbook *workbook)
        : m_workbook(workbook)
    { }

    lxw_format *get(const QString &numberFormat, XlsxDocument::Alignment alignment)
    {
        // libxlsxwriter takes a null format as the default one.
        if (numberFormat.isEmpty() && alignment == XlsxDocument::Alignment::General)
            return nullptr;
        // The key joins both properties, so "0.00" centred and "0.00" right-aligned get two
        // formats, while a thousand cells alike share one.
        const QString key = numberFormat + QChar(0) + QString::number(int(alignment));
        auto found = m_formats.constFind(key);
        if (found != m_formats.cend())
            return *found;
        const XlsxWriter *xlsx = xlsxWriter(); // loaded: the workbook exists
        lxw_format *format = xlsx->workbook_add_format(m_workbook);
        if (!numberFormat.isEmpty())
            xlsx->format_set_num_format(format, numberFormat.toUtf8().constData());
        if (alignment != XlsxDocument::Alignment::General)
            xlsx->format_set_align(format, lxwAlignment(alignment));
        m_formats.insert(key, format);
        return format;
    }

private:
    lxw_workbook *m_workbook;
    // The workbook owns these formats and frees them in workbook_close, so none is freed here and
    // the cache must not be used after that call.
    QHash<QString, lxw_format *> m_formats;
};

// The value's type picks the kind of cell: number, boolean, date, and text for everything else. An
// invalid value converts to an empty string and so ends as a blank cell.
lxw_error writeCell(lxw_worksheet *sheet, WorkbookFormats &formats, int row, int column,
                    const QVariant &value, const XlsxDocument::Format &format)
{
    const XlsxWriter *xlsx = xlsxWriter(); // loaded: the sheet exists
    // The library counts from 0, so (1, 1) becomes (0, 0). The range check in write() keeps the
    // subtraction from going below zero and the column within its narrower type.
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t c = lxw_col_t(column - 1);
    if (isNumberValue(value)) {
        return xlsx->worksheet_write_number(sheet, r, c, value.toDouble(),
                                            formats.get(format.numberFormat, format.alignment));
    }
    if (value.metaType().id() == QMetaType::Bool) {
        return xlsx->worksheet_write_boolean(sheet, r, c, value.toBool() ? 1 : 0,
                                             formats.get(format.numberFormat, format.alignment));
    }
    if (isDate(value)) {
        lxw_datetime at{};
        if (value.metaType().id() == QMetaType::QDate) {
            const QDate date = value.toDate();
            at = {date.year(), date.month(), date.day(), 0, 0, 0};
        } else {
            // Excel's dates carry no time zone, so the local time is written. Milliseconds go in
            // as a fraction: 7 s and 250 ms become 7.25.
            const QDateTime local = value.toDateTime().toLocalTime();
            const QTime time = local.time();
            at = {local.date().year(), local.date().month(), local.date().day(),
                  time.hour(),         time.minute(),        time.second() + time.msec() / 1000.0};
        }
        return xlsx->worksheet_write_datetime(
                sheet, r, c, &at, formats.get(dateNumberFormat(value, format), format.alignment));
    }
    const QByteArray text = value.toString().toUtf8();
    // A blank cell keeps its format but holds no value; without a format, libxlsxwriter writes
    // nothing for it.
    if (text.isEmpty()) {
        return xlsx->worksheet_write_blank(sheet, r, c,
                                           formats.get(format.numberFormat, format.alignment));
    }
    // The library refuses text longer than Excel's 32767 characters, and that error makes the
    // whole save report failure.
    return xlsx->worksheet_write_string(sheet, r, c, text.constData(),
                                        formats.get(format.numberFormat, format.alignment));
}

} // namespace

// Writing to a position again replaces value and format together; a position outside the sheet
// changes nothing.
bool XlsxDocument::write(int row, int column, const QVariant &value, const Format &format)
{
    if (!insideSheet(row, column))
        return false;
    m_cells[{row, column}] = Cell{value, format};
    return true;
}

QVariant XlsxDocument::read(int row, int column) const
{
    const auto found = m_cells.find({row, column});
    return found == m_cells.end() ? QVariant() : found->second.value;
}

XlsxDocument::Format XlsxDocument::format(int row, int column) const
{
    const auto found = m_cells.find({row, column});
    return found == m_cells.end() ? Format() : found->second.format;
}

void XlsxDocument::setColumnWidth(int column, double width)
{
    if (column >= 1 && column <= maxColumns)
        m_columnWidths[column] = std::max(0.0, width);
}

double XlsxDocument::columnWidth(int column) const
{
    const auto found = m_columnWidths.find(column);
    return found == m_columnWidths.end() ? defaultColumnWidth : found->second;
}

void XlsxDocument::setRowHeight(int row, double points)
{
    if (row >= 1 && row <= maxRows)
        m_rowHeights[row] = std::max(0.0, points);
}

// A row without a height of its own also reads as 0.0, but saveAs writes heights only for rows
// that were set.
double XlsxDocument::rowHeight(int row) const
{
    const auto found = m_rowHeights.find(row);
    return found == m_rowHeights.end() ? 0.0 : found->second;
}

// The corners must come in order and span more than one cell: (2, 2) to (2, 2) is refused, as is a
// range that runs backwards.
bool XlsxDocument::mergeCells(int firstRow, int firstColumn, int lastRow, int lastColumn,
                              const Format &format)
{
    if (!insideSheet(firstRow, firstColumn) || !insideSheet(lastRow, lastColumn)
        || lastRow < firstRow || lastColumn < firstColumn
        || (firstRow == lastRow && firstColumn == lastColumn)) {
        return false;
    }
    for (const Merge &merge : m_merges) {
        // Two ranges are apart when one ends before the other begins, in rows or in columns. In
        // the same column, rows 1 to 2 and 3 to 4 are apart, while 1 to 3 and 3 to 5 share row 3
        // and collide.
        const bool apart = lastRow < merge.firstRow || firstRow > merge.lastRow
                           || lastColumn < merge.firstColumn || firstColumn > merge.lastColumn;
        if (!apart)
            return false; // Excel refuses a workbook with overlapping merges
    }
    m_merges.push_back({firstRow, firstColumn, lastRow, lastColumn, format});
    return true;
}

QString XlsxDocument::displayText(const QVariant &value, const Format &format)
{
    if (isNumberValue(value)) {
        // With "0.00" the value 2.5 reads "2.50"; with a code that is not plain fixed-point, the
        // code is ignored and it reads "2.5".
        const int decimals = fixedDecimals(format.numberFormat);
        return decimals >= 0 ? QString::number(value.toDouble(), 'f', decimals)
                             : QString::number(value.toDouble());
    }
    // Dates use the same default codes and the same local time as writeCell, so the text agrees
    // with what the saved cell holds.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(qtDateFormat(dateNumberFormat(value, format)));
    if (value.metaType().id() == QMetaType::QDateTime) {
        return value.toDateTime().toLocalTime().toString(
                qtDateFormat(dateNumberFormat(value, format)));
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return value.toString();
}

XlsxDocument::XlsxDocument(const QString &sheetName)
{
    setSheetName(sheetName);
}

void XlsxDocument::setSheetName(const QString &name)
{
    QString cleaned = name;
    // Excel does not allow these characters in a sheet name. Each is replaced one for one, so
    // "Q1/Q2" becomes "Q1_Q2".
    for (QChar &c : cleaned) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    // Excel refuses a name that starts or ends with an apostrophe.
    while (cleaned.startsWith(QLatin1Char('\'')))
        cleaned.remove(0, 1);
    // Excel's limit is 31 characters. Trailing apostrophes are removed after the cut because the
    // cut itself can leave one at the end. The name may end up empty, which saveAs handles.
    cleaned.truncate(31);
    while (cleaned.endsWith(QLatin1Char('\'')))
        cleaned.chop(1);
    m_sheetName = cleaned;
}

void XlsxDocument::fitColumnWidths()
{
    std::map<int, qsizetype> longest;
    for (const auto &[position, cell] : m_cells) {
        // Plain copies: the lambda below captures them, which structured bindings do not allow
        // on every compiler this builds with.
        const int row = position.first;
        const int column = position.second;
        // As in Excel, a merged range's text spans its columns and sizes none of them.
        const bool merged = std::any_of(m_merges.begin(), m_merges.end(), [&](const Merge &m) {
            return row >= m.firstRow && row <= m.lastRow && column >= m.firstColumn
                   && column <= m.lastColumn;
        });
        if (merged)
            continue;
        qsizetype length = 0;
        // Only the longest line counts: "ab\ncdef" measures 4, which gives a width of 5.
        const QStringList lines = displayText(cell.value, cell.format).split(QLatin1Char('\n'));
        for (const QString &line : lines)
            length = std::max(length, line.size());
        qsizetype &columnLongest = longest[column];
        columnLongest = std::max(columnLongest, length);
    }
    // The extra character is a margin. Columns with no cell outside a merge are not in the map and
    // keep the width they had; for the others a width set earlier is overwritten.
    for (const auto &[column, length] : longest)
        m_columnWidths[column] = double(length + 1);
}

bool XlsxDocument::saveAs(const QString &path) const
{
    const QFileInfo target(path);
    const XlsxWriter *xlsx = xlsxWriter();
    // Both checks come before AtomicFile is involved, so a path without a file name, such as one
    // ending in a slash, or a missing library leaves the disk untouched.
    if (target.fileName().isEmpty() || !xlsx)
        return false;
    // The library writes by file name only: into the new file of the atomic write.
    QByteArray temporaryName;
    const QByteArray sheetName = m_sheetName.toUtf8();

    // Everything is captured by reference, temporaryName included, so this must not run before the
    // writer callback below has set that name.
    const auto writeWorkbook = [&] {
        lxw_workbook_options options{};
        lxw_workbook *workbook = xlsx->workbook_new_opt(temporaryName.constData(), &options);
        if (!workbook)
            return false;
        // Given a null name, the library picks its default sheet name.
        lxw_worksheet *sheet = xlsx->workbook_add_worksheet(
                workbook, sheetName.isEmpty() ? nullptr : sheetName.constData());
        if (!sheet) {
            // Closing is also what frees the workbook, so it is needed on this path too; its
            // result no longer matters.
            xlsx->workbook_close(workbook);
            return false;
        }
        WorkbookFormats formats(workbook);
        lxw_error error = LXW_NO_ERROR;
        // Keeps the first error and lets the writing go on, so that workbook_close is reached in
        // every case.
        auto keep = [&error](lxw_error result) {
            if (error == LXW_NO_ERROR)
                error = result;
        };

        for (const auto &[column, width] : m_columnWidths) {
            keep(xlsx->worksheet_set_column(sheet, lxw_col_t(column - 1), lxw_col_t(column - 1),
                                            width, nullptr));
        }
        for (const auto &[row, height] : m_rowHeights)
            keep(xlsx->worksheet_set_row(sheet, lxw_row_t(row - 1), height, nullptr));

        auto mergeAt = [this](int row, int column) -> const Merge * {
            for (const Merge &m : m_merges) {
                if (row >= m.firstRow && row <= m.lastRow && column >= m.firstColumn
                    && column <= m.lastColumn) {
                    return &m;
                }
            }
            return nullptr;
        };
        // Merges go before the cells: worksheet_merge_range fills the range itself, with an empty
        // text here and blanks. Done afterwards, it would wipe the value already written to the
        // top left cell.
        for (const Merge &m : m_merges) {
            lxw_format *format = formats.get(m.format.numberFormat, m.format.alignment);
            keep(xlsx->worksheet_merge_range(sheet, lxw_row_t(m.firstRow - 1),
                                             lxw_col_t(m.firstColumn - 1), lxw_row_t(m.lastRow - 1),
                                             lxw_col_t(m.lastColumn - 1), "", format));
        }
        for (const auto &[position, cell] : m_cells) {
            const auto [row, column] = position;
            const Merge *merge = mergeAt(row, column);
            // Of a merged range only the top left cell is written, since any other would overwrite
            // the blanks that carry the merge. With columns 1 to 3 of row 1 merged, a value at (1,
            // 2) stays in m_cells but does not reach the file.
            if (merge && (row != merge->firstRow || column != merge->firstColumn))
                continue;
            // The merge format carries over to the range's value unless the cell has its own.
            const Format &format = merge && cell.format == Format() ? merge->format : cell.format;
            keep(writeCell(sheet, formats, row, column, cell.value, format));
        }

        // The file is assembled and written here, so a full disk may show up only in this result.
        // The sheet and its formats are gone after the call.
        const lxw_error closed = xlsx->workbook_close(workbook);
        return error == LXW_NO_ERROR && closed == LXW_NO_ERROR;
    };
    AtomicFile::Options options;
    options.permissions
            = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    QString reason;
    const bool written = AtomicFile::writeByName(
            target.absoluteFilePath(),
            [&](const QString &name, QString *why) {
                // The name must be set before the thread starts. encodeName gives the bytes the
                // file system expects, as the library opens the file by a plain C string.
                temporaryName = QFile::encodeName(name);
                if (runOnLibraryThread(*xlsx, writeWorkbook))
                    return true;
                *why = QStringLiteral("the workbook could not be written");
                return false;
            },
            &reason, options);
    if (!written) {
        qWarning().noquote() << "The workbook" << target.absoluteFilePath()
                             << "could not be written:" << reason;
    }
    return written;
}

// Gives callers the same test that writeCell and displayText apply, so they can tell beforehand
// which values become number cells.
bool XlsxDocument::isNumber(const QVariant &value)
{
    return isNumberValue(value);
}
