#pragma once

#include "web/RecordCache.h"

#include <wx/string.h>

#include <string>

class CacheFile;

// Value of the release cache: the cover-product item id and the Discogs
// release reference that a MusicBrainz release names; either may be empty.
struct CoverIdEntry {
    wxString productItemId;
    wxString discogsRelease;

    static bool Read(CacheFile& file, CoverIdEntry& entry);
    void write(std::string& out) const;
    bool keep() const { return !productItemId.empty() || !discogsRelease.empty(); }
};

// MusicBrainz release id -> CoverIdEntry, "cvr.cache", 2000 entries.
class CoverIdCache {
public:
    static CoverIdCache& Get();

    void load() { m_records.load(); }
    void ensureLoaded() { m_records.ensureLoaded(); }
    void save() { m_records.save(); }
    void write() const { m_records.write(); }

    bool exist(const wxString& releaseId) const { return m_records.exist(releaseId); }
    CoverIdEntry get(const wxString& releaseId) { return m_records.get(releaseId); }
    void set(const wxString& releaseId, const wxString& productItemId, const wxString& discogsRelease)
    {
        m_records.set(releaseId, CoverIdEntry{productItemId, discogsRelease});
    }

    const RecordCache<CoverIdEntry>& records() const { return m_records; }

    static constexpr std::size_t Limit = 2000;

    CoverIdCache() : m_records("cvr.cache", Limit) {}

private:
    RecordCache<CoverIdEntry> m_records;
};
