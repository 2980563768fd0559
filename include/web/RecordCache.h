#pragma once

#include "web/CacheFile.h"
#include "web/CacheFolder.h"

#include <wx/string.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <string>

// A least-recently-used map of keys to records of N strings, kept in an index
// file of the cache folder. m_order is the recency order: the front is
// evicted first, the back was stored or read last. A key stored twice keeps
// both positions (the first one evicted takes the entry with it).
//
// The file is read at the first use in a run (ensureLoaded) and written at
// exit (save); a cache that was not loaded in the run leaves its file alone,
// so the records of a run that never looked anything up are kept.
template <typename Value>
class RecordCache {
public:
    RecordCache(const wxString& fileName, std::size_t limit) : m_fileName(fileName), m_limit(limit) {}

    void load()
    {
        m_cache.clear();
        m_order.clear();
        m_loaded = true;
        CacheFile file;
        if (!file.open(filePath()))
            return;
        wxString key;
        while (m_order.size() < m_limit && file.next(key) && !key.empty()) {
            Value value;
            if (!Value::Read(file, value))
                break;
            if (!value.keep())
                continue;
            m_cache[key] = value;
            m_order.push_back(key);
        }
    }

    void ensureLoaded()
    {
        if (!m_loaded)
            load();
    }

    // Writes the cache from the front of the order to its back and empties it;
    // does nothing to the file when the cache was not loaded in this run.
    void save()
    {
        write();
        m_cache.clear();
        m_order.clear();
        m_loaded = false;
    }

    // Writes the cache as save() does and keeps it (at the end of a look-up,
    // so that what a run fetched survives a crash).
    void write() const
    {
        if (m_loaded) {
            std::string bytes;
            for (const wxString& key : m_order) {
                CacheFile::Put(bytes, key);
                const auto found = m_cache.find(key);
                (found != m_cache.end() ? found->second : Value()).write(bytes);
            }
            const wxString path = filePath();
            if (!path.empty())
                CacheFile::Write(path, bytes);
        }
    }

    bool exist(const wxString& key) const { return !key.empty() && m_cache.count(key) != 0; }

    // The entry of key, which moves to the back of the order; an empty value
    // when the cache does not hold key.
    Value get(const wxString& key)
    {
        const auto found = m_cache.find(key);
        if (key.empty() || found == m_cache.end())
            return Value();
        const auto pos = std::find(m_order.begin(), m_order.end(), key);
        if (pos != m_order.end())
            m_order.erase(pos);
        m_order.push_back(key);
        return found->second;
    }

    void set(const wxString& key, const Value& value)
    {
        if (key.empty())
            return;
        if (m_order.size() >= m_limit) {
            m_cache.erase(m_order.front());
            m_order.pop_front();
        }
        m_cache[key] = value;
        m_order.push_back(key);
    }

    void remove(const wxString& key)
    {
        const auto pos = std::find(m_order.begin(), m_order.end(), key);
        if (pos == m_order.end())
            return;
        m_order.erase(pos);
        m_cache.erase(key);
    }

    bool loaded() const { return m_loaded; }
    const std::deque<wxString>& order() const { return m_order; }
    std::size_t entries() const { return m_cache.size(); }
    std::size_t limit() const { return m_limit; }
    // The index file; empty when the caches are off.
    wxString filePath() const
    {
        const wxString folder = CacheFolder::Path();
        return folder.empty() ? wxString() : folder + "/" + m_fileName;
    }

private:
    wxString m_fileName;
    std::size_t m_limit;
    std::map<wxString, Value> m_cache;
    std::deque<wxString> m_order;
    bool m_loaded = false;
};
