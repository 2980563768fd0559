#include "tags/Id3v1TextConv.h"

#include "tags/LegacyConv.h"

#include <atomic>

namespace {

// The default charset: stored text is shown as it is, and a character the
// legacy charset lacks is written as "?".
class LegacyId3v1TextConv : public Id3v1TextConv {
public:
    bool toStored(const wxString& display, wxString* stored) const override
    {
        const std::string bytes = LegacyConv::encode(display);
        *stored = LegacyConv::decode(bytes.data(), bytes.size());
        return true;
    }
    wxString toDisplay(const wxString& stored) const override
    {
        const std::string bytes = LegacyConv::encode(stored);
        return LegacyConv::decode(bytes.data(), bytes.size());
    }
};

const LegacyId3v1TextConv Legacy;
// Read by the loading threads; set by the main thread.
std::atomic<const Id3v1TextConv*> Installed{nullptr};

} // namespace

const Id3v1TextConv& CurrentId3v1TextConv()
{
    const Id3v1TextConv* conv = Installed.load();
    return conv ? *conv : Legacy;
}

void SetId3v1TextConv(const Id3v1TextConv* conv)
{
    Installed.store(conv);
}

bool toId3v1Text(const wxString& display, wxString* stored)
{
    return CurrentId3v1TextConv().toStored(display, stored);
}

wxString fromId3v1Text(const wxString& stored)
{
    return CurrentId3v1TextConv().toDisplay(stored);
}
