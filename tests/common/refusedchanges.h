// The demonstration site's store refusing every change of one table of its records, as a full
// disk would, while the object lives: a trigger on the table in one of the server's databases
// (`database`, by its path in the site's data folder: the storage, the scene's, the accounts'),
// which the server answers as a write that failed; the changes of its records, or the records
// added to it (a store that writes its record anew, "INSERT OR REPLACE", is refused by the
// additions), all of them or those a condition picks. GUI thread, beside a GuiSite.
#pragma once

#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"
#include "sqlitefile.h"

#include "app/client/embedded/embeddedbackendserver.h"

#include <QQuickItem>
#include <QString>
#include <QTest>

class RefusedChanges
{
public:
    enum Writes { Changes, Additions };

    // `when`, where given, refuses only the rows it holds for (an SQL condition on NEW).
    RefusedChanges(GuiSite &site, const QString &table,
                   const QString &database = QStringLiteral("backend/storage.sqlite"),
                   Writes writes = Changes, const QString &when = {})
        : m_file(databaseOf(site, database))
    {
        m_active = m_file.exec(QStringLiteral("CREATE TRIGGER refuse_changes BEFORE %1 ON %2 %3 BEGIN "
                                              "SELECT RAISE(ABORT, 'refused'); END")
                                       .arg(writes == Additions ? u"INSERT" : u"UPDATE", table,
                                            when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
    }
    ~RefusedChanges() { lift(); }

    RefusedChanges(const RefusedChanges &) = delete;
    RefusedChanges &operator=(const RefusedChanges &) = delete;

    // Whether the store refuses the changes now.
    bool active() const { return m_active; }
    // The store takes changes again; false when it could not be told so.
    bool lift()
    {
        if (!m_active)
            return true;
        m_active = !m_file.exec(QStringLiteral("DROP TRIGGER refuse_changes"));
        return !m_active;
    }

private:
    static QString databaseOf(GuiSite &site, const QString &database)
    {
        const QString folder = site.shell().embeddedServers()->dataFolder(
                site.shell().demoInstances().value(0));
        return folder + u'/' + database;
    }

    SqliteFile m_file;
    bool m_active = false;
};

// Waits until the dialog, still shown, says in its header why its save was not kept; the
// reason, or empty with the test failed.
inline QString refusalOf(QObject *dialog)
{
    if (!QTest::qWaitFor([dialog] { return !dialog->property("refusal").toString().isEmpty(); },
                         GuiSite::WaitMs)) {
        QTest::qFail("the dialog did not say that its save was refused", __FILE__, __LINE__);
        return {};
    }
    const QString refusal = dialog->property("refusal").toString();
    QQuickItem *header = dialog->property("header").value<QQuickItem *>();
    QQuickItem *shown = header ? findIn(header, QStringLiteral("dialogRefusal")) : nullptr;
    if (!refusal.startsWith(QStringLiteral("Не сохранено: ")) || !dialog->property("visible").toBool()
        || !shown || !shown->isVisible() || shown->property("text").toString() != refusal) {
        QTest::qFail(qPrintable(QStringLiteral("the refusal is not shown in the open dialog: ") + refusal),
                     __FILE__, __LINE__);
        return {};
    }
    return refusal;
}

// The server's reason in a dialog's "Не сохранено: …", which the central report tells too.
inline QString reasonOf(const QString &refusal)
{
    return refusal.mid(refusal.indexOf(QStringLiteral(": ")) + 2);
}

// The central report of a refusal, shown over the main window (or the site's window that
// stands in for it) beside the editor that tells it too, read and closed by its OK as a person
// would; false, with the test failed, when it never came, did not say `says` (when given) or
// stayed.
inline bool closeCentralReport(GuiSite &site, const QString &says = {})
{
    QQuickItem *root = site.window()->contentItem();
    const auto ok = [root] { return shownItem(root, QStringLiteral("errorPopupOk")); };
    if (!QTest::qWaitFor([&] { return ok() != nullptr; }, GuiSite::WaitMs)) {
        QTest::qFail("the central report of the refusal did not come", __FILE__, __LINE__);
        return false;
    }
    QQuickItem *text = shownItem(root, QStringLiteral("errorPopupText"));
    const QString said = text ? text->property("text").toString() : QString();
    if (!says.isEmpty() && !said.contains(says)) {
        QTest::qFail(qPrintable(QStringLiteral("the central report says \"%1\", not \"%2\"")
                                        .arg(said, says)),
                     __FILE__, __LINE__);
        return false;
    }
    if (!site.click(ok()) || !QTest::qWaitFor([&] { return ok() == nullptr; }, GuiSite::WaitMs)) {
        QTest::qFail("the central report of the refusal did not close", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// The dialog's refusal (see refusalOf) and the central report that tells its reason too, read
// and closed as a person would; the refusal, or empty with the test failed.
inline QString refusalReportedOf(GuiSite &site, QObject *dialog)
{
    const QString refusal = refusalOf(dialog);
    if (refusal.isEmpty() || !closeCentralReport(site, reasonOf(refusal)))
        return {};
    return refusal;
}
