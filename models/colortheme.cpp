/*
 * Works out the lamp and mixing colours behind the palette. brightnessToColor settles both ends
 * itself and reads the process-wide power scale only for 1 to 99; blend depends on its arguments
 * alone. The theme chooses only the colour of a lamp that is off, so one scale serves both themes.
 */
#include "models/colortheme.h"

#include <QDebug>
#include <QJSEngine>
#include <QMap>
#include <QtQml>

#include <cmath>
#include <iterator>
#include <mutex>

namespace {

// Stop → colour, shared by every theme object of the process.
QMap<int, QColor> powerScale;
std::once_flag powerScaleBuilt;

} // namespace

ColorTheme::ColorTheme(QObject *parent)
    : QObject(parent)
    , m_offLight(0xd0, 0xd5, 0xd9)
    , m_offDark(0xb2, 0xb7, 0xbb)
    , m_stop20(0xf2, 0x48, 0x41)
    , m_stop40(0xff, 0x79, 0x00)
    , m_stop60(0xff, 0xb0, 0x00)
    , m_stop80(0xff, 0xe5, 0x00)
    , m_stop100(0x00, 0xc3, 0x4a)
{ }

void ColorTheme::setTheme(Theme theme)
{
    qDebug() << theme;
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
}

QColor ColorTheme::brightnessToColor(int brightness) const
{
    if (brightness <= 0)
        return m_theme == ThemeLight ? m_offLight : m_offDark;
    if (brightness >= 100)
        return m_stop100;

    // The stops are the same constants in each instance, so it does not matter whose call fills
    // the map.
    std::call_once(powerScaleBuilt, [this] {
        powerScale.insert(0, m_stop20.darker(200));
        powerScale.insert(20, m_stop20);
        powerScale.insert(40, m_stop40);
        powerScale.insert(60, m_stop60);
        powerScale.insert(80, m_stop80);
        powerScale.insert(100, m_stop100);
    });

    // Read through a const reference: a shared map must never detach under a reader.
    const QMap<int, QColor> &scale = powerScale;
    // Brightness is 1 to 99 here, so a stop at or above it exists (100 at the latest) and stop 0
    // lies below the first one it can find.
    const auto next = scale.lowerBound(brightness);
    if (next.key() == brightness)
        return next.value();
    const auto previous = std::prev(next);
    // x is the weight of the lower stop. Brightness 50 lies between 40 and 60, so x = 10 / 20 =
    // 0.5, and green becomes 176 × 0.5 + 121 × 0.5 = 148.5, truncated to 148.
    const float x = float(next.key() - brightness) / float(next.key() - previous.key());
    const auto channel = [x](int nextValue, int previousValue) {
        return int(std::trunc(float(nextValue) * (1.0f - x) + float(previousValue) * x));
    };
    const QColor &to = next.value();
    const QColor &from = previous.value();
    return QColor(channel(to.red(), from.red()), channel(to.green(), from.green()),
                  channel(to.blue(), from.blue()));
}

QColor ColorTheme::blend(const QColor &first, const QColor &second, double mix) const
{
    const auto channel = [mix](float a, float b) {
        return float(double(a) * (1.0 - mix) + double(b) * mix);
    };
    return QColor::fromRgbF(channel(first.redF(), second.redF()),
                            channel(first.greenF(), second.greenF()),
                            channel(first.blueF(), second.blueF()),
                            channel(first.alphaF(), second.alphaF()));
}

void ColorTheme::registerQmlSingleton(ColorTheme *instance)
{
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    qmlRegisterSingletonInstance("colors", 1, 0, "Colors", instance);
}
