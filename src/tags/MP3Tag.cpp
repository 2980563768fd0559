#include "tags/MP3Tag.h"

#include "tags/FileBlocks.h"
#include "tags/Id3v1TagParser.h"
#include "tags/Id3v2Frames.h"
#include "tags/Id3v2TagParser.h"
#include "tags/Mcdi.h"
#include "tags/TagFileWriter.h"
#include "tags/Ufid.h"

#include <wx/debug.h>

#include <cstring>

// ---------------------------------------------------------------- MP3Tag

void MP3Tag::removeTag()
{
    if (!m_exists)
        return;
    m_exists = false;
    m_modified = true;
}

// ---------------------------------------------------------------- MP3TagId3v1

MemSize MP3TagId3v1::memSize() const
{
    MemSize size = MemSize(sizeof(MP3Tag)) + m_view.memSize() + m_lyrics3.memSize();
    // What was written is kept beside the values to recognise an untouched side.
    size += 8 * MemSize(m_written.lyric.length());
    for (const Link& link : m_written.links)
        size += 8 * MemSize(link.url.length() + link.description.length() + link.timestamp.length());
    return size;
}

void MP3TagId3v1::clear()
{
    m_view.clear();
    m_lyrics3.clear();
}

void MP3TagId3v1::removeTag()
{
    MP3Tag::removeTag();
    clear();
}

wxString MP3TagId3v1::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v1Code(), wxString(), "code.isId3v1Code()");
    wxString value = m_view.getField(code);
    // Genre byte 255 is the block's "no genre": the block read keeps it as
    // the number, but it is no value to show, to merge with the ID3v2 genre or
    // to copy into TCON. An empty genre is stored as 255 again.
    if (code == MP3FieldCode::Genre && value == "255")
        value.clear();
    // Track byte 0 is "no track" in the same way (and an ID3v1.0 block, whose
    // comment runs over the track byte, reads as track 0): no track is
    // numbered 0, and an empty track is stored as 0 again.
    if (code == MP3FieldCode::Track && value == "0")
        value.clear();
    return value;
}

bool MP3TagId3v1::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isId3v1Code(), false, "code.isId3v1Code()");
    m_view.setField(code, value);
    m_modified = true;
    m_exists = true;
    return true;
}

bool MP3TagId3v1::isFieldInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v1Code(), false, "code.isId3v1Code()");
    return false;
}

bool MP3TagId3v1::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v1Code(), false, "code.isId3v1Code()");
    return false;
}

// ---------------------------------------------------------------- pictures

// Every change marks the side modified, and so does a removal by data that
// finds nothing; the index checks come first.
MarkedItemList<Cover> MP3TagId3v1::coverList()
{
    return {m_lyrics3.covers(), "m_lyrics3.covers()",
            [this](const wxString& marker) { setField(MP3FieldCode::Art, marker); }};
}

Cover MP3TagId3v1::getCover(std::size_t i) const
{
    return MarkedItemList<Cover>::At(m_lyrics3.covers(), i, "m_lyrics3.covers()");
}

void MP3TagId3v1::setCover(std::size_t i, const Cover& cover)
{
    coverList().replace(i, cover);
}

int MP3TagId3v1::addCover(const Cover& cover)
{
    m_modified = true;
    m_exists = true;
    return coverList().add(cover);
}

int MP3TagId3v1::coversCount() const
{
    return int(m_lyrics3.covers().size());
}

int MP3TagId3v1::removeCoverByData(const Cover& cover)
{
    m_modified = true;
    return coverList().removeByData(cover);
}

void MP3TagId3v1::removeCover(std::size_t i)
{
    if (coverList().remove(i))
        m_modified = true;
}

void MP3TagId3v1::insertCover(std::size_t i, const Cover& cover)
{
    if (coverList().insert(i, cover))
        m_modified = true;
}

void MP3TagId3v1::removeAllCovers()
{
    m_modified = true;
    coverList().clear();
}

// ---------------------------------------------------------------- lyric

Lyric MP3TagId3v1::getLyric(std::size_t) const
{
    return m_lyrics3.lyric();
}

