#include "core/CharsetConv.h"

#include "tags/LegacyConv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace {

const wchar_t Replacement = 0xFFFD;
const iconv_t NoIconv = reinterpret_cast<iconv_t>(-1);

// Length in bytes of a NUL-terminated multi-byte string, its terminator of
// nulLen zero bytes (on a character boundary) included.
size_t terminatedLength(const char* src, size_t nulLen)
{
    if (nulLen <= 1)
        return std::strlen(src) + 1;
    for (size_t pos = 0;; pos += nulLen) {
        bool zero = true;
        for (size_t i = 0; i < nulLen && zero; ++i)
            zero = src[pos + i] == 0;
        if (zero)
            return pos + nulLen;
    }
}

} // namespace

CharsetConv::CharsetConv(const wxString& name)
    : m_name(name)
    , m_iconv(NoIconv)
{
    if (name.empty()) {
        m_conv.reset(LegacyConv::Get().Clone());
        return;
    }
    auto conv = std::make_unique<wxCSConv>(name);
    if (conv->IsOk()) {
        m_conv = std::move(conv);
        openIconv();
    }
}

CharsetConv::CharsetConv(const CharsetConv& other)
    : wxMBConv()
    , m_name(other.m_name)
    , m_conv(other.m_conv ? other.m_conv->Clone() : nullptr)
    , m_iconv(NoIconv)
{
    if (other.m_iconv != NoIconv)
        openIconv();
}

CharsetConv::~CharsetConv()
{
    if (m_iconv != NoIconv)
        iconv_close(static_cast<iconv_t>(m_iconv));
}

void CharsetConv::openIconv()
{
    // The wide side must be wchar_t as wxString holds it.
    m_iconv = iconv_open("WCHAR_T", m_name.utf8_str());
}

bool CharsetConv::encode(const wxString& text, std::string* bytes) const
{
    if (!m_conv)
        return false;
    if (text.empty()) {
        bytes->clear();
        return true;
    }
    // wxString holds wchar_t text on this platform: no copy.
    const wchar_t* wide = text.wc_str();
    const size_t wideLen = text.length();
    const size_t len = m_conv->FromWChar(nullptr, 0, wide, wideLen);
    if (len == wxCONV_FAILED)
        return false;
    std::string out(len, '\0');
    if (m_conv->FromWChar(&out[0], len, wide, wideLen) == wxCONV_FAILED)
        return false;
    *bytes = std::move(out);
    return true;
}

wxString CharsetConv::decode(const char* bytes, std::size_t len) const
{
    if (len == 0)
        return wxString();
    const size_t wlen = ToWChar(nullptr, 0, bytes, len);
    if (wlen == wxCONV_FAILED)
        return wxString();
    std::wstring out(wlen, L'\0');
    ToWChar(&out[0], wlen, bytes, len);
    return wxString(out.data(), out.size());
}

size_t CharsetConv::ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen) const
{
    if (!m_conv || !src)
        return wxCONV_FAILED;
    if (srcLen == wxNO_LEN)
        srcLen = terminatedLength(src, GetMBNulLen());

    const size_t strict = m_conv->ToWChar(dst, dstLen, src, srcLen);
    if (strict != wxCONV_FAILED)
        return strict;

    // Broken input (or a too small buffer, which the lenient pass detects too).
    const std::wstring text = decodeLeniently(src, srcLen);
    if (dst) {
        if (dstLen < text.size())
            return wxCONV_FAILED;
        std::copy(text.begin(), text.end(), dst);
    }
    return text.size();
}

size_t CharsetConv::FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen) const
{
    if (!m_conv)
        return wxCONV_FAILED;
    return m_conv->FromWChar(dst, dstLen, src, srcLen);
}

size_t CharsetConv::GetMBNulLen() const
{
    if (!m_conv)
        return 1;
    const size_t len = m_conv->GetMBNulLen();
    return len == wxCONV_FAILED || len == 0 ? 1 : len;
}

