#include "model/jsonapientitylist.h"

#include <QCalendar>
#include <QtGlobal>
#include <QVariantList>
#include <QVariantMap>

using namespace Qt::StringLiterals;

void JsonAPI::detail::warnMissingFunction(const char *conversion, std::size_t count)
{
    qWarning("%s: no conversion function given, %zu record(s) dropped", conversion, count);
}

namespace JsonAPI::Fault {

namespace {

class FaultList
{
public:
    void add(const Model::Fault &fault)
    {
        m_byUid.insert(fault.byUid.toString(QUuid::WithBraces), QVariantList{faultToMap(fault)});
    }

    QVariant toVariant() const
    {
        Entity entity(u"faults"_s, u"1"_s);
        entity.setAttribute(u"by_uid"_s, m_byUid);
        return entity.toVariant();
    }

private:
    QVariantMap m_byUid;
};

template<typename Iterator>
QVariant listOf(Iterator begin, Iterator end)
{
    FaultList list;
    for (auto it = begin; it != end; ++it)
        list.add(*it);
    return list.toVariant();
}

} // namespace

QVariantMap faultToMap(const Model::Fault &fault)
{
    return {
            {u"time"_s, fault.time.toString(u"yyyy-MM-dd HH:mm:ss"_s, QCalendar())},
            {u"error_code"_s, int(fault.errorCode)},
            {u"detail_code"_s, fault.detailCode},
    };
}

QVariant faultsToVariant(QHash<QUuid, Model::Fault>::const_iterator begin,
                         QHash<QUuid, Model::Fault>::const_iterator end)
{
    return listOf(begin, end);
}

QVariant faultsToVariant(const Model::Fault *begin, const Model::Fault *end)
{
    return listOf(begin, end);
}

QVariant faultsToVariant(std::vector<Model::Fault>::const_iterator begin,
                         std::vector<Model::Fault>::const_iterator end)
{
    return listOf(begin, end);
}

} // namespace JsonAPI::Fault