void MP3TagId3v1::setLyric(std::size_t, const Lyric& lyric)
{
    m_lyrics3.setLyric(lyric.clone());
}

int MP3TagId3v1::addLyric(const Lyric& lyric)
{
    m_modified = true;
    m_exists = true;
    setField(MP3FieldCode::Lyrics, "1");
    m_lyrics3.setLyric(lyric);
    return 0;
}

int MP3TagId3v1::lyricsCount() const
{
    return m_lyrics3.lyric().text().empty() ? 0 : 1;
}

// The lyric gets fresh data: whoever shares the old one (an undo record, a
// panel) keeps its text.
void MP3TagId3v1::resetLyric()
{
    m_modified = true;
    m_lyrics3.lyric().reset();
    setField(MP3FieldCode::Lyrics, wxString());
}

int MP3TagId3v1::removeLyricByData(const Lyric& lyric)
{
    if (!m_lyrics3.lyric().sharesDataWith(lyric))
        return -1;
    resetLyric();
    return 0;
}

void MP3TagId3v1::removeLyric(std::size_t i)
{
    if (i == 0)
        resetLyric();
}

void MP3TagId3v1::insertLyric(std::size_t, const Lyric& lyric)
{
    addLyric(lyric);
}

void MP3TagId3v1::removeAllLyrics()
{
    resetLyric();
}

// ---------------------------------------------------------------- load and store

bool MP3TagId3v1::Link::operator==(const Link& other) const
{
    return linked == other.linked && url == other.url && description == other.description &&
           timestamp == other.timestamp;
}

bool MP3TagId3v1::Written::operator==(const Written& other) const
{
    return known == other.known && lyric == other.lyric && links == other.links;
}

MP3TagId3v1::Written MP3TagId3v1::current() const
{
    Written values;
    values.known = true;
    values.lyric = m_lyrics3.lyric().text();
    values.links.reserve(m_lyrics3.covers().size());
    for (const Cover& cover : m_lyrics3.covers())
        values.links.push_back(Link{cover.isLinked(), cover.url(), cover.description(), cover.timestamp()});
    return values;
}

void MP3TagId3v1::load(FileEx& file)
{
    load(file, FileBlocks::Id3v2DeclaredEnd(file));
}

void MP3TagId3v1::load(FileEx& file, wxFileOffset floor)
{
    m_modified = false;
    m_view.forgetWritten();
    clear();

    Id3v1TagParser parser;
    parser.load(file, m_view, floor);
    m_exists = parser.found();
    m_sizeInFile = parser.size();

    m_lyrics3.setHasId3v1(parser.found());
    m_lyrics3.resetFound();
    const bool lyrics3Loaded = m_lyrics3.load(file, floor);
    m_lyrics3Unreadable = m_lyrics3.unreadable();
    if (lyrics3Loaded) {
        m_lyrics3.copyToView(m_view);
        m_sizeInFile += m_lyrics3.size();
        m_exists = true;
    } else if (m_lyrics3Unreadable) {
        // A damaged block may have given some values before the parse stopped.
        // The view does not show them, so they must not be written either.
        // (A block that is not found changes nothing: the load began empty.)
        m_lyrics3.clear();
    }
    m_written = current();
    m_view.markFieldsWritten();
}

