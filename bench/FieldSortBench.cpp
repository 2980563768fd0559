// Sorts file numbers by a field, as the file table does when a column header
// is clicked, and prints rows per second for each kind of order.
//
//   FieldSortBench [ROWS] [RUNS]   default 10000 rows, 20 runs per field
#include "core/FieldSort.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Values of the kinds a folder holds: numbers with and without totals,
// empties, leading spaces and words.
class RandomValues : public FieldValueSource {
public:
    RandomValues(std::size_t rows, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> number(0, 3000);
        std::uniform_int_distribution<int> shape(0, 9);
        const char* words[] = {"Intro", "abc", "Zed", "live", " 1999"};
        for (std::size_t i = 0; i < rows; ++i) {
            const int s = shape(rng);
            if (s == 0)
                m_values.push_back(wxString());
            else if (s == 1)
                m_values.push_back(words[number(rng) % 5]);
            else if (s < 5)
                m_values.push_back(wxString::Format("%d/%d", number(rng) % 30, number(rng) % 30));
            else
                m_values.push_back(wxString::Format("%d", number(rng) * 1000));
        }
    }
    wxString sortValue(int fnum, MP3FieldCode) const override { return m_values[std::size_t(fnum)]; }

private:
    std::vector<wxString> m_values;
};

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    const std::size_t rows = argc > 1 ? std::size_t(std::atol(argv[1])) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    const RandomValues values(rows, 1);
    const struct {
        const char* name;
        int code;
    } fields[] = {{"text (Title)", MP3FieldCode::Title},
                  {"digits (Duration)", MP3FieldCode::Duration},
                  {"number (Year)", MP3FieldCode::Year},
                  {"track (Track)", MP3FieldCode::Track}};
    for (const auto& field : fields) {
        double seconds = 0;
        for (int run = 0; run < runs; ++run) {
            std::vector<int> fnums(rows);
            std::iota(fnums.begin(), fnums.end(), 0);
            const auto start = std::chrono::steady_clock::now();
            SortFnumsByField(fnums, values, field.code, run % 2 == 0);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%-18s %zu rows: %.2f ms a sort, %.0f rows/s\n", field.name, rows, 1000 * seconds / runs,
                    double(rows) * runs / seconds);
    }
    return 0;
}
