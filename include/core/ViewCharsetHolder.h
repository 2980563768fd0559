#pragma once

#include "core/CharsetConv.h"
#include "tags/Id3v1TextConv.h"

#include <boost/signals2/signal.hpp>
#include <wx/string.h>

#include <memory>
#include <string>

// The charset in which the user sees and types ID3v1-side text. Text is stored
// in the legacy single-byte charset; the view charset only changes how those
// bytes are shown and how typed text turns back into bytes. Not saved between
// runs: every run starts on the default (empty name). From its creation to
// Destroy it is the conversion the tags use for ID3v1-side text.
class ViewCharsetHolder : public Id3v1TextConv {
public:
    // Slots run synchronously, in the order in which they were connected.
    using ChangeSignal = boost::signals2::signal<void()>;

    static ViewCharsetHolder* Instance();
    // Deletes the holder with both of its converters.
    static void Destroy();

    // An unknown name falls back to the default (empty name). Announces the
    // change when the name or the previous name moved.
    void setCharset(const wxString& name);

    const wxString& name() const { return m_name; }
    // Never null. Stays valid across one further setCharset call.
    const CharsetConv& converter() const { return *m_conv; }
    const wxString& previousName() const { return m_prevName; }
    const CharsetConv& previousConverter() const { return *m_prevConv; }

    // Display text to stored text; false when the view charset cannot encode the
    // display text, which must then be refused rather than stored.
    bool toStored(const wxString& display, wxString* stored) const override;
    wxString toDisplay(const wxString& stored) const override;

    ChangeSignal& sigCharsetChanged() { return m_sigCharsetChanged; }

private:
    ViewCharsetHolder();
    ~ViewCharsetHolder() override;
    ViewCharsetHolder(const ViewCharsetHolder&) = delete;
    ViewCharsetHolder& operator=(const ViewCharsetHolder&) = delete;

    ChangeSignal m_sigCharsetChanged;
    wxString m_name;
    std::unique_ptr<CharsetConv> m_conv;
    wxString m_prevName;
    std::unique_ptr<CharsetConv> m_prevConv;

    static ViewCharsetHolder* m_instance;
};