bool MP3TagId3v1::prepareStore(FileEx& file, TagWrite& write)
{
    write = TagWrite();
    m_pending = Pending();
    if (m_written.known && m_view.fieldsAsWritten() && m_written == current())
        return true;
    if (m_lyrics3Unreadable)
        return false;

    // Both blocks are laid out from what the end of the file holds now: the
    // Lyrics3 block replaces the old one, the ID3v1 block goes right behind it.
    // Only blocks behind the ID3v2 tag's declared extent are taken as such, and
    // none is written in front of it: appended to a file that ends inside its
    // tag (a cut tag), a block would be taken as that tag's bytes.
    const wxFileOffset floor = FileBlocks::Id3v2DeclaredEnd(file);
    const wxFileOffset length = file.FileLength();
    wxFileOffset from = 0;
    std::string text;
    if (length == wxInvalidOffset ||
        !m_lyrics3.prepareStore(file, m_view, from, text, floor) || from < 0 || from > length)
        return false;
    // The bytes in front of the new side were audio when the file was read,
    // and must stay audio for the next load: where they end like a Lyrics3
    // block (the old block dropped, an end marker left in front of the ID3v1
    // block) or like an ID3v1 block (the side removed), a block of this
    // side's own goes behind them. Bytes that cannot be read give no answer
    // either way: the save fails with the error.
    bool endsLikeLyrics3 = false;
    if (text.empty() && !Lyrics3::EndsLikeABlock(file, from, floor, endsLikeLyrics3))
        return false;
    if (endsLikeLyrics3)
        text = Lyrics3::EmptyBlock();
    unsigned char block[Id3v1TagParser::BlockSize];
    bool withBlock = Id3v1TagParser::pack(m_view, !text.empty(), block);
    if (!withBlock && from - Id3v1TagParser::BlockSize >= floor) {
        char before[3];
        if (!file.ReadAt(from - Id3v1TagParser::BlockSize, before, sizeof before))
            return false;
        if (std::memcmp(before, "TAG", sizeof before) == 0)
            withBlock = Id3v1TagParser::pack(m_view, true, block);
    }
    if (withBlock && from < floor)
        return false;

    write.from = from;
    write.to = length;
    write.bytes.assign(text.begin(), text.end());
    if (withBlock)
        write.bytes.insert(write.bytes.end(), block, block + Id3v1TagParser::BlockSize);
    write.needed = !(write.bytes.empty() && from == length);
    m_pending.prepared = true;
    m_pending.lyrics3Pos = from;
    m_pending.lyrics3Size = text.size();
    m_pending.id3v1Written = withBlock;
    return true;
}

void MP3TagId3v1::commitStore()
{
    if (m_pending.prepared) {
        m_lyrics3.stored(m_pending.lyrics3Pos, m_pending.lyrics3Size);
        m_sizeInFile = std::int32_t((m_pending.id3v1Written ? Id3v1TagParser::BlockSize : 0) +
                                    (m_pending.lyrics3Size ? m_pending.lyrics3Size : 0));
        m_written = current();
        m_view.markFieldsWritten();
    }
    m_pending = Pending();
    m_modified = false;
}

bool MP3TagId3v1::store(FileEx& file)
{
    TagWrite write;
    int error = 0;
    if (!prepareStore(file, write) || !TagFileWriter::WriteInPlace(file, TagWrite(), write, error))
        return false;
    commitStore();
    return true;
}

void MP3TagId3v1::copyData(const MP3TagId3v1& tag)
{
    m_view = tag.m_view;
    m_lyrics3 = tag.m_lyrics3;
}

// ---------------------------------------------------------------- MP3TagId3v2

MemSize MP3TagId3v2::memSize() const
{
    MemSize size = MemSize(sizeof(MP3Tag)) + m_view.memSize() + m_rawView.memSize();
    for (const wxString& text : m_written.lyrics)
        size += 8 * MemSize(text.length());
    return size + StringMapMemSize(m_written.userTexts) + StringMapMemSize(m_written.userLinks);
}

void MP3TagId3v2::clear()
{
    m_view.clear();
}

void MP3TagId3v2::removeTag()
{
    MP3Tag::removeTag();
    m_rawView.clear();
    clear();
}

wxString MP3TagId3v2::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), wxString(), "code.isId3v2Code()");
    return m_view.getField(code);
}

bool MP3TagId3v2::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isId3v2Code(), false, "code.isId3v2Code()");
    m_view.setField(code, value);
    // The value set is written as the field will be written, not as the frame
    // it replaces was read: whoever shows it shows it as it was given.
    m_view.setIsFieldInUnicode(code, isFieldToWriteInUnicode(code));
    m_modified = true;
    m_exists = true;
    return true;
}

bool MP3TagId3v2::isFieldInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), true, "code.isId3v2Code()");
    return m_view.isFieldInUnicode(code);
}

bool MP3TagId3v2::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isId3v2Code(), true, "code.isId3v2Code()");
    return true;
}

