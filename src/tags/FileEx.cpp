#include "tags/FileEx.h"

#include <unistd.h>

template <class F>
bool FileBase<F>::SetLength(wxFileOffset length)
{
    if (!this->IsOpened() || length < 0)
        return false;
    return ::ftruncate(this->fd(), off_t(length)) == 0;
}

template <class F>
bool FileBase<F>::SeekTo(wxFileOffset pos)
{
    return pos >= 0 && this->Seek(pos, wxFromStart) == pos;
}

template <class F>
bool FileBase<F>::ReadExact(void* buffer, std::size_t count)
{
    char* p = static_cast<char*>(buffer);
    while (count > 0) {
        ssize_t n = this->Read(p, count);
        if (n == wxInvalidOffset || n <= 0)
            return false;
        p += n;
        count -= std::size_t(n);
    }
    return true;
}

template <class F>
bool FileBase<F>::WriteExact(const void* buffer, std::size_t count)
{
    return count == 0 || this->Write(buffer, count) == count;
}

template <class F>
bool FileBase<F>::InsertFreeSpace(wxFileOffset ofs, wxFileOffset spaceSize)
{
    // Built with the MPEG header and end-of-file probes.
    return false;
}

template class FileBase<wxFile>;
