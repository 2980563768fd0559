/*
 * Keeps a list of file states in which removal only flags an entry and lowers a count of live
 * entries, compacting the list once flagged entries pile up. An index from file number to list
 * positions is built the first time states are removed by number. After that, add,
 * removeSavedFiles and compaction keep it in step. removeSavedFiles drops states whose file the
 * collection no longer has or no longer marks modified.
 */
#include "core/FcState.h"

#include "core/FilesCollection.h"
#include "tags/MP3File.h"

#include <wx/debug.h>

#include <algorithm>

FcState::FcState() : m_data(std::make_shared<Data>()) {}

void FcState::add(const FileState& state)
{
    Data& d = *m_data;
    // Positions are recorded only once the index exists; before that, remove builds it from the
    // live entries.
    if (d.indexed)
        d.index[state.fnum()].push_back(d.states.size());
    d.states.push_back(state);
    d.removed.push_back(0);
    ++d.live;
}

std::vector<FileState> FcState::states() const
{
    std::vector<FileState> states;
    states.reserve(m_data->live);
    forEach([&states](const FileState& state) { states.push_back(state); });
    return states;
}

void FcState::buildIndex() const
{
    Data& d = *m_data;
    d.index.clear();
    for (std::size_t i = 0; i < d.states.size(); ++i)
        if (!d.removed[i])
            d.index[d.states[i].fnum()].push_back(i);
    d.indexed = true;
}

void FcState::markRemoved(std::size_t i) const
{
    Data& d = *m_data;
    d.removed[i] = 1;
    --d.live;
}

void FcState::compactIfSparse() const
{
    Data& d = *m_data;
    const std::size_t dead = d.states.size() - d.live;
    // Compaction waits until at least 64 entries are dead and they are no fewer than the live
    // ones: 40 dead of 100 returns, while 70 dead of 100 compacts to 30.
    if (dead < 64 || dead < d.live)
        return;
    std::vector<FileState> kept;
    kept.reserve(d.live);
    for (std::size_t i = 0; i < d.states.size(); ++i)
        if (!d.removed[i])
            kept.push_back(d.states[i]);
    d.states.swap(kept);
    d.removed.assign(d.states.size(), 0);
    // Compaction shifts every later position, so the index is rebuilt rather than patched.
    if (d.indexed)
        buildIndex();
}

void FcState::removeSavedFiles(const FilesCollection* fc)
{
    wxCHECK_RET(fc, "fc");
    Data& d = *m_data;
    for (std::size_t i = 0; i < d.states.size(); ++i) {
        if (d.removed[i])
            continue;
        const MP3File* file = fc->file(d.states[i].fnum());
        if (!file || !file->isModified()) {
            if (d.indexed) {
                auto& positions = d.index[d.states[i].fnum()];
                // The position leaves the index before its entry is flagged, so the index holds
                // only live positions.
                positions.erase(std::remove(positions.begin(), positions.end(), i), positions.end());
            }
            markRemoved(i);
        }
    }
    compactIfSparse();
}

void FcState::remove(std::int32_t fnum)
{
    if (!m_data->indexed)
        buildIndex();
    auto it = m_data->index.find(fnum);
    if (it == m_data->index.end())
        return;
    // The index lists only live positions, so each entry here is flagged and counted down once.
    for (std::size_t i : it->second)
        markRemoved(i);
    m_data->index.erase(it);
    compactIfSparse();
}

MemSize FcState::memSize() const
{
    if (!m_data)
        return 8;
    MemSize size = 36;
    forEach([&size](const FileState& state) { size += state.memSize(); });
    return size;
}