Cover MP3TagId3v2::getCover(std::size_t i) const
{
    return MarkedItemList<Cover>::At(m_view.covers(), i, "m_covers");
}

void MP3TagId3v2::setCover(std::size_t i, const Cover& cover)
{
    m_view.setCover(i, cover);
}

int MP3TagId3v2::addCover(const Cover& cover)
{
    m_modified = true;
    m_exists = true;
    return m_view.addCover(cover);
}

int MP3TagId3v2::coversCount() const
{
    return int(m_view.covers().size());
}

int MP3TagId3v2::removeCoverByData(const Cover& cover)
{
    m_modified = true;
    return m_view.removeCoverByData(cover);
}

void MP3TagId3v2::removeCover(std::size_t i)
{
    m_modified = true;
    m_view.removeCover(i);
}

void MP3TagId3v2::insertCover(std::size_t i, const Cover& cover)
{
    m_modified = true;
    m_view.insertCover(i, cover);
}

void MP3TagId3v2::removeAllCovers()
{
    m_modified = true;
    m_view.removeAllCovers();
}

Lyric MP3TagId3v2::getLyric(std::size_t i) const
{
    return MarkedItemList<Lyric>::At(m_view.lyrics(), i, "m_lyrics");
}

void MP3TagId3v2::setLyric(std::size_t i, const Lyric& lyric)
{
    m_view.setLyric(i, lyric);
}

int MP3TagId3v2::addLyric(const Lyric& lyric)
{
    m_modified = true;
    m_exists = true;
    return m_view.addLyric(lyric);
}

int MP3TagId3v2::lyricsCount() const
{
    return int(m_view.lyrics().size());
}

int MP3TagId3v2::removeLyricByData(const Lyric& lyric)
{
    m_modified = true;
    return m_view.removeLyricByData(lyric);
}

void MP3TagId3v2::removeLyric(std::size_t i)
{
    m_modified = true;
    m_view.removeLyric(i);
}

void MP3TagId3v2::insertLyric(std::size_t i, const Lyric& lyric)
{
    m_modified = true;
    m_view.insertLyric(i, lyric);
}

void MP3TagId3v2::removeAllLyrics()
{
    m_modified = true;
    m_view.removeAllLyrics();
}

namespace {

// Same picture as far as a written frame can tell: properties and bytes. The
// bytes of a picture are immutable once made, so sharing them is equality.
bool sameCover(const Cover& a, const Cover& b)
{
    if (a.isOk() != b.isOk())
        return false;
    if (!a.isOk())
        return true;
    if (a.isLinked() != b.isLinked() || a.mimeType() != b.mimeType() || a.pictureType() != b.pictureType() ||
        a.description() != b.description() || a.url() != b.url() || a.timestamp() != b.timestamp())
        return false;
    if (a.isLinked())
        return true;
    // A picture without encoded bytes was made from pixels since the load.
    return a.samePictureData(b);
}

} // namespace

bool MP3TagId3v2::Written::operator==(const Written& other) const
{
    if (known != other.known || version != other.version || lyrics != other.lyrics ||
        userTexts != other.userTexts || userLinks != other.userLinks || ufids != other.ufids ||
        mcdi != other.mcdi || frames != other.frames || covers.size() != other.covers.size())
        return false;
    for (std::size_t i = 0; i < covers.size(); ++i)
        if (!sameCover(covers[i], other.covers[i]))
            return false;
    return true;
}

MP3TagId3v2::Written MP3TagId3v2::current() const
{
    Written values;
    values.known = true;
    values.version = m_rawView.version();
    values.covers.reserve(m_view.covers().size());
    for (const Cover& cover : m_view.covers())
        values.covers.push_back(cover.clone());
    values.lyrics.reserve(3 * m_view.lyrics().size());
    for (const Lyric& lyric : m_view.lyrics()) {
        values.lyrics.push_back(lyric.language());
        values.lyrics.push_back(lyric.description());
        values.lyrics.push_back(lyric.text());
    }
    values.userTexts = m_view.userTexts();
    values.userLinks = m_view.userLinks();
    for (const auto& [owner, ufid] : m_view.ufids())
        values.ufids[owner] = ufid ? ufid->bytes() : std::vector<std::uint8_t>();
    values.mcdi = m_view.mcdi()->values();
    // Frames change in memory only when a store brings them up to date, which
    // renews their identities; otherwise they come and go with a load, a
    // removal of the tag or a copy of a whole tag.
    values.frames.reserve(m_rawView.frames().size());
    for (const auto& frame : m_rawView.frames())
        values.frames.push_back(frame->identity());
    return values;
}

