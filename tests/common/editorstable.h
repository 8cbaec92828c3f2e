// The client's editors as its QML declares them, read from the QML files of the client's modules
// (qml/ of the source tree): every editor names itself where it is made, by the attached
// `EditorRegistry.editor: "<name>"` on one of its objects or by the `editor` of its FieldMerge
// (qml/controls/editorregistry.h), and the tests of the editors take their rows from these
// registrations, so that an editor added later gets a row. Beside them, every object that holds
// edits or sends a change as the editors' contracts say (a `hasUnsavedEdits` of its own, or what a
// dialog does on its positive button: its form's `accept`, its `acceptCallback`), with whether a
// registration covers it; a test fails for one that none does. Read once per process; any thread after the first call.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace EditorsTable {

struct Registration
{
    // The editor's name; a line that names one of two editors by a condition names both.
    QString name;
    // The file, relative to the client's qml/ folder, and its line.
    QString file;
    int line = 0;
    // Named by a FieldMerge's `editor` rather than by the attached registration.
    bool merge = false;
    // The file imports the module of both (controls), without which it does not load.
    bool imported = false;
};

struct Marker
{
    // "hasUnsavedEdits", or "accept" (a form's `accept`, a dialog's `acceptCallback`).
    QString kind;
    QString file;
    int line = 0;
    // The type of the object that holds it ("Controls.Dialog", "Item", ...).
    QString object;
    // The registration that covers it (on the object itself, on an object that holds it in
    // its file, or on one that it holds); none is empty.
    QString editor;
};

// The folder read: the client's qml/ in the source tree.
QString sourceFolder();
// Every registration, by file and line.
const std::vector<Registration> &registrations();
// The names of `registrations`, sorted, each once; those a FieldMerge names (the editors that
// take in other stations' saves field by field).
QStringList names();
QStringList mergeNames();
// Every object that holds edits or sends a change, by file and line.
const std::vector<Marker> &markers();

// A floating button (an ExtendedFAB) of the client's QML: a save or add button at the bottom of
// its screen, where the window's messages stand unless the screen names it among its
// `messagesKeepClear`.
struct BottomButton
{
    QString file;
    int line = 0;
    // Its id and its object name, empty where it has none.
    QString id;
    QString objectName;
    // The file's `messagesKeepClear` names it (by its id, or by an alias of that name).
    bool keptClear = false;
};
// Every such button, by file and line.
const std::vector<BottomButton> &bottomButtons();
// The editors a run made (EditorRegistry::made(): each name with the files that made it) that
// the table does not hold so: a name on no row, or made from a file that no row of the name is
// in. Each as a line for a failure; none, an empty list.
QStringList offTheTable(const QMap<QString, QStringList> &made);
// What reading the files found wrong (a file that could not be read, a brace left open); an
// empty list when nothing.
const QStringList &readFailures();

} // namespace EditorsTable
