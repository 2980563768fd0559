#pragma once

// The input layout of the whole-file fuzz target, shared with the seed writer:
//
//   file bytes | edit 1 ... edit n (3 bytes each) | count byte
//
// The count byte's low three bits give n (0-7). An input too short for the
// edits it announces is a file without edits (all but the count byte). Edit
// bytes:
//   0: bits 0-2 the operation (Op, modulo 5), bits 3-4 the tag mode (modulo 3:
//      0 the merged view, 1 the ID3v1 side, 2 the ID3v2 tag)
//   1: the field code, 7 + (byte modulo 36); the sync way for Sync
//   2: the value, an index into Values (modulo its size); bit 0 is "only
//      blank fields" for Sync

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzinput {

enum Op : std::uint8_t { SetField = 0, EmptyField = 1, SwitchMode = 2, RemoveTag = 3, Sync = 4, OpCount = 5 };

// Values an edit writes, as UTF-8: numbers and genres in the forms the fields
// take, text beyond Latin-1 (and beyond the BMP), separators, and long texts
// that do not fit the ID3v1 fields or the space of a small tag.
inline const std::vector<std::string>& valueTable()
{
    static const std::vector<std::string> values = {
        "",
        "A",
        "Caf\xC3\xA9 \xC3\x9C" "ber",                                        // Latin-1
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",                              // CJK
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", // Greek
        "\xF0\x9F\x8E\xB5 note",                                             // outside the BMP
        "\xE2\x82\xAC 5",                                                    // windows-1252 extra
        "1999",
        "2024-05-17",
        "7/12",
        "3",
        "255",
        "(17)",
        "Rock",
        "(13)Pop",
        "Jazz/Funk",
        "http://example.org/a?b=c",
        "One/Two",
        "  padded  ",
        "line\nbreak",
        "ID3TAGLYRICSBEGIN",
        std::string(31, 'x'),
        std::string(200, 'L'),
        std::string(3000, 'G'),
        std::string(40000, 'H'),
    };
    return values;
}

struct Edit {
    Op op;
    int mode;  // 0-2
    int code;  // 7-42
    std::size_t value;
};

struct Input {
    std::vector<std::uint8_t> file;
    std::vector<Edit> edits;
};

inline Input split(const std::uint8_t* data, std::size_t size)
{
    Input input;
    if (size == 0)
        return input;
    const std::size_t count = data[size - 1] & 7;
    if (size < 1 + 3 * count) {
        input.file.assign(data, data + size - 1);
        return input;
    }
    const std::size_t fileSize = size - 1 - 3 * count;
    input.file.assign(data, data + fileSize);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* e = data + fileSize + 3 * i;
        Edit edit;
        edit.op = Op((e[0] & 7) % OpCount);
        edit.mode = (e[0] >> 3) % 3;
        edit.code = 7 + e[1] % 36;
        edit.value = e[2] % valueTable().size();
        input.edits.push_back(edit);
    }
    return input;
}

// The bytes split reads back as edits (count at most 7).
inline std::vector<std::uint8_t> trailer(const std::vector<Edit>& edits)
{
    std::vector<std::uint8_t> out;
    for (const Edit& edit : edits) {
        out.push_back(std::uint8_t(edit.op | edit.mode << 3));
        out.push_back(std::uint8_t(edit.code - 7));
        out.push_back(std::uint8_t(edit.value));
    }
    out.push_back(std::uint8_t(edits.size() & 7));
    return out;
}

} // namespace fuzzinput