void MP3TagId3v2::load(FileEx& file)
{
    m_modified = false;
    m_oldTagUnreadable = false;
    m_view.forgetWritten();
    clear();
    m_rawView.clear();
    m_rawView.setVersion(Id3v2r3);

    Id3v2TagParser parser(m_rawView);
    if (parser.load(file))
        FillTagView(m_rawView, m_view);
    m_exists = parser.exists();
    m_oldTagUnreadable = parser.oldTagUnreadable();
    m_sizeInFile = std::int32_t(parser.sizeInFile());
    m_declaredSizeInFile = parser.declaredSizeInFile();
    m_framesEndInFile = parser.exists() ? parser.framesEnd() : 0;
    markUnchanged();
}

void MP3TagId3v2::markUnchanged()
{
    m_written = current();
    m_view.markFieldsWritten();
}

void MP3TagId3v2::markFieldUnchanged(MP3FieldCode code)
{
    wxCHECK_RET(code.isId3v2Code(), "code.isId3v2Code()");
    if (!m_written.known) {
        markUnchanged();
        return;
    }
    m_view.markFieldWritten(code);
}

void MP3TagId3v2::setFieldUnchanged(MP3FieldCode code, const wxString& value)
{
    wxCHECK_RET(code.isId3v2Code(), "code.isId3v2Code()");
    if (!m_written.known) {
        setField(code, value);
        markUnchanged();
        return;
    }
    // As setField, with the field taken as written.
    m_view.setWrittenField(code, value);
    m_view.setIsFieldInUnicode(code, isFieldToWriteInUnicode(code));
    m_modified = true;
    m_exists = true;
}

bool MP3TagId3v2::prepareStore(FileEx& file, TagWrite& write)
{
    write = TagWrite();
    m_pendingSize = -1;
    if (m_written.known && m_view.fieldsAsWritten() && m_written == current())
        return true;

    // Pictures still in the file are read before the tag is laid out: one
    // whose read fails would be left out of the new tag.
    for (const Cover& cover : m_view.covers())
        if (!cover.loadPictureData())
            return false;
    for (const auto& frame : m_rawView.frames())
        if (const auto* apic = dynamic_cast<const TagId3v2FrameAPIC*>(frame.get()))
            if (!apic->cover().loadPictureData())
                return false;
    UpdateRawTagView(m_rawView, m_view);
    // Copies made before (undo records) hold these frames as they were.
    for (const auto& frame : m_rawView.frames())
        frame->renewIdentity();
    Id3v2TagParser parser(m_rawView);
    if (!parser.pack(file, write)) {
        // The tag on disk is a fact of the file: only a load forgets it.
        if (parser.oldTagUnreadable())
            m_oldTagUnreadable = true;
        return false;
    }
    m_pendingSize = std::int32_t(parser.sizeInFile());
    return true;
}

void MP3TagId3v2::commitStore()
{
    if (m_pendingSize >= 0) {
        m_sizeInFile = m_pendingSize;
        m_declaredSizeInFile = std::uint32_t(m_pendingSize);
        markUnchanged();
    }
    m_pendingSize = -1;
    m_modified = false;
}

bool MP3TagId3v2::store(FileEx& file)
{
    TagWrite write;
    int error = 0;
    if (!prepareStore(file, write) || !TagFileWriter::WriteInPlace(file, write, TagWrite(), error))
        return false;
    commitStore();
    return true;
}

void MP3TagId3v2::copyData(const MP3TagId3v2& tag)
{
    m_view = tag.m_view;
}

void MP3TagId3v2::copyAll(const MP3TagId3v2& tag)
{
    copyData(tag);
    m_rawView.copyFrom(tag.m_rawView);
}
