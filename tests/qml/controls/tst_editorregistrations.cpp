// The client's editors as its QML declares them: every object that holds edits or sends a
// change names itself as an editor where it is made, and the table of editors that the editors'
// tests walk is what those registrations say. (That the editors a run makes register as the
// table says, the screen tests check: tst_twostationsonsite, tst_savebeforeleavingonsite.)
#include "editorstable.h"

#include <QTest>


#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The objects of the client's QML that the editors' contracts would take for editors and that
// are none, by file, the type of the object and the contract ("accept", "hasUnsavedEdits"), with
// why.
const std::map<QString, QString> &noEditors()
{
    static const QString picker = u"a picker: it hands its value to the field it was opened from, whose editor "
                                  "holds and saves it"_s;
    static const QString confirmation = u"a question: it holds nothing typed, and its answer starts what asked it"_s;
    static const QString exporting = u"an export: it writes a file of what the server holds and changes nothing"_s;
    static const std::map<QString, QString> objects{
            {u"VuraroduRozovedo/DatePickerCalendarDialog.qml FluidControls.DatePicker accept"_s, picker},
            {u"VuraroduRozovedo/TimePickerDialog.qml FluidControls.TimePicker accept"_s, picker},
            {u"Frontend/Main.qml EM.Dialog accept"_s, confirmation},
            {u"controls/GridCanvas.qml EM.Dialog accept"_s, confirmation},
            {u"statistics/Devices.qml Export accept"_s, exporting},
            {u"statistics/Meters.qml Column accept"_s, exporting},
            {u"mainView/pages/SettingsPage.qml FluidControls.Page hasUnsavedEdits"_s,
             u"the settings page: its flag gathers its screens' editors, which ask about their own edits"_s},
            {u"mainView/leftSidebar/LeftSidebar.qml ColumnLayout accept"_s,
             u"the change of user: it logs in anew and changes nothing stored; the page's editors are asked "
             "first (tst_savebeforeleavingonsite::connectionChangedWithEdits…(another user))"_s},
    };
    return objects;
}

QString keyOf(const EditorsTable::Marker &marker)
{
    return u"%1 %2 %3"_s.arg(marker.file, marker.object, marker.kind);
}

} // namespace

class tst_EditorRegistrations : public QObject
{
    Q_OBJECT

private slots:
    void tableIsRead();
    void everyEditorIsRegistered_data();
    void everyEditorIsRegistered();
    void everyExceptionStands();
    void everyBottomButtonIsKeptClear_data();
    void everyBottomButtonIsKeptClear();
};

void tst_EditorRegistrations::tableIsRead()
{
    QVERIFY2(EditorsTable::readFailures().isEmpty(), qPrintable(EditorsTable::readFailures().join(u'\n')));
    QVERIFY(!EditorsTable::registrations().empty());
    // A registration's file that does not import its type does not load.
    for (const EditorsTable::Registration &row : EditorsTable::registrations())
        QVERIFY2(row.imported, qPrintable(u"%1:%2: names the editor \"%3\" without importing controls"_s.arg(row.file).arg(row.line).arg(row.name)));
    QStringList rows;
    for (const EditorsTable::Registration &row : EditorsTable::registrations())
        rows << u"%1 (%2:%3%4)"_s.arg(row.name, row.file).arg(row.line).arg(row.merge ? u", merge"_s : QString());
    qInfo().noquote() << EditorsTable::names().size() << "editors," << EditorsTable::mergeNames().size()
                      << "of them with a merge, in" << rows.size() << "registrations:\n " << rows.join(u"\n  "_s);
}

void tst_EditorRegistrations::everyEditorIsRegistered_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("editor");
    for (const EditorsTable::Marker &marker : EditorsTable::markers()) {
        QTest::addRow("%s:%d %s of %s", qPrintable(marker.file), marker.line, qPrintable(marker.kind),
                      qPrintable(marker.object))
                << keyOf(marker) << marker.kind << marker.editor;
    }
}

// An object with a flag of edits of its own, or the form of a dialog that accepts, is an
// editor: it, an object that holds it or one that it holds names the editor.
void tst_EditorRegistrations::everyEditorIsRegistered()
{
    QFETCH(QString, key);
    QFETCH(QString, kind);
    QFETCH(QString, editor);
    if (editor.isEmpty() && noEditors().count(key))
        QSKIP(qPrintable(noEditors().at(key)));
    QVERIFY2(!editor.isEmpty(),
             qPrintable(u"an editor on no row: it %1 and names itself nowhere (EditorRegistry.editor)"_s.arg(
                     kind == u"accept"_s ? u"sends what its form holds"_s : u"holds edits of its own"_s)));
}

// Each object said to be no editor is one the contracts would take for an editor, and names none.
void tst_EditorRegistrations::everyExceptionStands()
{
    for (const auto &entry : noEditors()) {
        const QString &key = entry.first;
        const auto &markers = EditorsTable::markers();
        const bool stands = std::any_of(markers.cbegin(), markers.cend(), [&key](const EditorsTable::Marker &marker) {
            return keyOf(marker) == key && marker.editor.isEmpty();
        });
        QVERIFY2(stands, qPrintable(key + u": said to be no editor, and no such object looks like one"_s));
    }
}

void tst_EditorRegistrations::everyBottomButtonIsKeptClear_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<bool>("keptClear");
    const std::vector<EditorsTable::BottomButton> &buttons = EditorsTable::bottomButtons();
    for (const EditorsTable::BottomButton &button : buttons)
        QTest::addRow("%s:%d %s", qPrintable(button.file), button.line, qPrintable(button.id))
                << button.id << button.objectName << button.keptClear;
    if (buttons.empty())
        QTest::addRow("the client's floating buttons") << QString() << QString() << false;
}

// A floating button (a save or add button) stands at the bottom of its screen, where the
// window's messages stand: its screen names it among its `messagesKeepClear`, so that a message
// stands above it and a press meant for it (a message may ask for the save) reaches it. Its
// object name is what the screen case that presses each of them finds it by
// (tst_savebeforeleavingonsite::messagesLeaveEveryBottomButtonFree).
void tst_EditorRegistrations::everyBottomButtonIsKeptClear()
{
    QFETCH(QString, id);
    QFETCH(QString, objectName);
    QFETCH(bool, keptClear);
    QVERIFY2(!id.isEmpty(), "a floating button without an id, which no messagesKeepClear can name");
    QVERIFY2(!objectName.isEmpty(), "a floating button without an object name, which no case finds");
    QVERIFY2(keptClear, qPrintable(u"the window's messages may stand over %1: the file's messagesKeepClear does not name it"_s.arg(id)));
}

QTEST_MAIN(tst_EditorRegistrations)
#include "tst_editorregistrations.moc"
