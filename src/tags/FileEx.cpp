#include "tags/FileEx.h"

namespace {

int g_failAt = 0;
int g_count = 0;
int g_error = 0;
bool g_sticky = false;
bool g_hit = false;

} // namespace

bool FileFaults::s_armed = false;

void FileFaults::failNth(int n, int error, bool sticky)
{
    g_failAt = n;
    g_count = 0;
    g_error = error;
    g_sticky = sticky;
    g_hit = false;
    s_armed = n > 0;
}

void FileFaults::disarm()
{
    s_armed = false;
    g_failAt = 0;
}

int FileFaults::count()
{
    return g_count;
}

bool FileFaults::hit()
{
    return g_hit;
}

bool FileFaults::failsNow(Operation)
{
    ++g_count;
    if (g_count == g_failAt || (g_sticky && g_count > g_failAt)) {
        g_hit = true;
        errno = g_error;
        return true;
    }
    return false;
}

template class FileBase<wxFile>;
template class FileTailCache<wxFile>;
