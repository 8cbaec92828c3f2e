/*
 * Checks how a user record turns into a JSON API document and back, above all what happens to the
 * password. The short form from toVariant must leave it out, while toVariantWithPassword carries
 * it, and one reader, fromVariant, takes both forms. The tables feed records that differ in which
 * optional fields are absent, empty or filled, since these three states must stay distinct through
 * writing and reading.
 */
#include "conversion/jsonapiuserinfo.h"

#include "jsonapiwire.h"
#include "tarviktest.h"

using namespace Qt::StringLiterals;
using JsonApiWire::entity;
using JsonApiWire::json;
using JsonApiWire::received;

// Has to stand at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QUuid uidA = QUuid::fromString(u"{11111111-1111-1111-1111-111111111111}"_s);
const QUuid uidB = QUuid::fromString(u"{22222222-2222-2222-2222-222222222222}"_s);

// For each optional argument, absent and empty are different things: std::nullopt gives a record
// without a password, QString() one whose password is present but empty. The login is fixed, and
// the golden documents repeat it as the id.
Model::UserInfo user(std::optional<QString> password,
                     std::optional<QSet<QUuid>> whitelist = std::nullopt,
                     std::optional<QSet<QString>> accessList = std::nullopt)
{
    Model::UserInfo info;
    info.login = u"operator"_s;
    info.group = u"operators"_s;
    info.password = password;
    info.zonesWhitelist = whitelist;
    info.accessList = accessList;
    return info;
}

} // namespace

class tst_JsonApiUsers : public QObject
{
    Q_OBJECT

private slots:
    void shortFormNeverCarriesPassword_data();
    void shortFormNeverCarriesPassword();
    void fullForm_data();
    void fullForm();
    void optionalSetsKeptApart_data();
    void optionalSetsKeptApart();
    void readingLeniently();
};

void tst_JsonApiUsers::shortFormNeverCarriesPassword_data()
{
    QTest::addColumn<Model::UserInfo>("record");
    QTest::addRow("no password") << user(std::nullopt);
    QTest::addRow("empty password") << user(QString());
    QTest::addRow("password") << user(u"secret"_s);
    // What the users store holds for a user: a digest, which must never leave the server.
    QTest::addRow("stored digest") << user(u"pbkdf2-sha512$100000$c2FsdA==$ZGlnZXN0"_s,
                                           QSet<QUuid>{uidA}, QSet<QString>{u"zones"_s});
}

void tst_JsonApiUsers::shortFormNeverCarriesPassword()
{
    QFETCH(Model::UserInfo, record);
    const QJsonObject written = json(JsonAPI::UserInfo::toVariant(record));
    // The key itself must be missing. A null would not do, because in the full form null stands
    // for an empty password.
    QVERIFY(!written[u"attributes"_s].toObject().contains(u"password"_s));
    // Searches the whole text, so the value would also be found under another key or inside a
    // list.
    QVERIFY(!QJsonDocument(written).toJson().contains("secret"));
    QVERIFY(!QJsonDocument(written).toJson().contains("ZGlnZXN0"));
    const Model::UserInfo read = JsonAPI::UserInfo::fromVariant(entity(written));
    QCOMPARE(read.password, std::optional<QString>());
    Model::UserInfo withoutPassword = record;
    // What is read back cannot have a password, so the record is compared without it; the other
    // fields must survive unchanged.
    withoutPassword.password.reset();
    QCOMPARE(read, withoutPassword);
}

// The three states of the password have three forms: absent gives no key, empty gives null, and
// text is written as the Base64 of its UTF-8 bytes. The six Cyrillic letters take 12 bytes and so
// become 16 characters.
void tst_JsonApiUsers::fullForm_data()
{
    QTest::addColumn<Model::UserInfo>("record");
    QTest::addColumn<QByteArray>("golden");

    QTest::addRow("no password") << user(std::nullopt) << QByteArray(R"({"type":"user",
        "id":"operator","attributes":{"access_list":null,"group":"operators",
        "login":"operator","zones_whitelist":null}})");
    QTest::addRow("empty password") << user(QString()) << QByteArray(R"({"type":"user",
        "id":"operator","attributes":{"access_list":null,"group":"operators",
        "login":"operator","password":null,"zones_whitelist":null}})");
    QTest::addRow("Cyrillic password") << user(u"пароль"_s) << QByteArray(R"({"type":"user",
        "id":"operator","attributes":{"access_list":null,"group":"operators",
        "login":"operator","password":"0L/MjRXQ0M7Ns1RA","zones_whitelist":null}})");
}

