// The Material settings that Qt 6.5 adds to Qt Quick Controls' Material attached type and that
// Qt 6.4 lacks: the text fields' container style and the rounding of popups. Attached to an item
// as EM.MaterialStyle; unlike Material's own attached properties, a value is read on the item
// it was set on and never passes to the item's children, because each field decides its own look.
#pragma once

#include <QObject>
#include <QtQml/qqml.h>

class MaterialStyle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ContainerStyle containerStyle READ containerStyle WRITE setContainerStyle NOTIFY
                   containerStyleChanged)
    Q_PROPERTY(RoundedScale roundedScale READ roundedScale WRITE setRoundedScale NOTIFY
                   roundedScaleChanged)
    // The corner radius in pixels that roundedScale stands for.
    Q_PROPERTY(int radius READ radius NOTIFY roundedScaleChanged)
    QML_ELEMENT
    QML_UNCREATABLE("MaterialStyle is an attached property")
    QML_ATTACHED(MaterialStyle)

public:
    enum ContainerStyle { Filled, Outlined };
    Q_ENUM(ContainerStyle)

    // Qt 6.5's names; each value is its corner radius in pixels.
    enum RoundedScale {
        NotRounded = 0,
        ExtraSmallScale = 4,
        SmallScale = 8,
        MediumScale = 12,
        LargeScale = 16,
        ExtraLargeScale = 28,
        FullScale = 1000
    };
    Q_ENUM(RoundedScale)

    explicit MaterialStyle(QObject *parent = nullptr);

    static MaterialStyle *qmlAttachedProperties(QObject *object);

    ContainerStyle containerStyle() const { return m_containerStyle; }
    void setContainerStyle(ContainerStyle style);
    RoundedScale roundedScale() const { return m_roundedScale; }
    void setRoundedScale(RoundedScale scale);
    int radius() const { return static_cast<int>(m_roundedScale); }

signals:
    void containerStyleChanged();
    void roundedScaleChanged();

private:
    ContainerStyle m_containerStyle = Filled;
    RoundedScale m_roundedScale = NotRounded;
};
