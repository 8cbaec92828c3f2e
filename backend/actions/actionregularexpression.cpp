/*
 * Compiles a user's pattern with PCRE2 and runs searches and replacements under the header's
 * limits. setPattern() comes first: it builds the code, match context and match data as one unit,
 * or leaves an error text instead. match() and replaced() reuse that unit and write their offsets
 * into its one match data, so a result has to be read before the next search.
 */
#include "actions/actionregularexpression.h"

#include "actions/actionslogging.h"

// Has to stand before the include: it maps the generic pcre2 names to the 16-bit library, whose
// code units are the size of a QChar.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <vector>

struct ActionRegularExpression::Compiled
{
    // The pcre2 free functions accept null, so a Compiled that setPattern() drops half built is
    // released here too.
    ~Compiled()
    {
        pcre2_match_data_free(matchData);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    pcre2_code *code = nullptr;
    pcre2_match_context *context = nullptr;
    pcre2_match_data *matchData = nullptr;
    uint32_t captureCount = 0;
};

namespace {

QString pcreErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
    if (length < 0)
        return QStringLiteral("error %1").arg(code);
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
}

PCRE2_SPTR pcreText(const QString &text)
{
    return reinterpret_cast<PCRE2_SPTR>(text.utf16());
}

struct ReplacementReference
{
    qsizetype position;
    qsizetype length;
    uint32_t group;
};

// Where the replacement names captured groups: a backslash and one or two digits that
// name an existing group, the longer reading first.
std::vector<ReplacementReference> replacementReferences(const QString &replacement,
                                                        uint32_t captureCount)
{
    std::vector<ReplacementReference> references;
    const qsizetype size = replacement.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (replacement.at(i) != QLatin1Char('\\'))
            continue;
        // \0, a backslash before a character that is no digit, and a group the pattern lacks stay
        // in the result as literal text.
        int number = replacement.at(i + 1).digitValue();
        if (number <= 0 || uint32_t(number) > captureCount)
            continue;
        ReplacementReference reference{i, 2, 0};
        if (i + 2 < size) {
            // With 3 groups \12 is group 1 followed by the character 2, since 12 exceeds 3; with
            // 12 groups it is group 12 and the reference is three characters long.
            const int second = replacement.at(i + 2).digitValue();
            if (second >= 0 && uint32_t(number * 10 + second) <= captureCount) {
                number = number * 10 + second;
                ++reference.length;
            }
        }
        reference.group = uint32_t(number);
        references.push_back(reference);
    }
    return references;
}

} // namespace

ActionRegularExpression::ActionRegularExpression() = default;
ActionRegularExpression::~ActionRegularExpression() = default;

bool ActionRegularExpression::isValid() const { return m_compiled != nullptr; }

void ActionRegularExpression::setPattern(const QString &pattern)
{
    // The second half matters for a new object: m_pattern is empty but nothing was compiled, so an
    // empty pattern still has to go through. A pattern that failed is not compiled again.
    if (pattern == m_pattern && (m_compiled || !m_error.isEmpty()))
        return;
    m_pattern = pattern;
    m_compiled.reset();
    m_error.clear();
    m_warned = false;
    if (pattern.size() > MaxPatternLength) {
        m_error = QStringLiteral("pattern longer than %1 characters").arg(MaxPatternLength);
        warnOnce(m_error);
        return;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto compiled = std::make_unique<Compiled>();
    // PCRE2_UTF makes a surrogate pair one character. It also makes pcre2 check the subject: a
    // lone surrogate ends the search with an error code, so match() finds nothing and replaced()
    // returns the subject unchanged.
    compiled->code = pcre2_compile(pcreText(pattern), PCRE2_SIZE(pattern.size()), PCRE2_UTF,
                                   &errorCode, &errorOffset, nullptr);
    if (!compiled->code) {
        m_error = QStringLiteral("%1 at offset %2").arg(pcreErrorText(errorCode)).arg(errorOffset);
        warnOnce(m_error);
        return;
    }
    compiled->context = pcre2_match_context_create(nullptr);
    compiled->matchData = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (!compiled->context || !compiled->matchData) {
        m_error = QStringLiteral("out of memory");
        return;
    }
    pcre2_set_match_limit(compiled->context, MatchLimit);
    pcre2_set_depth_limit(compiled->context, DepthLimit);
    pcre2_set_heap_limit(compiled->context, HeapLimitKiB);
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &compiled->captureCount);
    // Stored last, so a set m_compiled means that all its parts exist and the limits are in force.
    m_compiled = std::move(compiled);
}

