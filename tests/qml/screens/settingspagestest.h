// What the settings pages' on-site tests share: the client on the demonstration site, the test
// window that holds the pages (its `page`, `reveal` and `snackbar`), the server's records, and
// the clicks and keys a person gives a page, its dialogs and its menus.
#pragma once

#include "guisite.h"
#include "quickitems.h"
#include "sitesteps.h"

#include <QQuickWindow>

#include <memory>
#include <optional>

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
    void reveal(QQuickItem *item, bool inDialog)
    {
        if (inDialog)
            revealInDialog(item);
        else
            revealInPage(item);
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
        QVERIFY2(find(), qPrintable(name + QStringLiteral(" is not on the page")));
        // The page can still grow above the item once it is revealed (a row just added is laid
        // out on a later frame): it is revealed again at each look, until it stands still in
        // the window.
        const std::optional<QPoint> resting = m_site->stillCentre([&]() -> QQuickItem * {
            QQuickItem *item = find();
            if (item)
                revealInPage(item);
            return item;
        });
        QVERIFY2(resting, qPrintable(name + QStringLiteral(" never stood still in the window")));
        m_site->clickAt(*resting);
    }
    // Replaces the field's text as a person would (click, select all, delete, type), scrolled
    // into view first.
    bool typeInto(QQuickItem *field, const QString &text, bool inDialog = true)
    {
        if (field)
            reveal(field, inDialog);
        return ::typeInto(*m_site, field, text);
    }
    // Opens the menu field and clicks the row that shows `text`; true once the menu closed on
    // it (and shows it, where the field tells what it shows).
    bool pickInMenu(QQuickItem *menu, const QString &text, bool inDialog = true)
    {
        if (menu)
            reveal(menu, inDialog);
        if (!::pickInMenu(*m_site, menu, text))
            return false;
        const QVariant shown = menu->property("selectedText");
        return !shown.isValid() || shown.toString() == text;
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
