#include "conversion/mustachetemplate.h"

#include <QDebug>
#include <QUrl>
#include <QUuid>

#include <kainjow/mustache.hpp>

namespace Model {

namespace {

using Data = kainjow::mustache::data;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Values that Qt treats as absent or empty are left out of the context, so that an
// inverted section such as {{^data.name}} renders for an empty or missing name alike.
std::optional<Data> toData(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return Data(value.toBool());
    case QMetaType::QVariantMap: {
        Data object(Data::type::object);
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (auto data = toData(it.value()))
                object.set(utf8(it.key()), *data);
        }
        return object;
    }
    case QMetaType::QVariantHash: {
        Data object(Data::type::object);
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it) {
            if (auto data = toData(it.value()))
                object.set(utf8(it.key()), *data);
        }
        return object;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Data list(Data::type::list);
        for (const QVariant &element : value.toList()) {
            if (auto data = toData(element))
                list.push_back(*data);
        }
        return list;
    }
    case QMetaType::QUuid:
        return Data(utf8(value.toUuid().toString()));
    case QMetaType::QUrl:
        return Data(utf8(value.toUrl().toString()));
    default:
        break;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return Data(utf8(text));
}

// Partials are not offered: a partial tag would render a context value, which may come
// from a user, as a template of its own.
class ContextWithoutPartials : public kainjow::mustache::context<std::string>
{
public:
    using context::context;
    const Data *get_partial(const std::string &) const override { return nullptr; }
};

} // namespace

struct MustacheTemplate::Compiled
{
    explicit Compiled(const std::string &text)
        : renderer(text)
    {
        // Entry names are shown as plain text, where an escaped "&amp;" would be shown as is.
        renderer.set_custom_escape([](const std::string &value) { return value; });
    }
    kainjow::mustache::mustache renderer;
};

MustacheTemplate::MustacheTemplate(const QString &templateText)
    : m_text(templateText)
    , m_compiled(std::make_unique<Compiled>(utf8(templateText)))
{
    if (!isValid())
        qWarning() << "Template" << templateText << "does not render:" << errorMessage();
}

MustacheTemplate::~MustacheTemplate() = default;
MustacheTemplate::MustacheTemplate(MustacheTemplate &&other) noexcept = default;
MustacheTemplate &MustacheTemplate::operator=(MustacheTemplate &&other) noexcept = default;

bool MustacheTemplate::isValid() const
{
    return m_compiled && m_compiled->renderer.is_valid();
}

QString MustacheTemplate::errorMessage() const
{
    return m_compiled ? QString::fromStdString(m_compiled->renderer.error_message()) : QString();
}

QString MustacheTemplate::render(const QVariantMap &context, QString *error)
{
    if (!isValid()) {
        if (error)
            *error = errorMessage();
        return {};
    }
    const Data data = toData(context).value_or(Data(Data::type::object));
    ContextWithoutPartials renderContext(&data);
    const std::string rendered = m_compiled->renderer.render(renderContext);
    if (!isValid()) {
        // A failure while rendering leaves the parsed template unusable: say so once.
        qWarning() << "Template" << m_text << "does not render:" << errorMessage();
        if (error)
            *error = errorMessage();
        return {};
    }
    if (error)
        error->clear();
    return QString::fromStdString(rendered);
}

QString renderMustache(const QString &templateText, const QVariantMap &context, QString *error)
{
    return MustacheTemplate(templateText).render(context, error);
}

} // namespace Model
