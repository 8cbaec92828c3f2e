// Renders the mustache templates of device entry names and connection titles against a
// variant map. `renderMustache` is reentrant; a `MustacheTemplate` belongs to one thread
// at a time.
#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

namespace Model {

// A template parsed once and rendered against many contexts: the client's device lists
// render one title per device with the template of its type.
// The result is plain text: values are inserted as they are, without HTML escaping.
// Variables and sections are supported; partials are not. A template that does not
// parse warns once in the log and renders an empty text.
class MustacheTemplate
{
public:
    explicit MustacheTemplate(const QString &templateText);
    ~MustacheTemplate();
    MustacheTemplate(MustacheTemplate &&other) noexcept;
    MustacheTemplate &operator=(MustacheTemplate &&other) noexcept;

    const QString &text() const { return m_text; }
    bool isValid() const;
    // The parser's message; empty for a valid template.
    QString errorMessage() const;

    // An empty text for a template that does not parse or render, with the message in
    // error when given.
    QString render(const QVariantMap &context, QString *error = nullptr);

private:
    struct Compiled;
    QString m_text;
    std::unique_ptr<Compiled> m_compiled;
};

// Parses and renders once, as MustacheTemplate does.
QString renderMustache(const QString &templateText, const QVariantMap &context,
                       QString *error = nullptr);

} // namespace Model
