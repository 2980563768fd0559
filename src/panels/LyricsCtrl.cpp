/*
 * Shows and edits the lyrics of the current file's chosen tag in a rich text control and keeps an
 * undo history of its own for typing. Signals from CurrentFileHub and TagModeHolder reload the
 * text from the tag, and each reload resets that history. LyricsEditHistory stores each edit as a
 * position with removed and inserted text, joins consecutive typed word characters, caps the
 * number of steps, and tracks a clean point so the modified flag clears when undo returns to the
 * loaded text. Toolbar commands that change the tag go to UndoHistory, and Edit writes the text
 * back with CRLF line ends.
 */
#include "panels/LyricsCtrl.h"

#include "app/Menu.h"
#include "app/MenuIds.h"
#include "core/CurrentFileHub.h"
#include "core/LyricsCommand.h"
#include "core/TagModeHolder.h"
#include "core/UndoHistory.h"
#include "panels/PanelToolbar.h"
#include "tags/MP3File.h"
#include "tags/MP3Tag.h"
#include "web/Browser.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/config.h>
#include <wx/log.h>
#include <wx/sizer.h>

#include <memory>

const char* const LyricsCtrl::AlignKey = "/LyricsCtrl/align/";

// ---------------------------------------------------------------- edit history

void LyricsEditHistory::reset()
{
    // The loaded text becomes the clean point at step 0 again, and the next typed character starts
    // a new step.
    m_steps.clear();
    m_done = 0;
    m_clean = 0;
    m_cleanReachable = true;
    m_joinable = false;
}

namespace {

// Only a single character that is neither space nor punctuation counts as typing that may join the
// previous step. "a" qualifies, while " ", "," or a pasted "ab" do not.
bool isWordCharacter(const wxString& text)
{
    return text.length() == 1 && !wxIsspace(text[0]) && !wxIspunct(text[0]);
}

} // namespace

LyricsEditHistory::Step LyricsEditHistory::record(const wxString& before, const wxString& after)
{
    // The changed range: what lies between the common start and end.
    const std::size_t shorter = std::min(before.length(), after.length());
    std::size_t head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && before[before.length() - 1 - tail] == after[after.length() - 1 - tail])
        ++tail;
    Step step;
    step.pos = long(head);
    step.removed = before.Mid(head, before.length() - head - tail);
    step.inserted = after.Mid(head, after.length() - head - tail);
    // When the two texts are the same, an empty step is returned and the history is not touched.
    if (step.removed.empty() && step.inserted.empty())
        return step;

    const bool typed = step.removed.empty() && isWordCharacter(step.inserted);
    // Joining needs the previous step to be typing too, nothing left to redo, and the previous
    // step not to be the clean point. Extending the clean step would change the text without
    // making the history count as modified.
    if (typed && m_joinable && m_done == m_steps.size() && m_done > 0 && m_done != m_clean) {
        Step& last = m_steps[m_done - 1];
        // The new character must land right after the last insertion. For example, "ab" inserted
        // at 5 followed by a character at 7 becomes one step inserting "abc".
        if (last.removed.empty() && last.pos + long(last.inserted.length()) == step.pos) {
            last.inserted += step.inserted;
            // The returned step still covers only this character, so the caller restyles just that
            // character.
            return step;
        }
    }
    // A new change drops the steps that were undone.
    if (m_done < m_steps.size()) {
        // The clean point was among the steps being dropped, so no undo can return to it any more.
        if (m_clean > m_done)
            m_cleanReachable = false;
        m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    }
    m_steps.push_back(step);
    ++m_done;
    m_joinable = typed;
    // Dropping the oldest step shifts every index down by one. A clean point at 0, meaning the
    // state before that step, is lost.
    if (m_steps.size() > MaxSteps) {
        m_steps.erase(m_steps.begin());
        --m_done;
        if (m_clean == 0)
            m_cleanReachable = false;
        else
            --m_clean;
    }
    return step;
}

