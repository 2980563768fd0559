#pragma once

#include <wx/debug.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <vector>

// The pictures or the lyrics of a tag: a list of handles beside the marker
// field (16 Art, 15 Lyrics) that holds "1" while the list has an item. Every
// tag class keeps its items in a vector and edits them through this one place,
// so that the marker and the list cannot part.
//
// A list refers to the owner's vector and marker for the span of one
// operation. name is the vector as the owner calls it, for the messages of
// failed index checks.
template <class T>
class MarkedItemList {
public:
    using Mark = std::function<void(const wxString& marker)>;

    MarkedItemList(std::vector<T>& items, const char* name, Mark mark)
        : m_items(items), m_name(name), m_mark(std::move(mark))
    {
    }

    // The item, or one without data (which callers skip) for a bad index.
    static T At(const std::vector<T>& items, std::size_t i, const char* name)
    {
        if (i < items.size())
            return items[i];
        wxFAIL_MSG(wxString::Format("i < %s.size()", name));
        T none;
        none.reset();
        return none;
    }

    // Appends the handle itself (sharing its data); returns its index.
    int add(const T& item)
    {
        m_items.push_back(item);
        m_mark("1");
        return int(m_items.size()) - 1;
    }

    // Stores an independent copy: whoever holds the old handle keeps its data.
    bool replace(std::size_t i, const T& item)
    {
        wxCHECK_MSG(i < m_items.size(), false, wxString::Format("i < %s.size()", m_name));
        m_items[i] = item.clone();
        return true;
    }

    // The index the item sharing item's data had, -1 when none does.
    int removeByData(const T& item)
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].sharesDataWith(item)) {
                erase(i);
                return int(i);
            }
        }
        return -1;
    }

    bool remove(std::size_t i)
    {
        wxCHECK_MSG(i < m_items.size(), false, wxString::Format("i < %s.size()", m_name));
        erase(i);
        return true;
    }

    // Inserting at the count appends.
    bool insert(std::size_t i, const T& item)
    {
        wxCHECK_MSG(i <= m_items.size(), false, wxString::Format("i <= %s.size()", m_name));
        m_items.insert(m_items.begin() + std::ptrdiff_t(i), item);
        m_mark("1");
        return true;
    }

    // The marker is cleared even when the list was empty already.
    void clear()
    {
        m_items.clear();
        m_mark(wxString());
    }

private:
    void erase(std::size_t i)
    {
        m_items.erase(m_items.begin() + std::ptrdiff_t(i));
        if (m_items.empty())
            m_mark(wxString());
    }

    std::vector<T>& m_items;
    const char* m_name;
    Mark m_mark;
};
