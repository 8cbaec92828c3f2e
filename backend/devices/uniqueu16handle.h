// A reservation of a 16-bit value that no other gateway holds at the same time, handed
// out by the host devices controller. Move-only: the holder releases the value exactly
// once, when the handle is destroyed or overwritten; a moved-from handle holds nothing.
// Used in the thread of the gateways (the server instance's thread).
#pragma once

#include <QtGlobal>

#include <functional>

class UniqueU16Handle
{
public:
    using Release = std::function<void(quint16)>;

    UniqueU16Handle() = default;
    UniqueU16Handle(quint16 value, Release release);
    ~UniqueU16Handle();

    UniqueU16Handle(UniqueU16Handle &&other) noexcept;
    UniqueU16Handle &operator=(UniqueU16Handle &&other) noexcept;
    UniqueU16Handle(const UniqueU16Handle &) = delete;
    UniqueU16Handle &operator=(const UniqueU16Handle &) = delete;

    quint16 value() const { return m_value; }
    // Whether the handle still holds a reservation.
    bool holds() const { return bool(m_release); }

private:
    void releaseHeld();

    quint16 m_value = 0;
    Release m_release;
};