LyricsEditHistory::Step LyricsEditHistory::undo()
{
    // Any undo or redo ends joining, so the next typed character starts a new step.
    m_joinable = false;
    if (!canUndo())
        return Step();
    return m_steps[--m_done];
}

LyricsEditHistory::Step LyricsEditHistory::redo()
{
    m_joinable = false;
    if (!canRedo())
        return Step();
    return m_steps[m_done++];
}

bool LyricsEditHistory::isModified() const
{
    // For example, after loading (clean 0) and typing one step (done 1), the text is modified; one
    // undo brings done back to 0, and it is no longer modified.
    return !m_cleanReachable || m_done != m_clean;
}

// ---------------------------------------------------------------- panel

// clang-format off
wxBEGIN_EVENT_TABLE(LyricsCtrl, wxPanel)
    EVT_MENU(ID_Menu_LyricsAdd, LyricsCtrl::OnTool)
    EVT_MENU(ID_Menu_LyricsSave, LyricsCtrl::OnTool)
    EVT_MENU(ID_Menu_LyricsRemoveAll, LyricsCtrl::OnTool)
    EVT_MENU(ID_Menu_LyricsWeb, LyricsCtrl::OnTool)
    EVT_MENU(ID_Menu_LyricsEdit, LyricsCtrl::OnTool)
    EVT_MENU(ID_Menu_LyricsUndo, LyricsCtrl::OnUndo)
    EVT_MENU(ID_Menu_LyricsRedo, LyricsCtrl::OnRedo)
    EVT_MENU(ID_Menu_LyricsAlignLeft, LyricsCtrl::OnAlign)
    EVT_MENU(ID_Menu_LyricsAlignCenter, LyricsCtrl::OnAlign)
    EVT_UPDATE_UI_RANGE(ID_Menu_LyricsWeb, ID_Menu_LyricsRemoveAll, LyricsCtrl::OnUpdateTool)
    EVT_UPDATE_UI_RANGE(ID_Menu_LyricsEdit, ID_Menu_LyricsAlignCenter, LyricsCtrl::OnUpdateTool)
wxEND_EVENT_TABLE()
// clang-format on

LyricsCtrl::LyricsCtrl(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, "panel"), m_name(name)
{
    // The stored value is accepted only if it is left or centre; anything else keeps the default
    // m_align.
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        const long stored = config->ReadLong(AlignKey, m_align);
        if (stored == wxTEXT_ALIGNMENT_LEFT || stored == wxTEXT_ALIGNMENT_CENTRE)
            m_align = int(stored);
    }

    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_toolbar = NewPanelToolbar(this, {{ID_Menu_LyricsAdd, ID_Menu_LyricsSave, ID_Menu_LyricsRemoveAll,
                                        ID_Menu_LyricsWeb},
                                       {ID_Menu_LyricsEdit, ID_Menu_LyricsUndo, ID_Menu_LyricsRedo}});
    m_toolbar->AddSeparator();
    AddCheckTool16(ID_Menu_LyricsAlignLeft, m_toolbar);
    AddCheckTool16(ID_Menu_LyricsAlignCenter, m_toolbar);
    // The check tool for the current alignment is shown pressed.
    m_toolbar->ToggleTool(m_align == wxTEXT_ALIGNMENT_LEFT ? ID_Menu_LyricsAlignLeft : ID_Menu_LyricsAlignCenter,
                          true);
    m_toolbar->Realize();
    m_sizer->Add(m_toolbar, 0, wxEXPAND);

    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_AUTO_URL | wxTE_RICH2 | wxHSCROLL | wxTE_DONTWRAP,
                            wxDefaultValidator, "text");
    m_sizer->Add(m_text, 1, wxEXPAND);
    SetSizer(m_sizer);
    m_sizer->SetSizeHints(this);

    // The tooltips promise Ctrl+Shift+Z and Ctrl+Shift+Y; GTK's text control
    // has no undo keys of its own. Ctrl+Z and Ctrl+Y undo typing as in text
    // controls elsewhere, rather than passing to the main window's undo of
    // whole commands while the user types.
    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', ID_Menu_LyricsUndo),
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'Y', ID_Menu_LyricsRedo),
        wxAcceleratorEntry(wxACCEL_CTRL, 'Z', ID_Menu_LyricsUndo),
        wxAcceleratorEntry(wxACCEL_CTRL, 'Y', ID_Menu_LyricsRedo),
    };
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));

    m_text->Bind(wxEVT_TEXT_URL, &LyricsCtrl::OnTextUrl, this);
    // Every text change goes through OnText, except those made while m_changing is set.
    m_text->Bind(wxEVT_TEXT, &LyricsCtrl::OnText, this);
    applyAlignment();

    CurrentFileHub* hub = CurrentFileHub::Instance();
    // The connections are kept so the destructor can cut them before the panel is gone.
    m_onFile = hub->fileSignal.connect([this](MP3File* file) { onCurrentFileChanged(file); });
    m_onReload = hub->refreshSignal.connect([this] { reload(); });
    m_onField = hub->fieldSignal.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    m_onMode = TagModeHolder::Instance()->sigModeChanged().connect([this](TagMode mode) { onTagModeChanged(mode); });
    // A panel made while a file is current shows it at once.
    onCurrentFileChanged(hub->file());
}

