#pragma once

#include <wx/string.h>

#include <cstddef>
#include <memory>

// Characters decoded one by one into room of a known bound, then made into a
// wxString at once. Appended to a wxString, each character would check the
// room and move the terminator; here it is one store, and the text one copy.
// Short texts (nearly all tag values) use room on the stack.
class WideBuffer {
public:
    static constexpr std::size_t InlineSize = 256;

    // capacity: the most characters that will be pushed.
    explicit WideBuffer(std::size_t capacity)
    {
        if (capacity > InlineSize) {
            m_heap.reset(new wchar_t[capacity]);
            m_chars = m_heap.get();
        }
    }
    WideBuffer(const WideBuffer&) = delete;
    WideBuffer& operator=(const WideBuffer&) = delete;

    void push(wchar_t ch) { m_chars[m_size++] = ch; }
    std::size_t size() const { return m_size; }
    wxString text() const { return wxString(m_chars, m_size); }

private:
    wchar_t m_inline[InlineSize];
    std::unique_ptr<wchar_t[]> m_heap;
    wchar_t* m_chars = m_inline;
    std::size_t m_size = 0;
};
