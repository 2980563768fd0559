/*
 * Holds one process-wide ProcessorPanes pointer. SetInstance swaps it and returns the old one, and
 * destroying the current instance clears it.
 */
#include "app/ProcessorPanes.h"

namespace {

ProcessorPanes* s_panes = nullptr;

} // namespace

ProcessorPanes::~ProcessorPanes()
{
    if (s_panes == this)
        s_panes = nullptr;
}

ProcessorPanes* ProcessorPanes::Instance()
{
    return s_panes;
}

ProcessorPanes* ProcessorPanes::SetInstance(ProcessorPanes* panes)
{
    ProcessorPanes* previous = s_panes;
    s_panes = panes;
    return previous;
}
