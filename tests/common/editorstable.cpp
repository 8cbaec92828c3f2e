/*
 * Scans the QML files below the source folder with regular expressions and a brace count, and
 * turns what they declare into rows that tests compare with a run. Each file is masked first, then
 * searched for buttons, then for registrations and markers, which are tied to the objects that
 * hold them by walking the braces. The masked copy keeps the length of the text, so an offset
 * found in one is valid in the other: structure is read from the copy, names from the text. The
 * accessors share one table, filled on the first call to whichever comes first and unchanged
 * afterwards.
 */
#include "editorstable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace EditorsTable {

namespace {

// One QML file: its text with comments blanked and the insides of string literals made
// neutral, so that braces and names in them count for nothing; line breaks stay where they were.
QString masked(const QString &text)
{
    // Characters are replaced one for one, never removed or inserted; the callers rely on this
    // when they use offsets of the masked copy in the original text.
    QString out = text;
    enum { Code, LineComment, BlockComment, Literal } state = Code;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/') {
                state = LineComment;
                out[i] = u' ';
            } else if (c == u'/' && next == u'*') {
                state = BlockComment;
                out[i] = u' ';
            } else if (c == u'"' || c == u'\'' || c == u'`') {
                state = Literal;
                quote = c;
            }
            break;
        case LineComment:
            if (c == u'\n')
                state = Code;
            else
                out[i] = u' ';
            break;
        case BlockComment:
            // Both characters are consumed here, so the closing slash is not looked at again as
            // code, where it could start another comment with a slash after it.
            if (c == u'*' && next == u'/') {
                out[i] = u' ';
                out[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case Literal:
            // An escape is taken as a pair, so an escaped quote does not end the literal: "a\"b"
            // becomes "____" between its two quotes. An escaped line break stays a line break.
            if (c == u'\\' && i + 1 < text.size()) {
                out[i] = u'_';
                if (next != u'\n')
                    out[i + 1] = u'_';
                ++i;
            } else if (c == quote) {
                state = Code;
            } else if (c != u'\n') {
                out[i] = u'_';
            }
            break;
        }
    }
    return out;
}

// The string literals of `text` from `from` to the end of its line, in order.
QStringList literalsOnLine(const QString &text, qsizetype from)
{
    // Callers pass the original text here, since the masked copy has only underscores between its
    // quotes. Without a further line break the length is -1, which takes everything up to the end.
    const qsizetype end = text.indexOf(u'\n', from);
    static const QRegularExpression literal(uR"re("([^"\\]*)"|'([^'\\]*)')re"_s);
    QStringList found;
    auto it = literal.globalMatch(text.mid(from, end < 0 ? -1 : end - from));
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Group 2 starts at -1 when the double-quoted alternative matched, so an empty "" still
        // gives its own empty string. A line with ? "x" : 'y' gives x, then y.
        found << (match.capturedLength(1) > 0 || match.capturedStart(2) < 0 ? match.captured(1)
                                                                              : match.captured(2));
    }
    return found;
}

// An object of one file. `parent` is an index into that file's list of objects, -1 for the
// outermost; a parent is listed before its children, so a walk up the parents ends.
struct Object
{
    QString type;
    int parent = -1;
    // The registration on it, or on a FieldMerge it holds: its names.
    QStringList names;
    // Set on the holders of an object that has names, not on that object for its own names.
    bool holdsRegistered = false;
};

// One match of a pattern: `at` is where it starts, `valueFrom` the offset just past it, where the
// value of a property begins.
struct Found
{
    enum Kind { Attached, MergeEditor, Accept, EditsFlag } kind;
    qsizetype at = 0;
    qsizetype valueFrom = 0;
};

struct Table
{
    std::vector<Registration> registrations;
    std::vector<Marker> markers;
    std::vector<BottomButton> buttons;
    QStringList failures;
};

// Counts from 1: the number of line breaks before the offset, plus one.
int lineAt(const QString &text, qsizetype at)
{
    return int(text.left(at).count(u'\n')) + 1;
}

