#pragma once

#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/Id3v2TagView.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

// The frames of an ID3v2.3 tag that its load kept as their bytes behind the
// frames it took apart (Id3v2TagRawView::remainder), seen through their
// headers: a tag made to hold hundreds of thousands of frames costs one step a
// frame, and no frame is decoded. The bytes hold no unsynchronisation: the
// load undid that of the whole tag before it kept them.
class Id3v2KeptFrames {
public:
    // Fields by their index in the view (code - MP3FieldCode::Title).
    using Fields = std::bitset<Id3v2TagView::FieldCount>;

    // The kept bytes without the frames that a save writing the fields given
    // anew replaces, so that the readers of the saved tag find the field's new
    // frame alone: every frame of the identifier of a text, URL or counter
    // field, every rating, and every comment without description in the
    // language of the comment the save writes or drops (commentLanguage, its
    // 3 bytes as written); comments in other languages are other programs'
    // data, as among the frames taken apart. An encrypted frame stays: a load
    // keeps it as its bytes, and a save writes it back. A compressed one of a
    // field goes: whether it inflates would take decoding it, and one that
    // does not is no reader's value (a compressed comment, whose description
    // cannot be seen, stays). The walk steps over frames it does not know by
    // their size, as readers do, and ends where FramesEnd ends; the rest stays
    // as it is. The same bytes when no frame goes.
    static Id3v2TagRawView::Remainder Without(const Id3v2TagRawView::Remainder& kept, Id3v2FrameSizeForm sizeForm,
                                              const Fields& rewritten,
                                              const std::vector<std::uint8_t>& commentLanguage);

    // Where the ID3v2.3 frames of the bytes end, their sizes read in the form
    // given: at padding (an identifier of zeros), at a size that cannot be
    // read, or behind a frame whose size runs past the end. A load cuts the
    // zeros behind the tag's frames as padding, and those that end a frame
    // are the frame's own.
    static std::size_t FramesEnd(const std::uint8_t* bytes, std::size_t size, Id3v2FrameSizeForm sizeForm);
};
