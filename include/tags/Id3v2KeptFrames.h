#pragma once

#include "tags/Id3v2FrameHeaderParser.h"
#include "tags/Id3v2TagView.h"

#include <bitset>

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
    // anew replaces, as it replaces them among the frames taken apart: every
    // frame of the identifier of a text, URL or counter field; of the comment
    // the last one without description, and of the rating the last one. The
    // readers of the saved tag then find the field's new frame alone. An
    // encrypted frame stays: a load keeps it as its bytes, and a save writes
    // it back. A compressed one of a field goes: whether it inflates would
    // take decoding it, and one that does not is no reader's value (a
    // compressed comment, whose description cannot be seen, stays). The walk
    // ends at the first header it cannot step over; the rest stays as it is.
    // The same bytes when no frame goes.
    static Id3v2TagRawView::Remainder Without(const Id3v2TagRawView::Remainder& kept, Id3v2FrameSizeForm sizeForm,
                                              const Fields& rewritten);
};
