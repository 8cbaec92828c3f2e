// Where the resident memory of the process goes: its mappings by kind (the allocator's main
// heap, anonymous mappings — the other threads' allocator arenas, large allocations, the
// software rasteriser's textures, stacks — and the shared libraries and other files by name),
// what the allocator holds (in use, free but kept, in how many arenas), the QML engine's
// JavaScript heap and the threads by name. For the plan view benchmark: printed beside its
// figures, never part of them.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>
#include <QtQml/private/qv4engine_p.h>
#include <QtQml/private/qv4mm_p.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace MemoryBreakdown {

struct Mapping
{
    QString name;
    double sizeKiB = 0;
    double rssKiB = 0;
    double anonKiB = 0;
};

inline std::vector<Mapping> mappings()
{
    std::vector<Mapping> result;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return result;
    const auto kiB = [](const QByteArray &line) {
        return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    };
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's header: "start-end perms offset dev inode [name]".
        const char first = line.at(0);
        const bool header = (first >= '0' && first <= '9') || (first >= 'a' && first <= 'f');
        if (header && line.indexOf('-') > 0 && line.indexOf('-') < line.indexOf(' ')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            Mapping mapping;
            mapping.name = fields.size() > 5 ? QString::fromLocal8Bit(fields.mid(5).join(' '))
                                             : QString();
            const QList<QByteArray> range = fields.value(0).split('-');
            mapping.sizeKiB = double(range.value(1).toULongLong(nullptr, 16)
                                     - range.value(0).toULongLong(nullptr, 16))
                    / 1024;
            result.push_back(mapping);
        } else if (!result.empty() && line.startsWith("Rss:")) {
            result.back().rssKiB = kiB(line);
        } else if (!result.empty() && line.startsWith("Anonymous:")) {
            result.back().anonKiB = kiB(line);
        }
    }
    return result;
}

// A shared library by its file name less the version, other files by their folder.
inline QString kindOf(const Mapping &mapping)
{
    if (mapping.name.isEmpty())
        return QStringLiteral("(anonymous)");
    if (mapping.name.startsWith(u'['))
        return mapping.name;
    const QFileInfo file(mapping.name);
    const QString base = file.fileName();
    const qsizetype so = base.indexOf(QStringLiteral(".so"));
    if (so > 0)
        return base.left(so);
    if (mapping.name.startsWith(QStringLiteral("/SYSV")))
        return QStringLiteral("SysV shared memory");
    if (mapping.name.startsWith(QStringLiteral("/memfd:")))
        return QStringLiteral("memfd");
    return file.path() + QStringLiteral("/*");
}

inline void printAllocator()
{
    const struct mallinfo2 info = mallinfo2();
    char *text = nullptr;
    size_t length = 0;
    FILE *stream = open_memstream(&text, &length);
    if (stream) {
        malloc_info(0, stream);
        std::fclose(stream);
    }
    const QString xml = QString::fromLocal8Bit(text, qsizetype(length));
    std::free(text);
    // Each arena: <heap nr="N"> ... <total type="rest" count=".." size="FREE"/> ...
    // <system type="current" size="SIZE"/> ... </heap>.
    std::vector<std::pair<double, double>> arenas;
    static const QRegularExpression heap(
            QStringLiteral("<heap nr=\"\\d+\">(.*?)</heap>"),
            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression freeBytes(
            QStringLiteral("<total type=\"(?:fast|rest)\" count=\"\\d+\" size=\"(\\d+)\"/>"));
    static const QRegularExpression current(
            QStringLiteral("<system type=\"current\" size=\"(\\d+)\"/>"));
    for (auto match = heap.globalMatch(xml); match.hasNext();) {
        const QString body = match.next().captured(1);
        double freeMiB = 0;
        for (auto free = freeBytes.globalMatch(body); free.hasNext();)
            freeMiB += free.next().captured(1).toDouble() / (1024.0 * 1024.0);
        const double size = current.match(body).captured(1).toDouble() / (1024.0 * 1024.0);
        arenas.emplace_back(size, freeMiB);
    }
    std::sort(arenas.begin(), arenas.end(), std::greater<>());
    const double mib = 1024.0 * 1024.0;
    std::printf("    allocator: %zu arenas %.1f MiB (in use %.1f, free but kept %.1f, of it at "
                "the top %.1f), large blocks mapped apart %zu %.1f MiB\n",
                arenas.size(), double(info.arena) / mib, double(info.uordblks) / mib,
                double(info.fordblks) / mib, double(info.keepcost) / mib, info.hblks,
                double(info.hblkhd) / mib);
    std::printf("    arenas (from the system / free):");
    for (std::size_t i = 0; i < arenas.size() && i < 12; ++i)
        std::printf(" %.1f/%.1f", arenas[i].first, arenas[i].second);
    std::printf("%s MiB\n", arenas.size() > 12 ? " ..." : "");
}

inline void printThreads()
{
    std::map<QString, int> names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        QString name = QString::fromLocal8Bit(comm.readAll().trimmed());
        static const QRegularExpression digits(QStringLiteral("[0-9]+$"));
        name.remove(digits);
        ++names[name];
    }
    int total = 0;
    for (const auto &entry : names)
        total += entry.second;
    std::printf("    threads %d:", total);
    for (const auto &[name, count] : names)
        std::printf(" %s×%d", qPrintable(name), count);
    std::printf("\n");
}

