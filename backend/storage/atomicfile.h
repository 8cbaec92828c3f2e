// Whole-file writes that either put the complete new content in place or leave the file as
// it was, and say why when they could not. Every file this program writes goes through
// here: Qt 6.4's buffered QSaveFile reports a commit as done when the disk refused its last
// buffer, and leaves an empty file in place. Free functions, callable from any thread.
#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace AtomicFile {

struct Options
{
    // The permissions the written file gets, exactly (the umask does not apply). Without
    // them an existing file keeps its own, and a new one gets read and write for everyone
    // less the process's umask. Until they are set the new content is readable by its
    // owner alone, so a file meant for its owner is never readable by others.
    std::optional<QFileDevice::Permissions> permissions;
    // False: a file that is already there (or a link of that name) is left as it is, and
    // the write fails with the reason that it exists.
    bool replace = true;
};

// Writes the content onto the device, opened for writing and unbuffered, so that every
// write the disk refuses fails at once; may seek. False when the content could not be
// made, with the reason in `error` (may be null; the write then gives a reason of its own).
using Writer = std::function<bool(QIODevice &device, QString *error)>;

// Writes into a new file beside `path`, flushes it to the disk, and only then puts it in
// the place of `path` (a symbolic link there is replaced, never followed); the parent folder
// must exist. False, with `path` as it was, no file left behind and the reason in `error`
// (may be null), when any write, the sync, the close or the rename failed.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr,
           const Options &options = {});
bool write(const QString &path, const Writer &writer, QString *error = nullptr,
           const Options &options = {});
// For a library that writes files only by their names: `writer` writes the content into
// the file of the given name, which exists, empty and with its permissions set, and leaves
// that file where it is (opening it truncated is fine). It is then synced and put in place
// as above.
using NameWriter = std::function<bool(const QString &fileName, QString *error)>;
bool writeByName(const QString &path, const NameWriter &writer, QString *error = nullptr,
                 const Options &options = {});
// The whole content of the file `from` written into `to` as above; false, with the reason,
// as well when `from` cannot be read to its end. The copy's permissions are those of a
// written file, not the original's.
bool copy(const QString &from, const QString &to, QString *error = nullptr,
          const Options &options = {});

} // namespace AtomicFile