size_t CharsetConv::GetMaxCharLen() const
{
    return m_conv ? m_conv->GetMaxCharLen() : 1;
}

bool CharsetConv::IsUTF8() const
{
    return m_conv && m_conv->IsUTF8();
}

// Runs of valid input are decoded as they are; each unit (byte, or code unit of
// a UTF-16/32 charset) at which decoding cannot go on becomes one U+FFFD, and
// decoding resumes after it.
std::wstring CharsetConv::decodeLeniently(const char* src, size_t len) const
{
    if (m_iconv != NoIconv)
        return decodeLenientlyByIconv(src, len);

    const size_t unit = GetMBNulLen();
    std::wstring out;
    size_t pos = 0;
    while (pos < len) {
        pos += decodeValidPrefix(src + pos, len - pos, out);
        if (pos < len) {
            out += Replacement;
            pos += std::min(unit, len - pos);
        }
    }
    return out;
}

std::wstring CharsetConv::decodeLenientlyByIconv(const char* src, size_t len) const
{
    const std::lock_guard<std::mutex> lock(m_iconvLock);
    iconv_t cd = static_cast<iconv_t>(m_iconv);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);

    const size_t unit = GetMBNulLen();
    std::wstring out(len + 16, L'\0');
    size_t used = 0;
    char* in = const_cast<char*>(src); // iconv's signature; the input is not written
    size_t inLeft = len;

    // One iconv call into the free part of out; false with errno on failure.
    auto convert = [&](bool flush) {
        char* outPtr = reinterpret_cast<char*>(&out[used]);
        size_t outLeft = (out.size() - used) * sizeof(wchar_t);
        const size_t result = flush ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                    : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        used = out.size() - outLeft / sizeof(wchar_t);
        errno = error;
        return result != static_cast<size_t>(-1);
    };

    while (inLeft > 0) {
        if (convert(false))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (invalid sequence) or EINVAL (cut at the end): one unit becomes
        // U+FFFD, and decoding goes on in the same shift state.
        if (used == out.size())
            out.resize(out.size() * 2);
        out[used++] = Replacement;
        const size_t skip = std::min(unit, inLeft);
        in += skip;
        inLeft -= skip;
    }
    // A stateful charset may still hold output.
    while (!convert(true) && errno == E2BIG)
        out.resize(out.size() * 2);

    out.resize(used);
    return out;
}

// For names that only the framework resolves (WINDOWS-932 and the like, which
// iconv knows under other names): appends the decoded longest valid prefix of
// src to out and returns its length in bytes. The converter only says "all valid" or "failed", so the prefix is found
// one character at a time: the shortest run of 1 to max-char-length units that
// decodes is the next character. Lead bytes of multi-byte charsets never decode
// on their own, so this splits where the charset does. (A stateful charset would
// lose its shift state here; the stateful ones the menus offer go through iconv.)
size_t CharsetConv::decodeValidPrefix(const char* src, size_t len, std::wstring& out) const
{
    const size_t whole = m_conv->ToWChar(nullptr, 0, src, len);
    if (whole != wxCONV_FAILED) {
        const size_t start = out.size();
        out.resize(start + whole);
        if (m_conv->ToWChar(&out[start], whole, src, len) != wxCONV_FAILED)
            return len;
        out.resize(start);
    }

    const size_t unit = GetMBNulLen();
    const size_t maxChar = std::max<size_t>(4, m_conv->GetMaxCharLen());
    wchar_t buf[16];
    size_t at = 0;
    while (at < len) {
        size_t step = 0;
        for (size_t k = unit; k <= maxChar && at + k <= len; k += unit) {
            const size_t n = m_conv->ToWChar(buf, WXSIZEOF(buf), src + at, k);
            if (n != wxCONV_FAILED) {
                out.append(buf, n);
                step = k;
                break;
            }
        }
        if (step == 0)
            break;
        at += step;
    }
    return at;
}