inline void printJsHeap(QJSEngine *engine)
{
    if (!engine || !engine->handle())
        return;
    const QV4::MemoryManager *manager = engine->handle()->memoryManager;
    const double mib = 1024.0 * 1024.0;
    std::printf("    JavaScript heap: %.1f MiB allocated, %.1f MiB used, %.1f MiB large items\n",
                double(manager->getAllocatedMem()) / mib, double(manager->getUsedMem()) / mib,
                double(manager->getLargeItemsMem()) / mib);
}

// The resident memory by kind of mapping, the largest first; the anonymous mappings also by
// their size, as the allocator's arenas are 64 MiB reservations and stacks 8 MiB ones.
inline void print(const char *when, QJSEngine *engine)
{
    const std::vector<Mapping> all = mappings();
    std::map<QString, std::pair<double, int>> kinds;
    double total = 0;
    double anonymousTotal = 0;
    std::vector<Mapping> anonymous;
    for (const Mapping &mapping : all) {
        auto &kind = kinds[kindOf(mapping)];
        kind.first += mapping.rssKiB;
        ++kind.second;
        total += mapping.rssKiB;
        anonymousTotal += mapping.anonKiB;
        if (mapping.name.isEmpty())
            anonymous.push_back(mapping);
    }
    std::vector<std::pair<double, QString>> sorted;
    for (const auto &[name, kind] : kinds)
        sorted.emplace_back(kind.first, name);
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // The pages of files (libraries, the program) count only while the kernel keeps them: on a
    // machine short of memory they leave and come back, the anonymous ones stay.
    std::printf("  memory %s: resident %.1f MiB, of it anonymous %.1f MiB\n    by mapping (MiB):",
                when, total / 1024, anonymousTotal / 1024);
    double rest = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i < 16 && sorted[i].first >= 512)
            std::printf(" %s %.1f;", qPrintable(sorted[i].second), sorted[i].first / 1024);
        else
            rest += sorted[i].first;
    }
    std::printf(" the rest %.1f\n", rest / 1024);
    std::sort(anonymous.begin(), anonymous.end(),
              [](const Mapping &a, const Mapping &b) { return a.rssKiB > b.rssKiB; });
    std::printf("    largest anonymous mappings (resident/size MiB):");
    for (std::size_t i = 0; i < anonymous.size() && i < 14; ++i)
        std::printf(" %.1f/%.1f", anonymous[i].rssKiB / 1024, anonymous[i].sizeKiB / 1024);
    std::printf("\n");
    printAllocator();
    printJsHeap(engine);
    printThreads();
    std::fflush(stdout);
}

} // namespace MemoryBreakdown
