// Two stations on the demonstration site: this client is station B, logged in as the operator
// "user"; station A is an administrator's API client that sets that user's password anew, as
// another station's client does. Station B says that its password was refused (not that the
// server went away), asks for the new one, asks again when the one typed is refused too, and
// once the server takes it logs in with it and keeps it for the saved connection; a password
// the server took that the connection cannot keep is told to the operator.
#include "guisite.h"
#include "sitesteps.h"

#include "communicator/connectionslistmodel.h"

#include <QDateTime>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

class tst_PasswordChangeOnSite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordChangedAtAnotherStationIsAskedFor();
    void passwordTheConnectionCannotKeepIsTold();

private:
    ConnectionsListModel &connections() { return *m_site->shell().connectionsListModel(); }
    // The journal's entries of `login` since `since`, oldest first, as the server lists them.
    QStringList journalOf(const QString &login, const QDateTime &since);
    // Types into the question's field, as a person does after it opened, and presses its
    // button.
    void answer(QObject *dialog, const QString &password, bool byEnter);

    std::unique_ptr<GuiSite> m_site;
    std::unique_ptr<SnackRecorder> m_snacks;
};

void tst_PasswordChangeOnSite::initTestCase()
{
    m_site = std::make_unique<GuiSite>();
    QVERIFY(m_site->window());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->loginAsUser());
    m_snacks = std::make_unique<SnackRecorder>(m_site->object(u"snackbar"_s));
    QVERIFY(m_snacks->valid());
}

QStringList tst_PasswordChangeOnSite::journalOf(const QString &login, const QDateTime &since)
{
    const std::optional<QVariantMap> reply
            = m_site->api(u"GET"_s, u"system_log?from=%1&to=%2"_s.arg(since.toMSecsSinceEpoch())
                                            .arg(QDateTime::currentMSecsSinceEpoch() + 1000));
    QStringList actions;
    if (!reply)
        return actions;
    for (const QVariant &entry : reply->value(u"data"_s).toList()) {
        const QVariantMap attributes = entry.toMap().value(u"attributes"_s).toMap();
        if (attributes.value(u"username"_s).toString() == login)
            actions.append(attributes.value(u"action"_s).toString());
    }
    return actions;
}

void tst_PasswordChangeOnSite::answer(QObject *dialog, const QString &password, bool byEnter)
{
    auto *field = m_site->item(u"refusedPasswordField"_s);
    QVERIFY(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), GuiSite::WaitMs);
    QVERIFY(m_site->typeText(password));
    QSignalSpy closed(dialog, SIGNAL(closed()));
    if (byEnter) {
        QVERIFY(m_site->pressKey(Qt::Key_Return));
    } else {
        auto *button = dialog->property("positiveButton").value<QQuickItem *>();
        QVERIFY(button);
        QCOMPARE(button->property("text").toString(), u"Войти"_s);
        QVERIFY(button->isEnabled());
        QVERIFY(m_site->click(button));
    }
    // It may open again at once: the answer to a wrong password is quick.
    QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), GuiSite::WaitMs);
}

