/*
 * Holds one registered ProcessorPages as the process-wide instance and uses it to decide whether a
 * page command or the apply command is enabled. SetInstance swaps the pointer and returns the old
 * one. A destroyed object clears the pointer only if it is still the registered one.
 */
#include "core/ProcessorPages.h"

namespace {

ProcessorPages* s_pages = nullptr;

// The identifier of the page at a position; 0 for none.
int pageIdAt(int position)
{
    return position >= ProcessorPages::TagPage && position <= ProcessorPages::FillTagPage
               ? ProcessorPages::TagPageId + position
               : 0;
}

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

bool ProcessorPages::IsCommandEnabled(int id)
{
    const bool page = id >= TagPageId && id <= FillTagPageId;
    // Commands other than the page and apply commands are always enabled. With no registered
    // instance, those commands are all disabled.
    if (!page && id != ApplyId)
        return true;
    const ProcessorPages* pages = Instance();
    if (!pages)
        return false;
    if (page)
        return pages->hasPage(id);
    // The Tag page has nothing to apply.
    const int active = pages->activePage();
    return active != TagPage && pages->hasPage(pageIdAt(active));
}