// The binding of a property whose value begins at `from`: the rest of its line and the lines
// that go on with it (an operator first, or brackets still open).
QString bindingAt(const QString &code, qsizetype from)
{
    // `open` may fall below zero when the brace of the surrounding object closes on the same line,
    // as in Item { a: x }; the binding then still ends at the line break.
    qsizetype end = from;
    int open = 0;
    while (end < code.size()) {
        const QChar c = code.at(end);
        if (c == u'(' || c == u'{' || c == u'[')
            ++open;
        else if (c == u')' || c == u'}' || c == u']')
            --open;
        else if (c == u'\n' && open <= 0) {
            // The white space skipped may include blank lines, and comments are blanks by now, so
            // an operator after a comment line still continues the binding: x, a comment, then ||
            // y is one binding.
            static const QRegularExpression goesOn(uR"(\A\s*(\|\||&&|\?|:|\+|-|\.))"_s);
            if (!goesOn.match(code.mid(end + 1, 200)).hasMatch())
                break;
        }
        ++end;
    }
    return code.mid(from, end - from);
}

// The floating buttons of one file (masked as `code`, `text` as it stands), with whether the
// file's `messagesKeepClear` names each.
void readBottomButtons(const QString &text, const QString &code, const QString &relative, Table &table)
{
    static const QRegularExpression keepClear(uR"((?<![\w.])messagesKeepClear\s*:)"_s);
    QStringList bindings;
    auto kept = keepClear.globalMatch(code);
    while (kept.hasNext())
        bindings << bindingAt(code, kept.next().capturedEnd());
    static const QRegularExpression fab(uR"((?<![\w])(?:[A-Za-z_]\w*\.)?ExtendedFAB\s*\{)"_s);
    static const QRegularExpression id(uR"(\A\s*id\s*:\s*(\w+))"_s);
    static const QRegularExpression objectName(uR"(\A\s*objectName\s*:)"_s);
    auto found = fab.globalMatch(code);
    while (found.hasNext()) {
        const QRegularExpressionMatch match = found.next();
        BottomButton button;
        button.file = relative;
        button.line = lineAt(text, match.capturedStart());
        // The button's own lines: those at the depth of its braces, not of an object it holds.
        int depth = 1;
        // The only offsets at which a property name is looked for: just after the opening brace, a
        // line break or a semicolon. So { id: save; objectName: "x" } on one line gives both
        // values.
        qsizetype lineStart = match.capturedEnd();
        for (qsizetype i = match.capturedEnd(); i < code.size() && depth > 0; ++i) {
            const QChar c = code.at(i);
            if (c == u'{' || c == u'[' || c == u'(') {
                ++depth;
            } else if (c == u'}' || c == u']' || c == u')') {
                --depth;
            } else if (c == u'\n' || c == u';') {
                lineStart = i + 1;
                continue;
            }
            if (depth != 1 || i != lineStart)
                continue;
            const QString rest = code.mid(i, 200);
            if (const QRegularExpressionMatch named = id.match(rest); named.hasMatch())
                button.id = named.captured(1);
            else if (const QRegularExpressionMatch object = objectName.match(rest); object.hasMatch())
                button.objectName = literalsOnLine(text, i + object.capturedEnd()).value(0);
        }
        // Whole words only: the id save is found in page.save but not in saveAll.
        const QRegularExpression word(u"(?<![\\w])%1(?![\\w])"_s.arg(QRegularExpression::escape(button.id)));
        // The test for an empty id has to come first: with nothing between its two lookarounds the
        // pattern could match at a mere space or bracket, and a button without an id would count
        // as named.
        button.keptClear = !button.id.isEmpty()
                && std::any_of(bindings.cbegin(), bindings.cend(),
                               [&word](const QString &binding) { return word.match(binding).hasMatch(); });
        table.buttons.push_back(button);
    }
}

