// A QML proxy that shows only the rows of a uid-keyed model whose uid is in a given set:
// element "UidFilterProxyModel" of the import "UidFilterProxyModel" 0.1. Sorting and proxy
// roles stay the base's; its own filters are not applied. The row reads the role named by
// filterRoleName, or with none every role, as text (a uid in its braced form) and passes on
// an exact match. With the filter enabled, an empty set shows nothing.
// Writes of allowedUids and filterEnabled re-filter only once QML completed the element.
// GUI thread only.
#pragma once

#include "models/qqmlsortfilterproxymodel.h"

#include <QSet>
#include <QStringList>

class UidFilterProxyModel : public qqsfpm::QQmlSortFilterProxyModel
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
            QStringList allowedUids READ allowedUids WRITE setAllowedUids NOTIFY allowedUidsChanged)
    Q_PROPERTY(bool filterEnabled READ filterEnabled WRITE setFilterEnabled NOTIFY
                       filterEnabledChanged)

public:
    explicit UidFilterProxyModel(QObject *parent = nullptr);

    // Each member once, in no set order.
    QStringList allowedUids() const;
    void setAllowedUids(const QStringList &uids);
    bool filterEnabled() const { return m_filterEnabled; }
    // Notifies on every write, also of the same value.
    void setFilterEnabled(bool enabled);

    void classBegin() override;
    void componentComplete() override;

signals:
    void allowedUidsChanged();
    void filterEnabledChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QSet<QString> m_allowedUids;
    bool m_filterEnabled = true;
    bool m_completed = false;
};
