// What the settings pages' on-site tests share: the client on the demonstration site, the test
// window that holds the pages (its `page`, `reveal` and `snackbar`), the server's records, and
// the clicks and keys a person gives a page, its dialogs and its menus.
#pragma once

#include "guisite.h"
#include "quickitems.h"

#include <QQuickWindow>

#include <memory>

class SettingsPagesTest : public QObject
{
protected:
    QObject *snackbar() const { return m_window->property("snackbar").value<QObject *>(); }
    QStringList snacks() const { return snackbar()->property("texts").toStringList(); }
    QStringList snackButtons() const { return snackbar()->property("buttons").toStringList(); }

    // The attributes of the server's single record of that resource ("settings",
    // "modbus_mapping", ...); empty when the server does not answer.
    QVariantMap record(const QString &resource)
    {
        const std::optional<QVariantMap> reply = m_site->api(QStringLiteral("GET"), resource);
        if (!reply)
            return {};
        QVariant data = reply->value(QStringLiteral("data"));
        if (data.typeId() == QMetaType::QVariantList)
            data = data.toList().value(0);
        return data.toMap().value(QStringLiteral("attributes")).toMap();
    }

    static QQuickItem *content(QObject *dialog)
    {
        return dialog->property("item").value<QQuickItem *>();
    }

    // Scrolls the window's page so that the item is in view.
    void revealInPage(QQuickItem *item)
    {
        QMetaObject::invokeMethod(m_window, "reveal", Q_ARG(QVariant, QVariant::fromValue(item)));
        QCoreApplication::processEvents();
    }
    // Scrolls the named item (or its named child) into view, then clicks it as a person would.
    // It is found anew once the frame is drawn: a server reply that came meanwhile may have
    // rebuilt the list and replaced its rows.
    void clickInPage(const QString &name, const QString &child = QString())
    {
        const auto find = [&]() -> QQuickItem * {
            QQuickItem *found = m_site->item(name);
            return found && !child.isEmpty() ? findIn(found, child) : found;
        };
        QQuickItem *item = find();
        QVERIFY2(item, qPrintable(name + QStringLiteral(" is not on the page")));
        revealInPage(item);
        QVERIFY(m_site->waitForFrame());
        item = find();
        QVERIFY2(item, qPrintable(name + QStringLiteral(" left the page")));
        m_site->clickAt(GuiSite::centreOf(item));
    }
    // Replaces the field's text as a person would: click, select all, delete, type.
    void typeInto(QQuickItem *field, const QString &text, bool inDialog = true)
    {
        if (inDialog)
            revealInDialog(field);
        else
            revealInPage(field);
        m_site->click(field);
        m_site->pressKey(Qt::Key_A, Qt::ControlModifier);
        m_site->pressKey(Qt::Key_Delete);
        m_site->typeText(text);
    }
    // Opens the menu field and clicks the row that shows `text`; true once the menu closed on
    // it (and shows it, where the field tells what it shows).
    bool pickInMenu(QQuickItem *menu, const QString &text, bool inDialog = true)
    {
        if (!menu)
            return false;
        QQuickItem *list = menu->property("list").value<QQuickItem *>();
        QObject *popup = menu->property("popup").value<QObject *>();
        if (!list || !popup)
            return false;
        if (inDialog)
            revealInDialog(menu);
        else
            revealInPage(menu);
        m_site->click(menu);
        if (!QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, GuiSite::WaitMs))
            return false;
        for (int i = 0; i < list->property("count").toInt(); ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 2));
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row),
                                      Q_ARG(int, i));
            if (row && row->property("text").toString() == text) {
                QCoreApplication::processEvents();
                m_site->click(row);
                if (!QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }, GuiSite::WaitMs))
                    return false;
                const QVariant shown = menu->property("selectedText");
                return !shown.isValid() || shown.toString() == text;
            }
        }
        return false;
    }
    // Clicks the positive button and waits until the dialog has gone, so its overlay takes no
    // later click.
    bool accept(QObject *dialog)
    {
        m_site->click(dialog->property("positiveButton").value<QQuickItem *>());
        return QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, GuiSite::WaitMs);
    }

    std::unique_ptr<GuiSite> m_site;
    QQuickWindow *m_window = nullptr;
};
