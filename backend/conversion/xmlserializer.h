// One element kind of the legacy documents: readers filed by the format version from
// which they apply, and the one writer of the current form. Serializers are global
// constants built at start-up and only read afterwards, so any thread may use them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace XmlAPI {

template<typename T, typename E, typename W = std::function<E(const T &)>>
class Serializer
{
public:
    using Reader = std::function<T(const E &, int)>;
    using Readers = std::map<int, Reader>;

    Serializer(W writer, Readers readers)
        : writer(std::move(writer))
        , readers(std::make_shared<const Readers>(std::move(readers)))
    { }

    // The reader filed under the greatest version not above the document's, called
    // with the document's own version; the default record when there is none.
    T fromXml(const E &element, int documentVersion) const
    {
        auto reader = readers->upper_bound(documentVersion);
        if (reader == readers->begin())
            return T();
        return std::prev(reader)->second(element, documentVersion);
    }

    // Whether a reader applies to documents of this version.
    bool hasReader(int documentVersion) const
    {
        return readers->upper_bound(documentVersion) != readers->begin();
    }

    // Always the current form; the arguments after the record are the writer's own
    // (the document that creates the element, for the XML kinds).
    template<typename... Args>
    E toXml(const T &record, Args &&...args) const
    {
        return writer(record, std::forward<Args>(args)...);
    }

    W writer;
    // Shared between copies: copies are cheap and passed by value.
    std::shared_ptr<const Readers> readers;
};

} // namespace XmlAPI
