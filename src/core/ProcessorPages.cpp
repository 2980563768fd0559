#include "core/ProcessorPages.h"

namespace {

ProcessorPages* s_pages = nullptr;

} // namespace

ProcessorPages::~ProcessorPages()
{
    if (s_pages == this)
        s_pages = nullptr;
}

ProcessorPages* ProcessorPages::Instance()
{
    return s_pages;
}

ProcessorPages* ProcessorPages::SetInstance(ProcessorPages* pages)
{
    ProcessorPages* previous = s_pages;
    s_pages = pages;
    return previous;
}