// Adds the rows of one file to `table`. Buttons are read before the braces are checked, so a file
// with unbalanced braces still gives its buttons, but no registrations or markers, and a failure
// line.
void readFile(const QString &path, const QString &relative, Table &table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        table.failures << relative + u": not read: "_s + file.errorString();
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    const QString code = masked(text);
    readBottomButtons(text, code, relative, table);

    // What the file declares, by where it stands.
    std::vector<Found> found;
    static const QRegularExpression attached(uR"(\bEditorRegistry\s*\.\s*editor\s*:)"_s);
    // The lookbehind refuses a dot before the name, so EditorRegistry.editor: is not found a
    // second time here. Any other object's `editor` property does match, and is dropped later
    // unless its object is a FieldMerge.
    static const QRegularExpression mergeEditor(uR"((?<![\w.])editor\s*:)"_s);
    // Matches a function accept( or a value given to acceptCallback; the second lookbehind leaves
    // out its declaration as a property of type var.
    static const QRegularExpression accept(uR"(\bfunction\s+accept\s*\(|(?<![\w.])(?<!var )acceptCallback\s*:)"_s);
    static const QRegularExpression editsFlag(
            uR"(\bproperty\s+[\w.<>]+\s+hasUnsavedEdits\s*:)"_s);
    for (const auto &[expression, kind] :
         {std::pair{&attached, Found::Attached}, std::pair{&mergeEditor, Found::MergeEditor},
          std::pair{&accept, Found::Accept}, std::pair{&editsFlag, Found::EditsFlag}}) {
        auto it = expression->globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            found.push_back({kind, match.capturedStart(), match.capturedEnd()});
        }
    }
    // The walk over the braces below goes through the matches with a single index, so they must be
    // in order of offset, whichever pattern found them.
    std::sort(found.begin(), found.end(),
              [](const Found &a, const Found &b) { return a.at < b.at; });

    // The objects, by the braces: a brace after a type name (its last part capitalised) opens
    // an object, any other one a block of script.
    std::vector<Object> objects;
    std::vector<int> stack; // object index, or -1 for a block of script
    // Blocks of script are passed over, so a match inside a function's body belongs to the object
    // around the function; -1 means outside every object.
    const auto innermost = [&stack]() {
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
            if (*it >= 0)
                return *it;
        }
        return -1;
    };
    struct Held
    {
        Found what;
        int object;
    };
    std::vector<Held> held;
    static const QRegularExpression typeBefore(uR"(([A-Za-z_][\w.]*)\s*\z)"_s);
    size_t next = 0;
    for (qsizetype i = 0; i <= code.size(); ++i) {
        while (next < found.size() && found[next].at == i) {
            held.push_back({found[next], innermost()});
            ++next;
        }
        if (i == code.size())
            break;
        const QChar c = code.at(i);
        if (c == u'{') {
            // Looks at no more than 120 characters before the brace: at offset 50 it takes the
            // first 50, at offset 500 those from 380 on. Controls.Dialog { gives an object, else {
            // and ) { give script.
            const QRegularExpressionMatch type = typeBefore.match(code.mid(std::max<qsizetype>(0, i - 120),
                                                                          std::min<qsizetype>(i, 120)));
            const QString name = type.hasMatch() ? type.captured(1) : QString();
            const QString last = name.section(u'.', -1);
            if (!last.isEmpty() && last.at(0).isUpper()) {
                // The parent is taken before the new index goes on the stack; the other way round
                // the object would be its own parent and the walks up would not end.
                objects.push_back({name, innermost(), {}, false});
                stack.push_back(int(objects.size()) - 1);
            } else {
                stack.push_back(-1);
            }
        } else if (c == u'}') {
            if (stack.empty()) {
                table.failures << u"%1:%2: a brace closes nothing"_s.arg(relative).arg(lineAt(text, i));
                return;
            }
            stack.pop_back();
        }
    }
    if (!stack.empty()) {
        table.failures << relative + u": a brace is left open"_s;
        return;
    }

    // The registrations first: a marker is covered by one wherever it stands in the file.
    for (const Held &entry : held) {
        if (entry.what.kind != Found::Attached && entry.what.kind != Found::MergeEditor)
            continue;
        const int line = lineAt(text, entry.what.at);
        int owner = entry.object;
        const bool merge = entry.what.kind == Found::MergeEditor;
        // A FieldMerge's `editor` names the object that holds the merge.
        if (merge && (owner < 0 || objects[size_t(owner)].type.section(u'.', -1) != u"FieldMerge"_s))
            continue;
        if (merge)
            owner = objects[size_t(owner)].parent;
        // A condition that chooses between two literals on the line gives two names, and so two
        // registrations with the same file and line.
        const QStringList names = literalsOnLine(text, entry.what.valueFrom);
        if (names.isEmpty()) {
            table.failures << u"%1:%2: an editor named by no text"_s.arg(relative).arg(line);
            continue;
        }
        static const QRegularExpression importsControls(uR"(^\s*import\s+controls(\s+[\d.]+)?\s*$)"_s,
                                                        QRegularExpression::MultilineOption);
        const bool imported = importsControls.match(code).hasMatch();
        for (const QString &name : names)
            table.registrations.push_back({name, relative, line, merge, imported});
        // A registration outside every object, or by a merge that is itself the outermost object,
        // keeps its row but covers no marker.
        if (owner < 0)
            continue;
        objects[size_t(owner)].names << names;
        for (int up = objects[size_t(owner)].parent; up >= 0; up = objects[size_t(up)].parent)
            objects[size_t(up)].holdsRegistered = true;
    }
    // An object is within another when the other is among its holders.
    const auto within = [&objects](int object, int holder) {
        // Starts at the object itself, so an object counts as within itself; the search below
        // excludes that case on its own.
        for (int up = object; up >= 0; up = objects[size_t(up)].parent) {
            if (up == holder)
                return true;
        }
        return false;
    };
    for (const Held &entry : held) {
        if (entry.what.kind != Found::Accept && entry.what.kind != Found::EditsFlag)
            continue;
        // A flag that only reads another editor's (a view's of its shown editor) is that
        // editor's, not one of its own.
        if (entry.what.kind == Found::EditsFlag
            && bindingAt(code, entry.what.valueFrom).contains(u".hasUnsavedEdits"_s))
            continue;
        Marker marker;
        marker.kind = entry.what.kind == Found::Accept ? u"accept"_s : u"hasUnsavedEdits"_s;
        marker.file = relative;
        marker.line = lineAt(text, entry.what.at);
        marker.object = entry.object >= 0 ? objects[size_t(entry.object)].type : u"(none)"_s;
        // Covered by a registration of its object or of one that holds it, else of one it
        // holds.
        for (int up = entry.object; up >= 0 && marker.editor.isEmpty(); up = objects[size_t(up)].parent)
            marker.editor = objects[size_t(up)].names.join(u" / "_s);
        // Reached only when neither the object nor a holder has names. The first named object
        // inside it, in the order of the opening braces, then gives the names, joined as in "a /
        // b".
        if (marker.editor.isEmpty() && entry.object >= 0 && objects[size_t(entry.object)].holdsRegistered) {
            for (size_t other = 0; other < objects.size() && marker.editor.isEmpty(); ++other) {
                if (int(other) != entry.object && within(int(other), entry.object))
                    marker.editor = objects[other].names.join(u" / "_s);
            }
        }
        // A marker that nothing covers is added too, with an empty `editor`, which is how a caller
        // can tell it.
        table.markers.push_back(marker);
    }
}

