// Byte helpers, temporary folders and files, and the python3 runner of the
// test-support library.
#include "Mp3Builder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace fixture {

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes bytes(const std::string& raw)
{
    return Bytes(raw.begin(), raw.end());
}

Bytes repeat(std::uint8_t value, std::size_t count)
{
    return Bytes(count, value);
}

// Fills count bytes from a xorshift32 generator, so one seed always gives the same bytes; a seed
// of 0 is replaced by 1 because xorshift started at zero stays zero forever.
Bytes junk(std::size_t count, std::uint32_t seed)
{
    Bytes out(count);
    std::uint32_t x = seed ? seed : 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = std::uint8_t(x % 0xFF); // never 0xFF: no frame sync can start in junk
    }
    return out;
}

Bytes be32(std::uint32_t v)
{
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

Bytes be24(std::uint32_t v)
{
    return {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

Bytes be16(std::uint16_t v)
{
    return {std::uint8_t(v >> 8), std::uint8_t(v)};
}

Bytes le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// Keeps the low 28 bits, 7 per byte, with the top bit of each byte clear: 300 (0x12C) gives 00 00
// 02 2C. Higher bits are dropped, so callers check a size against 0x0FFFFFFF first.
Bytes synchsafe32(std::uint32_t v)
{
    return {std::uint8_t((v >> 21) & 0x7F), std::uint8_t((v >> 14) & 0x7F), std::uint8_t((v >> 7) & 0x7F),
            std::uint8_t(v & 0x7F)};
}

TempDir::TempDir()
{
    // mkdtemp replaces the six X in place with a unique suffix and creates the folder, so m_path
    // is set only once that has worked.
    std::string tmpl = (std::filesystem::temp_directory_path() / "mivolt-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl;
}

TempDir::~TempDir()
{
    // The error_code overload keeps remove_all from throwing inside a destructor; a folder that
    // cannot be removed is left as it is without a report.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void writeFile(const std::string& path, const Bytes& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    // Checked after the write, so both a failed open and a short write end in the exception.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> namesIn(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    if (DIR* opened = ::opendir(folder.c_str())) {
        // rfind(prefix, 0) can only match at position 0, which makes it a starts-with test; an
        // empty prefix matches every entry readdir yields, "." and ".." included.
        while (const dirent* entry = ::readdir(opened))
            if (std::string(entry->d_name).rfind(prefix, 0) == 0)
                names.push_back(entry->d_name);
        ::closedir(opened);
    }
    return names;
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string hashBytes(const Bytes& data)
{
    // FNV-1a, 64-bit: enough to tell "unchanged" from "changed" in a test.
    std::uint64_t h = 1469598103934665603ULL;
    for (std::uint8_t b : data) {
        h ^= b;
        h *= 1099511628211ULL;
    }
    char buf[32];
    // The byte count follows the hash, so inputs of different lengths never share a digest even
    // when their hashes collide.
    std::snprintf(buf, sizeof buf, "%016llx:%zu", static_cast<unsigned long long>(h), data.size());
    return buf;
}

namespace {

std::string shellQuote(const std::string& s)
{
    // Wraps s in single quotes and writes each quote as '\'' (close, escaped quote, reopen): it's
    // becomes 'it'\''s', and the shell passes every other byte through unchanged.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

} // namespace

std::string runPython(const std::string& script, const std::vector<std::string>& args, int* exitCode)
{
    // The script and each argument are quoted for the shell that popen starts; only standard
    // output is captured, while python's standard error goes to this process's own stream.
    std::string cmd = "/usr/bin/python3 -c " + shellQuote(script);
    for (const std::string& a : args)
        cmd += " " + shellQuote(a);
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run python3");
    std::string out;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        out.append(buf.data(), n);
    int status = pclose(pipe);
    // A child ended by a signal has no exit status, so -1 is reported instead.
    if (exitCode)
        *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

} // namespace fixture
