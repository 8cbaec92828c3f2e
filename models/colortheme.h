// The client's small palette: six named colours, the light/dark switch and the colour scale
// of a lamp's power, for QML (the singleton "Colors" of "colors" 1.0) and for the native
// models that colour zones and schedule points. GUI thread; the shared scale is built once,
// guarded, and only read afterwards.
#pragma once

#include <QColor>
#include <QObject>

class QQmlEngine;

class ColorTheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor grey READ grey CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(Theme theme READ theme WRITE setTheme NOTIFY themeChanged)

public:
    enum Theme {
        ThemeLight = 0,
        ThemeDark = 1,
    };
    Q_ENUM(Theme)

    explicit ColorTheme(QObject *parent = nullptr);

    QColor blue() const { return QColor(0x14, 0x83, 0xdc); }
    QColor grey() const { return QColor(0xdd, 0xe1, 0xe4); }
    QColor green() const { return QColor(0x00, 0xa8, 0x4c); }
    QColor red() const { return QColor(0x99, 0x11, 0x0a); }
    QColor yellow() const { return QColor(0xe1, 0xe5, 0x00); }
    QColor orange() const { return QColor(0xff, 0x79, 0x00); }

    Theme theme() const { return m_theme; }
    // Logs every call, also one that changes nothing.
    void setTheme(Theme theme);

    // A lamp lit at `brightness` percent: the theme's off colour at 0 or below, full green
    // at 100 or above, between them the scale's stops interpolated channel by channel and
    // truncated. Bindings that must follow the theme read `theme` before they call it.
    Q_INVOKABLE QColor brightnessToColor(int brightness) const;
    // first × (1 − mix) + second × mix per channel, alpha included; mix is not clamped.
    Q_INVOKABLE QColor blend(const QColor &first, const QColor &second, double mix) const;

    // Registers `instance` as the singleton "Colors" of "colors" 1.0; the application keeps
    // it, the engines never delete it. It must outlive every engine that uses it.
    static void registerQmlSingleton(ColorTheme *instance);

signals:
    void themeChanged();

private:
    Theme m_theme = ThemeLight;
    const QColor m_offLight;
    const QColor m_offDark;
    const QColor m_stop20;
    const QColor m_stop40;
    const QColor m_stop60;
    const QColor m_stop80;
    const QColor m_stop100;
};