void tst_PasswordChangeOnSite::passwordChangedAtAnotherStationIsAskedFor()
{
    AbstractBackendCommunicator &backend = m_site->communicator();
    QCOMPARE(backend.userGroup(), u"user"_s);
    const int row = connections().currentIndex();
    QCOMPARE(connections().get(row).toMap().value(u"login"_s).toString(), u"user"_s);
    const QDateTime changed = QDateTime::currentDateTimeUtc().addSecs(-1);

    // Station A sets the password anew; the server ends station B's session with it.
    QVERIFY(setAccountAtTheServer(*m_site, u"user"_s, u"user"_s, u"new-secret"_s));

    // Station B finds its session gone, logs in again with the password it has, and is
    // refused: it says so, and asks.
    QObject *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = m_site->object(u"passwordRefusedDialog"_s))
                                     && dialog->property("opened").toBool(),
                             GuiSite::WaitMs);
    QSignalSpy asked(dialog, SIGNAL(opened()));
    QCOMPARE(connections().property("refusedLogin").toString(), u"user"_s);
    QCOMPARE(backend.status(), int(AbstractBackendCommunicator::Disconnected));
    QCOMPARE(m_site->text(u"infoLabel"_s), u"Пароль не принят"_s);
    QCOMPARE(m_site->text(u"loadingStatus"_s), u"Сервер не принял пароль пользователя «user»"_s);
    QCOMPARE(m_site->text(u"loadingConnectionButton"_s), u"Ввести пароль"_s);
    const QString question = m_site->text(u"passwordRefusedText"_s);
    QVERIFY2(question.contains(u"«user»"_s), qPrintable(question));
    // The error popup's "wrong login or password" of the same refusal does not stand over it.
    QObject *popup = m_site->object(u"errorPopup"_s);
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(!m_site->screenshot(u"loading-screen-password-refused"_s).isEmpty());

    // Put off, the question leaves the screen saying what happened, with the way back to it.
    QVERIFY(m_site->pressKey(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->property("visible").toBool(), GuiSite::WaitMs);
    QVERIFY(m_site->waitUntilSettled());
    QCOMPARE(m_site->text(u"infoLabel"_s), u"Пароль не принят"_s);
    QCOMPARE(backend.status(), int(AbstractBackendCommunicator::Disconnected));
    QVERIFY(!m_site->screenshot(u"loading-screen-password-refused-put-off"_s).isEmpty());
    QVERIFY(m_site->click(m_site->item(u"loadingConnectionButton"_s)));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
    asked.clear();

    // A wrong password is refused in turn, and asked for again; the saved one stays.
    TARVIK_STEP(answer(dialog, u"not-it"_s, false));
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, GuiSite::WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->property("opened").toBool(), GuiSite::WaitMs);
    QCOMPARE(connections().get(row).toMap().value(u"password"_s).toString(), u"user-password"_s);

    // The new one gets in, and stays the saved connection's.
    TARVIK_STEP(answer(dialog, u"new-secret"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(backend.status(), int(AbstractBackendCommunicator::Connected),
                              GuiSite::WaitMs);
    QCOMPARE(backend.userGroup(), u"user"_s);
    QCOMPARE(connections().property("refusedLogin").toString(), QString());
    QCOMPARE(connections().currentIndex(), row);
    const QVariantMap kept = connections().get(row).toMap();
    QCOMPARE(kept.value(u"password"_s).toString(), u"new-secret"_s);
    QCOMPARE(kept.value(u"login"_s).toString(), u"user"_s);
    QVERIFY(!connections()
                     .data(connections().index(row), ConnectionsListModel::TemporaryRole)
                     .toBool());
    QCOMPARE(asked.size(), 1);

    // At the server: the logins refused since the change (the old password, the wrong one),
    // then B in with the new one.
    const QString refused = u"Авторизация пользователя не удалась"_s;
    const QString in = u"Пользователь авторизован 'user'"_s;
    QStringList journal;
    QTRY_VERIFY2_WITH_TIMEOUT((journal = journalOf(u"user"_s, changed)).endsWith(in),
                              qPrintable(journal.join(u" | "_s)), GuiSite::WaitMs);
    // (The journal dates to the second: B's login before the change may come first.)
    const QStringList since = journal.mid(journal.indexOf(refused));
    QVERIFY2(since.count(refused) >= 2 && since.count(in) == 1, qPrintable(journal.join(u" | "_s)));
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"loading-screen-password-refused-logged-in"_s).isEmpty());
}

// The password the server took would make the saved connection a twin of another saved one,
// so the connections file cannot keep it: the station works on with it, and the operator is
// told which connection did not keep it and why, instead of meeting the question again at the
// next start.
void tst_PasswordChangeOnSite::passwordTheConnectionCannotKeepIsTold()
{
    AbstractBackendCommunicator &backend = m_site->communicator();
    QTRY_COMPARE_WITH_TIMEOUT(backend.status(), int(AbstractBackendCommunicator::Connected),
                              GuiSite::WaitMs);
    const int row = connections().currentIndex();
    const QVariantMap saved = connections().get(row).toMap();
    QCOMPARE(saved.value(u"login"_s).toString(), u"user"_s);
    const QString name = saved.value(u"name"_s).toString();
    // The twin: the same connection saved once more, with the password about to be set.
    QVERIFY(connections().add(name, saved.value(u"address"_s).toString(), u"user"_s,
                              u"third-secret"_s));

    const qsizetype snacks = m_snacks->texts.size();
    TARVIK_STEP(QVERIFY(setAccountAtTheServer(*m_site, u"user"_s, u"user"_s, u"third-secret"_s)));
    QObject *dialog = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((dialog = m_site->object(u"passwordRefusedDialog"_s))
                                     && dialog->property("opened").toBool(),
                             GuiSite::WaitMs);
    TARVIK_STEP(answer(dialog, u"third-secret"_s, true));
    QTRY_COMPARE_WITH_TIMEOUT(backend.status(), int(AbstractBackendCommunicator::Connected),
                              GuiSite::WaitMs);
    QCOMPARE(backend.getCurrentLogin(), u"user"_s);
    QCOMPARE(backend.getCurrentPassword(), u"third-secret"_s);

    QVERIFY(m_snacks->waitFor(
            snacks, u"Сервер принял новый пароль, но подключение «%1» его не сохранило: такое "
                    "подключение уже сохранено. Пароль действует, пока не закончится это "
                    "подключение: сохраните его в настройках подключения"_s
                            .arg(name)));
    // The connection keeps the password it had (the file's own check is the model's test).
    QCOMPARE(connections().get(row).toMap().value(u"password"_s).toString(),
             saved.value(u"password"_s).toString());
    QVERIFY(m_site->waitConnected());
    QVERIFY(m_site->waitUntilSettled());
    QVERIFY(m_site->waitForFrame());
    QVERIFY(!m_site->screenshot(u"password-not-kept"_s).isEmpty());
}

TARVIK_GUI_TEST_MAIN(tst_PasswordChangeOnSite)

#include "tst_passwordchangeonsite.moc"
