#pragma once

#include <wx/string.h>

#include <cstdint>

// The four bytes of an MPEG audio frame header (ISO/IEC 11172-3 and 13818-3,
// with the MPEG-2.5 extension for the low sample rates), kept as read.
class MP3AudioFrameHeader {
public:
    // Raw values of the version bits.
    enum Version { MPEG25 = 0, VersionReserved = 1, MPEG2 = 2, MPEG1 = 3 };
    // Layer numbers as decoded (the raw bits count down: 11 is Layer I).
    enum Layer { LayerReserved = 0, LayerI = 1, LayerII = 2, LayerIII = 3 };

    MP3AudioFrameHeader();
    explicit MP3AudioFrameHeader(const std::uint8_t* bytes);
    void set(const std::uint8_t* bytes);

    bool isValid() const;

    int version() const { return (m_bytes[1] >> 3) & 0x03; }
    int layer() const;
    int bitrateIndex() const { return m_bytes[2] >> 4; }
    int sampleRateIndex() const { return (m_bytes[2] >> 2) & 0x03; }
    int padding() const { return (m_bytes[2] >> 1) & 0x01; }
    int channelMode() const { return m_bytes[3] >> 6; }

    int bitrate() const;          // kbit/s; 0 for free format or an invalid header
    int freq() const;             // Hz; 0 for a reserved index or version
    int samplesPerFrame() const;  // 0 for a reserved layer
    int sideInfoSize() const;     // Layer III side information after the header
    // Bytes of the whole frame, header and padding included. A free-format
    // header has no bitrate, so its length comes out as the padding alone.
    int frameLength() const;

    wxString channelModeName() const;
    static wxString channelModeName(int mode);

    std::uint8_t m_bytes[4];
};
