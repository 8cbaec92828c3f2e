// Recursive file search below a folder. Free functions, callable from any thread.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <vector>

namespace FileManager {

// Paths relative to dir, written with "/", of every file at any depth whose name matches
// one of the filters: a folder's own files first, then its sub-folders, each by name
// ignoring case. Symbolic links (to files or folders) are skipped, so the search never
// leaves dir and cannot loop.
std::vector<QString> findFiles(const QDir &dir, const QStringList &nameFilters);

} // namespace FileManager
