/*
 * Holds the one shared object set; nested scopes must end in reverse order.
 */
#include "communicator/clientcontext.h"

ClientContext::Objects ClientContext::s_objects;

ClientContext::Scope::Scope(const Objects &objects)
    : m_previous(s_objects)
{
    s_objects = objects;
}

ClientContext::Scope::~Scope()
{
    s_objects = m_previous;
}