// The first caller reads all files while other threads wait in call_once; the references handed
// out stay valid for the rest of the process.
const Table &table()
{
    static Table read;
    static std::once_flag once;
    std::call_once(once, [] {
        const QDir folder(sourceFolder());
        QStringList files;
        QDirIterator it(folder.path(), {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // QDirIterator promises no order, so sorting the paths is what makes the order of the rows
        // the same on each run.
        files.sort();
        if (files.isEmpty())
            read.failures << u"no QML file in "_s + folder.path();
        for (const QString &path : std::as_const(files))
            readFile(path, folder.relativeFilePath(path), read);
    });
    return read;
}

} // namespace

QString sourceFolder()
{
    // The macro must be defined by the build as a string literal, since QStringLiteral takes
    // nothing else.
    return QStringLiteral(TARVIK_QML_SOURCE_DIR);
}

const std::vector<Registration> &registrations()
{
    return table().registrations;
}

const std::vector<Marker> &markers()
{
    return table().markers;
}

const std::vector<BottomButton> &bottomButtons()
{
    return table().buttons;
}

const QStringList &readFailures()
{
    return table().failures;
}

QStringList names()
{
    QSet<QString> unique;
    for (const Registration &registration : registrations())
        unique.insert(registration.name);
    // A QSet has no stable order, hence the sort after the duplicates are gone.
    QStringList sorted(unique.cbegin(), unique.cend());
    sorted.sort();
    return sorted;
}

QStringList offTheTable(const QMap<QString, QStringList> &made)
{
    QStringList off;
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        QStringList files;
        for (const Registration &row : registrations()) {
            if (row.name == it.key())
                files << row.file;
        }
        if (files.isEmpty()) {
            off << it.key() + u": made, and on no row of the table"_s;
            continue;
        }
        for (const QString &url : it.value()) {
            // The slash put before the relative file makes the comparison begin at a whole path
            // part: Foo.qml matches a URL ending in /Foo.qml, but not one ending in /MyFoo.qml.
            if (std::none_of(files.cbegin(), files.cend(),
                             [&url](const QString &file) { return url.endsWith(u'/' + file); }))
                off << u"%1: made from %2, on the table from %3"_s.arg(it.key(), url, files.join(u", "_s));
        }
    }
    return off;
}

// One registration by a merge is enough for a name to be listed, even if other rows of the same
// name are attached ones.
QStringList mergeNames()
{
    QSet<QString> merged;
    for (const Registration &registration : registrations()) {
        if (registration.merge)
            merged.insert(registration.name);
    }
    QStringList sorted(merged.cbegin(), merged.cend());
    sorted.sort();
    return sorted;
}

} // namespace EditorsTable
