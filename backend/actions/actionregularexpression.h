// A Perl-compatible regular expression for patterns that blueprint users write: matched
// under fixed limits on backtracking steps, depth and memory, so that a pathological
// pattern ends its match with no result instead of stalling the actions thread, and
// refused outright when longer than MaxPatternLength. Reads patterns and subjects as
// UTF-16 like QString and QRegularExpression do (same syntax, default options). One
// object belongs to one node, in that node's thread.
#pragma once

#include <QString>

#include <memory>
#include <optional>

class ActionRegularExpression
{
public:
    static constexpr qsizetype MaxPatternLength = 1000;
    // Backtracking steps of one match attempt, and nesting depth of backtracking.
    static constexpr uint32_t MatchLimit = 1'000'000;
    static constexpr uint32_t DepthLimit = 10'000;
    // Heap memory of one match, in kibibytes.
    static constexpr uint32_t HeapLimitKiB = 16 * 1024;

    struct Match
    {
        qsizetype start = 0;
        qsizetype length = 0;
    };

    ActionRegularExpression();
    ~ActionRegularExpression();
    ActionRegularExpression(const ActionRegularExpression &) = delete;
    ActionRegularExpression &operator=(const ActionRegularExpression &) = delete;

    // Compiles the pattern unless it is the current one already.
    void setPattern(const QString &pattern);
    QString pattern() const { return m_pattern; }
    // False for a pattern that did not compile or was refused for its length.
    bool isValid() const;
    QString errorString() const { return m_error; }

    // The first match from the start of the subject; none when there is no match, the
    // pattern is not valid or a limit cut the search short.
    std::optional<Match> match(const QString &subject) const;
    // The subject with every match replaced; \1 to \99 in the replacement stand for the
    // captured groups. Unchanged when the pattern is not valid or a limit cut the search
    // short, so a partly replaced text never comes out.
    QString replaced(const QString &subject, const QString &replacement) const;

private:
    struct Compiled;
    void warnOnce(const QString &what) const;

    QString m_pattern;
    QString m_error;
    std::unique_ptr<Compiled> m_compiled;
    mutable bool m_warned = false;
};