LyricsCtrl::~LyricsCtrl()
{
    m_onMode.disconnect();
    m_onFile.disconnect();
    m_onReload.disconnect();
    m_onField.disconnect();
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(AlignKey, long(m_align));
}

// ---------------------------------------------------------------- text of the tag

wxString LyricsCtrl::ShownText(const wxString& tagText)
{
    // A lone CR is replaced only after CRLF, so "\r\n" becomes one "\n" rather than two.
    wxString text(tagText);
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    return text;
}

wxString LyricsCtrl::TagText(const wxString& shown)
{
    // Normalising first keeps an existing CRLF from becoming "\r\r\n". For example, "a\r\nb\nc"
    // becomes "a\r\nb\r\nc".
    wxString text = ShownText(shown);
    text.Replace("\n", "\r\n");
    return text;
}

wxString LyricsCtrl::WebAddressOf(const wxString& linked)
{
    const wxString address = wxString(linked).Trim(true).Trim(false);
    const wxString lower = address.Lower();
    if (lower.StartsWith("http://") || lower.StartsWith("https://"))
        return address;
    if (lower.StartsWith("www.") && address.length() > 4)
        return "http://" + address;
    return wxString();
}

// ---------------------------------------------------------------- following the current file

void LyricsCtrl::applyAlignment()
{
    // Set on the text, not as the control's default style: on GTK text put
    // in with a default style is no longer searched for web addresses.
    setAlignment(m_align);
    // Restyling marks the control as edited, so the edit flag is discarded afterwards.
    m_text->DiscardEdits();
}

void LyricsCtrl::resetText()
{
    // ChangeValue sends no text event, and m_changing also guards the style calls, so nothing here
    // is recorded as a step.
    m_changing = true;
    applyAlignment();
    m_text->ChangeValue(wxString());
    m_text->DiscardEdits();
    m_changing = false;
    // An empty text is the new baseline for diffs and the clean point of the reset history.
    m_shown.clear();
    m_history.reset();
}

void LyricsCtrl::showLyrics()
{
    // Only the first lyric of the chosen tag is shown. With no tag or no lyrics, the empty text
    // from resetText stays.
    const MP3Tag* tag = m_mp3File->chooseTag(CurrentTag);
    if (!tag || tag->lyricsCount() == 0)
        return;
    m_changing = true;
    m_text->ChangeValue(ShownText(m_mp3File->getLyric(CurrentTag, 0).text()));
    setAlignment(m_align);
    m_text->DiscardEdits();
    m_changing = false;
    // The text read back after the change is what the next OnText diffs against.
    m_shown = m_text->GetValue();
    m_history.reset();
}

