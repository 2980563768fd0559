#!/usr/bin/env python3
"""Writes a small folder of example MP3 files (silence with ID3v2.3 tags) for
screenshots: python3 tools/make_examples.py FOLDER. Standard library only."""
import os
import struct
import sys
import zlib

ALBUMS = [
    ("Harbour Lights", "The Low Tides", "2019", "Folk", [
        "Morning at the Pier", "Salt and Rope", "Gulls over the Breakwater", "Lantern Song"]),
    ("Copper Skies", "Mira Okafor", "2021", "Jazz", [
        "Blue Hour", "Tram No. 9", "Late Train Home"]),
    ("Field Notes", "Ansel & the Quiet", "2016", "Ambient", [
        "Rain on Tin", "Long Grass"]),
]


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def frame(frame_id, body):
    return frame_id.encode() + struct.pack(">I", len(body)) + b"\x00\x00" + body


def text_frame(frame_id, text):
    return frame(frame_id, b"\x00" + text.encode("latin-1"))


def comment_frame(text):
    return frame("COMM", b"\x00eng\x00" + text.encode("latin-1"))


def cover_png(size, colours):
    """A square PNG cover: a diagonal blend of two colours with a light band."""
    (r1, g1, b1), (r2, g2, b2) = colours
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            t = (x + y) / (2 * size - 2)
            pixel = [int(a + (b - a) * t) for a, b in ((r1, r2), (g1, g2), (b1, b2))]
            if abs(y - size * 2 // 3) < size // 14:
                pixel = [min(255, c + 90) for c in pixel]
            row += bytes(pixel)
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
            + chunk(b"IEND", b""))


def picture_frame(png):
    # APIC: Latin-1 description, MIME type, picture type 3 (front cover).
    return frame("APIC", b"\x00image/png\x00\x03Front\x00" + png)


COVER_COLOURS = [((28, 74, 120), (214, 170, 90)), ((120, 52, 30), (240, 200, 120)), ((40, 90, 60), (190, 220, 170))]


def tag(frames, padding=256):
    data = b"".join(frames) + bytes(padding)
    return b"ID3\x03\x00\x00" + synchsafe(len(data)) + data


def audio(seconds):
    # MPEG-1 Layer III, 128 kbit/s, 44100 Hz, stereo: 417-byte frames of
    # silence, about 38 per second.
    frame = b"\xff\xfb\x90\x00" + bytes(413)
    return frame * int(seconds * 38.28)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for index, (album, artist, year, genre, titles) in enumerate(ALBUMS):
        cover = cover_png(160, COVER_COLOURS[index % len(COVER_COLOURS)])
        for number, title in enumerate(titles, 1):
            frames = [text_frame("TIT2", title), text_frame("TPE1", artist), text_frame("TALB", album),
                      text_frame("TYER", year), text_frame("TCON", genre), text_frame("TRCK", str(number))]
            if number == 1:
                frames.append(comment_frame("Example file"))
            frames.append(picture_frame(cover))
            name = "%s - %02d - %s.mp3" % (artist, number, title)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(tag(frames) + audio(2 + number))


if __name__ == "__main__":
    main()
