/*
 * Walks a folder tree depth first and gathers the files that match the name filters, as paths
 * relative to the starting folder.
 */
#include "filemanager.h"

namespace {

void visit(const QDir &root, const QDir &dir, const QStringList &nameFilters,
           std::vector<QString> &found)
{
    const auto sort = QDir::Name | QDir::IgnoreCase;
    const QStringList files = dir.entryList(nameFilters, QDir::Files | QDir::NoSymLinks, sort);
    for (const QString &file : files)
        found.push_back(root.relativeFilePath(dir.filePath(file)));

    // The name filters are left out here: with *.png, a sub-folder called icons must still be
    // entered.
    const QStringList subDirs
            = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, sort);
    for (const QString &sub : subDirs)
        visit(root, QDir(dir.filePath(sub)), nameFilters, found);
}

} // namespace

std::vector<QString> FileManager::findFiles(const QDir &dir, const QStringList &nameFilters)
{
    std::vector<QString> found;
    if (dir.exists())
        visit(dir, dir, nameFilters, found);
    return found;
}
