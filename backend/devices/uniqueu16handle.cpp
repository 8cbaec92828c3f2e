/*
 * Ties a reserved value to the lifetime of one handle: destruction and move assignment both go
 * through releaseHeld, and an empty release function means nothing is held.
 */
#include "devices/uniqueu16handle.h"

#include <utility>

UniqueU16Handle::UniqueU16Handle(quint16 value, Release release)
    : m_value(value)
    , m_release(std::move(release))
{ }

UniqueU16Handle::~UniqueU16Handle()
{
    releaseHeld();
}

UniqueU16Handle::UniqueU16Handle(UniqueU16Handle &&other) noexcept
    : m_value(other.m_value)
    , m_release(std::exchange(other.m_release, nullptr))
{ }

UniqueU16Handle &UniqueU16Handle::operator=(UniqueU16Handle &&other) noexcept
{
    // Without this check a self-assignment would give up its own reservation.
    if (this != &other) {
        releaseHeld();
        m_value = other.m_value;
        m_release = std::exchange(other.m_release, nullptr);
    }
    return *this;
}

void UniqueU16Handle::releaseHeld()
{
    if (!m_release)
        return;
    // Emptied before the call, so a nested release finds nothing to do.
    const Release release = std::exchange(m_release, nullptr);
    release(m_value);
}