void ActionRegularExpression::warnOnce(const QString &what) const
{
    if (m_warned)
        return;
    m_warned = true;
    qCWarning(actionsLog).noquote() << "Regular expression" << m_pattern.left(80)
                                    << "gives no match:" << what;
}

std::optional<ActionRegularExpression::Match>
ActionRegularExpression::match(const QString &subject) const
{
    if (!m_compiled)
        return std::nullopt;
    const int rc = pcre2_match(m_compiled->code, pcreText(subject), PCRE2_SIZE(subject.size()), 0,
                               0, m_compiled->matchData, m_compiled->context);
    if (rc < 0) {
        if (rc != PCRE2_ERROR_NOMATCH)
            warnOnce(pcreErrorText(rc));
        return std::nullopt;
    }
    const PCRE2_SIZE *offsets = pcre2_get_ovector_pointer(m_compiled->matchData);
    // The offsets are unsigned, so the subtraction below would wrap round in this case.
    if (offsets[1] < offsets[0]) // \K can put the start after the end
        return Match{qsizetype(offsets[0]), 0};
    return Match{qsizetype(offsets[0]), qsizetype(offsets[1] - offsets[0])};
}

QString ActionRegularExpression::replaced(const QString &subject, const QString &replacement) const
{
    if (!m_compiled)
        return subject;
    const std::vector<ReplacementReference> references =
            replacementReferences(replacement, m_compiled->captureCount);
    const PCRE2_SPTR text = pcreText(subject);
    const auto size = PCRE2_SIZE(subject.size());
    QString result;
    PCRE2_SIZE copied = 0;
    PCRE2_SIZE offset = 0;
    uint32_t options = 0;
    // Each round copies the text before a match and then the replacement. For "x*" on "ab" with
    // "-", the empty matches at 0, 1 and 2 give "-a-b-". The offset may equal the size, which
    // allows the match at the end.
    while (offset <= size) {
        const int rc = pcre2_match(m_compiled->code, text, size, offset, options,
                                   m_compiled->matchData, m_compiled->context);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (options == 0 || offset >= size)
                break;
            // No non-empty match where the last empty one was: step over one character.
            offset += subject.at(qsizetype(offset)).isHighSurrogate() && offset + 1 < size ? 2 : 1;
            options = 0;
            continue;
        }
        if (rc < 0) {
            warnOnce(pcreErrorText(rc));
            return subject;
        }
        const PCRE2_SIZE *offsets = pcre2_get_ovector_pointer(m_compiled->matchData);
        const PCRE2_SIZE start = offsets[0];
        const PCRE2_SIZE end = offsets[1];
        if (end < start || start < copied)
            break; // \K tricks; nothing sound to replace beyond here
        result += QStringView(subject).mid(qsizetype(copied), qsizetype(start - copied));
        qsizetype from = 0;
        for (const ReplacementReference &reference : references) {
            result += QStringView(replacement).mid(from, reference.position - from);
            const PCRE2_SIZE groupStart = offsets[2 * reference.group];
            const PCRE2_SIZE groupEnd = offsets[2 * reference.group + 1];
            // A group that took no part adds nothing. For (a)|(b), the subject "a" gives rc 2, so
            // group 2 is out of reach; the subject "b" gives rc 3 and group 1 is unset.
            if (reference.group < uint32_t(rc) && groupStart != PCRE2_UNSET && groupEnd >= groupStart)
                result += QStringView(subject).mid(qsizetype(groupStart),
                                                   qsizetype(groupEnd - groupStart));
            from = reference.position + reference.length;
        }
        result += QStringView(replacement).mid(from);
        copied = end;
        offset = end;
        // After an empty match the same offset is searched once more, for a non-empty match
        // starting right there. Without these options the same empty match would come back without
        // end.
        options = start == end ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    result += QStringView(subject).mid(qsizetype(copied));
    return result;
}