void LyricsCtrl::onCurrentFileChanged(MP3File* file)
{
    // A repeated notification for the same file keeps any edits in progress. Any other file,
    // including none, clears the text.
    if (file == m_mp3File)
        return;
    m_mp3File = file;
    resetText();
    if (m_mp3File) {
        m_text->Freeze();
        showLyrics();
        m_text->Thaw();
    }
}

void LyricsCtrl::reload()
{
    // With no file, nothing is reloaded; a change to no file is handled by onCurrentFileChanged.
    if (!m_mp3File)
        return;
    m_text->Freeze();
    resetText();
    showLyrics();
    m_text->Thaw();
}

void LyricsCtrl::onFieldChanged(MP3FieldCode code)
{
    if (m_mp3File && code == MP3FieldCode::Lyrics)
        reload();
}

void LyricsCtrl::onTagModeChanged(TagMode)
{
    reload();
}

// ---------------------------------------------------------------- editing

void LyricsCtrl::setAlignment(int align)
{
    m_align = align;
    // The alignment is applied to the whole text and remembered for typed text and for the config.
    alignRange(0, m_text->GetLastPosition());
}

void LyricsCtrl::alignRange(long from, long to)
{
    wxTextAttr attr;
    // m_align holds only wxTEXT_ALIGNMENT_LEFT or wxTEXT_ALIGNMENT_CENTRE, and it is cast straight
    // to the attribute's alignment.
    attr.SetAlignment(wxTextAttrAlignment(m_align));
    m_text->SetStyle(from, to, attr);
}

void LyricsCtrl::markModified()
{
    // The control's modified flag follows the history, so undoing back to the loaded text clears
    // it and disables the Edit tool.
    if (m_history.isModified())
        m_text->MarkDirty();
    else
        m_text->DiscardEdits();
}

void LyricsCtrl::OnText(wxCommandEvent& event)
{
    // The event is skipped so that other handlers still receive it.
    event.Skip();
    if (m_changing)
        return;
    const wxString now = m_text->GetValue();
    // The diff is taken against the last known text m_shown, which is then replaced, so each event
    // records only its own change.
    const LyricsEditHistory::Step step = m_history.record(m_shown, now);
    m_shown = now;
    // Typed text, new lines above all, takes the alignment of the rest.
    if (!step.inserted.empty())
        alignRange(step.pos, step.pos + long(step.inserted.length()));
    markModified();
}

void LyricsCtrl::replaceRange(long pos, const wxString& from, const wxString& to)
{
    // m_changing keeps the Replace from being recorded as a new step. m_shown is read afterwards
    // so the next diff starts from the replaced text.
    m_changing = true;
    m_text->Replace(pos, pos + long(from.length()), to);
    m_text->SetInsertionPoint(pos + long(to.length()));
    alignRange(pos, pos + long(to.length()));
    m_changing = false;
    m_shown = m_text->GetValue();
    markModified();
}

void LyricsCtrl::undoTyping()
{
    if (!m_history.canUndo())
        return;
    // Undo swaps the roles: the step's inserted text at pos is replaced by its removed text. For
    // example, a step that inserted "X" at 2 removes that "X" again.
    const LyricsEditHistory::Step step = m_history.undo();
    replaceRange(step.pos, step.inserted, step.removed);
}

void LyricsCtrl::redoTyping()
{
    if (!m_history.canRedo())
        return;
    const LyricsEditHistory::Step step = m_history.redo();
    replaceRange(step.pos, step.removed, step.inserted);
}

