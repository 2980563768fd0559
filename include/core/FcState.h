#pragma once

#include "core/FileState.h"
#include "core/MemorySize.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class FilesCollection;

// The saved states of one command, in the order they were added. A file may
// have several states (a selection that comes back to a file after others);
// each is treated on its own. A handle: copies share the list.
//
// Removing the states of one file costs what that file has, not what the
// whole list has: saving files one by one after a command over thousands of
// files must not be quadratic.
class FcState : public MemorySize {
public:
    FcState();

    void add(const FileState& state);
    // The live states, in order.
    std::size_t size() const { return m_data->live; }
    bool empty() const { return m_data->live == 0; }
    std::vector<FileState> states() const;
    template <class F>
    void forEach(F f) const
    {
        const Data& d = *m_data;
        for (std::size_t i = 0; i < d.states.size(); ++i)
            if (!d.removed[i])
                f(d.states[i]);
    }
    template <class F>
    void forEachReverse(F f) const
    {
        const Data& d = *m_data;
        for (std::size_t i = d.states.size(); i-- > 0;)
            if (!d.removed[i])
                f(d.states[i]);
    }

    // Removes every state whose file is no longer modified.
    void removeSavedFiles(const FilesCollection* fc);
    // Removes every state of the file.
    void remove(std::int32_t fnum);

    // 36 plus the states' estimates; 8 for a handle without a list.
    MemSize memSize() const override;

    bool sameData(const FcState& other) const { return m_data == other.m_data; }

private:
    struct Data {
        std::vector<FileState> states;
        std::vector<char> removed;
        std::size_t live = 0;
        // Positions of each file's states; built on the first removal.
        bool indexed = false;
        std::unordered_map<std::int32_t, std::vector<std::size_t>> index;
    };
    void buildIndex() const;
    void markRemoved(std::size_t i) const;
    void compactIfSparse() const;

    std::shared_ptr<Data> m_data;
};