void tst_JsonApiUsers::fullForm()
{
    QFETCH(Model::UserInfo, record);
    QFETCH(QByteArray, golden);
    QCOMPARE(json(JsonAPI::UserInfo::toVariantWithPassword(record)), json(golden));
    QCOMPARE(JsonAPI::UserInfo::fromVariant(entity(golden)), record);
}

// An absent list is written as null and an empty one as an empty array. Mixing them up would
// change rights, because an absent whitelist restricts nothing and an empty one allows nothing.
void tst_JsonApiUsers::optionalSetsKeptApart_data()
{
    QTest::addColumn<Model::UserInfo>("record");
    QTest::addColumn<QByteArray>("attributes");

    QTest::addRow("no lists") << user(std::nullopt)
                              << QByteArray(R"({"access_list":null,"zones_whitelist":null})");
    QTest::addRow("empty lists") << user(std::nullopt, QSet<QUuid>(), QSet<QString>())
                                 << QByteArray(R"({"access_list":[],"zones_whitelist":[]})");
    // JSON arrays compare by order, while a QSet has none, so the document must list the values in
    // sorted order for this row to pass reliably.
    QTest::addRow("filled lists") << user(std::nullopt, QSet<QUuid>{uidA, uidB},
                                          QSet<QString>{u"a"_s, u"b"_s})
                                  << QByteArray(R"({"access_list":["a","b"],
                  "zones_whitelist":["{11111111-1111-1111-1111-111111111111}",
                                     "{22222222-2222-2222-2222-222222222222}"]})");
}

void tst_JsonApiUsers::optionalSetsKeptApart()
{
    QFETCH(Model::UserInfo, record);
    QFETCH(QByteArray, attributes);
    QJsonObject written = json(JsonAPI::UserInfo::toVariant(record));
    QJsonObject expected = json(attributes);
    // Login and group are the same for every row, so they are added here and the table holds only
    // the lists. The whole attributes object is compared, so an unexpected extra key fails as
    // well.
    expected[u"group"_s] = u"operators"_s;
    expected[u"login"_s] = u"operator"_s;
    QCOMPARE(written[u"attributes"_s].toObject(), expected);
    QCOMPARE(JsonAPI::UserInfo::fromVariant(entity(written)), record);
}

// Reading does not reject odd input. The login comes from the attributes even when the id says
// something else, and an unknown group name is kept as it stands.
void tst_JsonApiUsers::readingLeniently()
{
    const Model::UserInfo read = JsonAPI::UserInfo::fromVariant(entity(R"({"type":"user",
        "id":"someone else","attributes":{"login":"guest","group":"no such group",
        "zones_whitelist":["{11111111-1111-1111-1111-111111111111}",
                           "11111111-1111-1111-1111-111111111111","hall"],
        "access_list":5}})"));
    QCOMPARE(read.login, u"guest"_s);
    QCOMPARE(read.group, u"no such group"_s);
    // Three strings give two members: the uid with and without braces is the same value, and
    // "hall", which is no uid, becomes the null QUuid and stays in the set. The whitelist thus
    // remains present and does not turn into no restriction.
    QCOMPARE(read.zonesWhitelist, std::optional(QSet<QUuid>{uidA, QUuid()}));
    // A value of the wrong kind gives a present, empty list: it allows nothing.
    QCOMPARE(read.accessList, std::optional(QSet<QString>()));
    QVERIFY(!read.password.has_value());

    // Neither key at all: nothing restricted, no access list.
    const Model::UserInfo bare = JsonAPI::UserInfo::fromVariant(
            entity(R"({"type":"user","id":"x","attributes":{"login":"x"}})"));
    QVERIFY(!bare.zonesWhitelist.has_value());
    QVERIFY(!bare.accessList.has_value());
}

TARVIK_TEST_MAIN(tst_JsonApiUsers)
#include "tst_jsonapiusers.moc"
