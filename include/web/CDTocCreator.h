#pragma once

#include <memory>
#include <vector>

class CDToc;

// Builds the table of contents of a list of loaded files (file numbers in
// track order): from the first MCDI frame that fits the list, or from the
// files' playing times.
class CDTocCreator {
public:
    CDTocCreator() = default;
    // A creator that already holds a table.
    explicit CDTocCreator(std::shared_ptr<CDToc> toc) : m_toc(std::move(toc)) {}

    // The TOC of the first file whose MCDI frame lists exactly one start per
    // file plus the lead-out; false, building nothing, when none does.
    bool createFromMcdi(const std::vector<int>& fnums);
    // The files taken as consecutive tracks of their playing times.
    void createFromDurations(const std::vector<int>& fnums);
    // createFromMcdi, else createFromDurations.
    void create(const std::vector<int>& fnums);

    // Null until a build.
    std::shared_ptr<CDToc> toc() const { return m_toc; }

private:
    std::shared_ptr<CDToc> m_toc;
};