void LyricsCtrl::processCommand(wxCommandEvent& event)
{
    // Only the clipboard commands are handled; all other ids are ignored.
    switch (event.GetId()) {
    case wxID_CUT:
        m_text->Cut();
        break;
    case wxID_COPY:
        m_text->Copy();
        break;
    case wxID_PASTE:
        m_text->Paste();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- tools

void LyricsCtrl::runTagCommand(int id)
{
    if (!m_mp3File)
        return;
    std::unique_ptr<Command> command;
    switch (id) {
    case ID_Menu_LyricsAdd:
        command = std::make_unique<CommandLyricsAdd>(m_mp3File);
        break;
    case ID_Menu_LyricsRemoveAll:
        command = std::make_unique<CommandLyricsRemoveAll>(m_mp3File, -1);
        break;
    case ID_Menu_LyricsWeb:
        command = std::make_unique<CommandLyricsWeb>(m_mp3File, this);
        break;
    case ID_Menu_LyricsEdit:
        // Edit is submitted only while the text differs from the loaded one, and the text goes to
        // the tag with CRLF line ends.
        if (!m_text->IsModified())
            return;
        command = std::make_unique<CommandLyricsEdit>(TagText(m_text->GetValue()), m_mp3File);
        break;
    case ID_Menu_LyricsSave: {
        // Writing a text file changes no tag: nothing to undo.
        CommandLyricsSave save(m_mp3File);
        save.execute();
        return;
    }
    default:
        return;
    }
    // Ownership of the command passes to UndoHistory.
    UndoHistory::Instance()->submit(std::move(command));
}

void LyricsCtrl::OnTool(wxCommandEvent& event)
{
    runTagCommand(event.GetId());
}

void LyricsCtrl::OnUndo(wxCommandEvent&)
{
    undoTyping();
}

void LyricsCtrl::OnRedo(wxCommandEvent&)
{
    redoTyping();
}

void LyricsCtrl::OnAlign(wxCommandEvent& event)
{
    setAlignment(event.GetId() == ID_Menu_LyricsAlignLeft ? wxTEXT_ALIGNMENT_LEFT : wxTEXT_ALIGNMENT_CENTRE);
}

void LyricsCtrl::OnTextUrl(wxTextUrlEvent& event)
{
    // Only a left-button press opens the address; other mouse events over the link are ignored.
    if (!event.GetMouseEvent().LeftDown())
        return;
    const wxString linked = m_text->GetRange(event.GetURLStart(), event.GetURLEnd());
    const wxString address = WebAddressOf(linked);
    if (address.empty()) {
        wxLogMessage("Only web addresses (http and https) are opened: '%s'", linked);
        return;
    }
    OpenUrlInBrowser(address);
}

bool LyricsCtrl::toolShouldBeEnabled(int id) const
{
    // The alignment tools do not need a file, so they are enabled before the file check.
    switch (id) {
    case ID_Menu_LyricsAlignLeft:
    case ID_Menu_LyricsAlignCenter:
        return true;
    default:
        break;
    }
    if (!m_mp3File)
        return false;
    switch (id) {
    case ID_Menu_LyricsAdd:
    case ID_Menu_LyricsWeb:
        return true;
    case ID_Menu_LyricsSave:
    case ID_Menu_LyricsRemoveAll: {
        const MP3Tag* tag = m_mp3File->chooseTag(CurrentTag);
        return tag && tag->lyricsCount() > 0;
    }
    case ID_Menu_LyricsEdit:
        return m_text->IsModified();
    case ID_Menu_LyricsUndo:
        return m_history.canUndo();
    case ID_Menu_LyricsRedo:
        return m_history.canRedo();
    default:
        return false;
    }
}

void LyricsCtrl::OnUpdateTool(wxUpdateUIEvent& event)
{
    // UpdateToolEnabled changes and repaints the toolbar only when the enabled state actually
    // differs.
    UpdateToolEnabled(m_toolbar, event.GetId(), toolShouldBeEnabled(event.GetId()));
}
