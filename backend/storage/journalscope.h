// What a journal entry is about, as far as a zone whitelist limits who reads it: the things a
// reader must reach (zones, plan parts, the items of a plan, a device's zone) and the
// parameters that list named things, each reached by its own uid. A reader whom no whitelist
// limits reads every entry as it was written; a limited one reads an entry only when it
// reaches something of each of its groups, and a listing names only what it reaches. Every
// writer of the journal says what its entry is about. Plain value, any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class JournalScope
{
public:
    // One thing a listing names: the uids a reader must reach, each of them (a 3D item, by its
    // part and what it stands for), and its text as the entry shows it.
    struct Named
    {
        QList<QUuid> uids;
        QString text;
        bool operator==(const Named &other) const = default;
    };
    using Reaches = std::function<bool(const QUuid &)>;

    // About nothing a whitelist limits: everyone reads it.
    static JournalScope everyone();
    // About one thing; a null uid (a gateway, in no zone) is reached by no limited reader.
    static JournalScope about(const QUuid &uid);
    // About one thing that a reader reaches when it reaches every one of `uids`.
    static JournalScope aboutAll(const QList<QUuid> &uids);
    // About several at once, such as the zones a schedule day switches: a limited reader reads
    // it when it reaches one at least, none when none are given.
    static JournalScope aboutAny(const QSet<QUuid> &uids);
    // The same for things that a reader reaches each when it reaches every uid of theirs.
    static JournalScope aboutAnyOf(const std::vector<QList<QUuid>> &things);
    // Parameter `parameter` (counted from 0) lists `items`, written as `joined(items)`: a
    // limited reader reads the texts of those it reaches, and not the entry when it reaches
    // none of them.
    static JournalScope listing(int parameter, const std::vector<Named> &items);

    // The texts joined by ", " as a listing parameter holds them. Texts made by the journal's
    // localizedParameter (one per language) join language by language into one such text.
    static QString joined(const std::vector<Named> &items);

    // This scope and `other` at once: a limited reader must read both.
    JournalScope also(JournalScope other) &&;

    bool isEveryone() const { return m_groups.empty(); }

    // As the journal stores it; fromStored of it gives the same scope back.
    QByteArray toStored() const;
    // None for a text that is no stored scope.
    static std::optional<JournalScope> fromStored(const QByteArray &stored);

    // The parameters as a limited reader that reaches what `reaches` says reads them; none
    // when it does not read the entry.
    std::optional<QStringList> readBy(const Reaches &reaches, QStringList parameters) const;

    bool operator==(const JournalScope &other) const = default;

private:
    struct Group
    {
        // The listing parameter; -1 for a group that no parameter lists.
        int parameter = -1;
        std::vector<Named> items;
        bool operator==(const Group &other) const = default;
    };
    std::vector<Group> m_groups;
};
