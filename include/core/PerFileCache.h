#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <vector>

// A process-wide vector with one entry per file number of the loaded folder,
// where the web look-ups keep what they learnt about a file (fingerprints,
// identifiers) until the next folder load. Created empty on first use; the
// file collection sizes it to the folder at every successful load and deletes
// it at the end.
template <class Name, std::size_t Values>
class PerFileCache {
public:
    using Entry = std::array<wxString, Values>;
    using Entries = std::vector<Entry>;

    static Entries* Instance()
    {
        if (!m_entries)
            m_entries = new Entries;
        return m_entries;
    }
    static bool Exists() { return m_entries != nullptr; }
    static void Destroy()
    {
        delete m_entries;
        m_entries = nullptr;
    }
    // Forgets every entry and gives each of count file numbers an empty one.
    static void Reset(std::size_t count)
    {
        Entries* entries = Instance();
        entries->clear();
        entries->resize(count);
    }

private:
    static inline Entries* m_entries = nullptr;
};

// Per file: two texts of the fingerprint look-up.
using AidFingerprintCache = PerFileCache<struct AidFingerprintCacheName, 2>;
// Per file: three texts of the fingerprint service's answer.
using AidCache = PerFileCache<struct AidCacheName, 3>;
// Per file: three texts of the second fingerprint client's answer.
using LastfmCache = PerFileCache<struct LastfmCacheName, 3>;
