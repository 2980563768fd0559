/*
 * Builds the "Create playlist" dialog, which gathers the playlist file path and format, an
 * optional copy directory, the kind of paths to write and which rows to add. Ask creates the
 * dialog, seeds both path boxes, shows it modally and, on OK, replaces the caller's
 * PlaylistChoices with what choices() reads from the controls. The constructor builds the controls
 * and then restores the two radio boxes and the copy checkbox from the global config; onOk writes
 * them back before the dialog closes. The "..." buttons open a file or directory chooser.
 * acceptChosenFile fills m_format and m_confirmedPath, which choices() later passes on.
 */
#include "app/PlaylistDialog.h"

#include "app/FileChooserFit.h"
#include "app/ResourceImages.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/icon.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// The least widths of the fields; GTK's own may be larger.
const int FieldWidth = 250;
const int DotsWidth = 25;

// wxBU_EXACTFIT shrinks the button to its label, so the minimum width is raised to DotsWidth. A
// best width of 18 gives 25, and a best width of 30 stays 30.
wxButton* dotsButton(wxWindow* parent)
{
    wxButton* button = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->SetMinSize(wxSize(std::max(DotsWidth, button->GetBestSize().x), -1));
    return button;
}

// A path box with its "..." button beside it, both children of parent.
wxBoxSizer* pathRow(wxWindow* parent, wxTextCtrl** box, wxButton** button)
{
    *box = new wxTextCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FieldWidth, -1),
                          wxTE_PROCESS_ENTER);
    *button = dotsButton(parent);
    // Proportion 1 lets the text box take any extra width when the dialog is resized, while the
    // button keeps its own width.
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(*box, 1, wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
    row->Add(*button, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 3);
    return row;
}

} // namespace

// The config keys. The two radio boxes store their selection index as a long, and the copy option
// stores a bool.
const char* const PlaylistDialog::AddToKey = "/PlsDlg/apl";
const char* const PlaylistDialog::PathKindKey = "/PlsDlg/rel";
const char* const PlaylistDialog::CopyKey = "/PlsDlg/cp";

PlaylistDialog::PlaylistDialog()
{
    // The controls are made only after Create succeeds, because they need the native window as
    // their parent.
    if (!Create(nullptr, wxID_ANY, "Create playlist", wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxCLOSE_BOX | wxRESIZE_BORDER))
        return;
    wxIcon icon;
    icon.CopyFromBitmap(LoadPngResource("playlist_16.png"));
    SetIcon(icon);
    // createControls must run before readSettings, which sets values on the controls it makes.
    createControls();
    readSettings();
    Centre(wxBOTH);
}

void PlaylistDialog::createControls()
{
    wxBoxSizer* main = new wxBoxSizer(wxVERTICAL);

    // The playlist file.
    wxBoxSizer* fileSizer = new wxBoxSizer(wxVERTICAL);
    fileSizer->Add(new wxStaticText(this, wxID_ANY, "Path and name of playlist file:"), 0, wxLEFT | wxTOP, 3);
    fileSizer->Add(pathRow(this, &m_pathBox, &m_pathButton), 0, wxEXPAND);
    main->Add(fileSizer, 0, wxEXPAND | wxALL, 5);

    // The copy options, in a group box without a caption.
    wxStaticBoxSizer* copySizer = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
    // The group's controls are children of the static box itself, as wxStaticBoxSizer expects.
    wxWindow* group = copySizer->GetStaticBox();
    m_copyBox = new wxCheckBox(group, wxID_ANY, "Copy MP3 files");
    copySizer->Add(m_copyBox, 0, wxLEFT | wxTOP, 3);
    copySizer->AddSpacer(5);
    copySizer->Add(new wxStaticText(group, wxID_ANY, "Path where to copy:"), 0, wxLEFT | wxTOP, 3);
    copySizer->Add(pathRow(group, &m_copyDirBox, &m_copyDirButton), 0, wxEXPAND);
    main->Add(copySizer, 0, wxEXPAND | wxALL, 5);
    // The copy directory stays disabled until the checkbox is ticked, either by the user or by
    // readSettings.
    enableCopyDir(false);

    const wxString kinds[] = {"&Relative", "&Absolute", "Absolute &without volume"};
    // One column, so the three options stack. The selected index, 0 to 2, becomes
    // PlaylistChoices::pathKind.
    m_pathKindBox = new wxRadioBox(this, wxID_ANY, "Kind of pathes to MP3 files", wxDefaultPosition, wxDefaultSize,
                                   3, kinds, 1, wxRA_SPECIFY_COLS);
    main->Add(m_pathKindBox, 0, wxEXPAND | wxALL, 5);

    const wxString rows[] = {"&Selected files (rows)", "&All files (rows)"};
    m_addToBox = new wxRadioBox(this, wxID_ANY, "Add to playlist", wxDefaultPosition, wxDefaultSize, 2, rows, 1,
                                wxRA_SPECIFY_COLS);
    main->Add(m_addToBox, 0, wxEXPAND | wxALL, 5);

    // The standard IDs let the dialog's default handling end ShowModal with wxID_OK or
    // wxID_CANCEL.
    wxButton* ok = new wxButton(this, wxID_OK, "&Ok");
    wxButton* cancel = new wxButton(this, wxID_CANCEL, "&Cancel");
    ok->SetDefault();
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxLEFT | wxRIGHT, 10);
    buttons->Add(cancel, 0, wxLEFT | wxRIGHT, 10);
    main->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);

    m_pathButton->Bind(wxEVT_BUTTON, &PlaylistDialog::onPathButton, this);
    m_copyDirButton->Bind(wxEVT_BUTTON, &PlaylistDialog::onCopyDirButton, this);
    m_copyBox->Bind(wxEVT_CHECKBOX, &PlaylistDialog::onCopyChecked, this);
    // These Enter events arrive only because pathRow gives the boxes wxTE_PROCESS_ENTER.
    m_pathBox->Bind(wxEVT_TEXT_ENTER, &PlaylistDialog::onEnter, this);
    m_copyDirBox->Bind(wxEVT_TEXT_ENTER, &PlaylistDialog::onEnter, this);
    ok->Bind(wxEVT_BUTTON, &PlaylistDialog::onOk, this);

    // The minimum size is the fitted size, so the dialog can grow but never shrink below its
    // layout.
    SetSizerAndFit(main);
    SetMinSize(GetSize());
}

void PlaylistDialog::readSettings()
{
    // Passing false means no config is created here. With none installed, the controls keep their
    // defaults.
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    long value = 0;
    // Out-of-range stored values are ignored. A stored 5 for either key leaves the control at its
    // default selection.
    if (config->Read(AddToKey, &value) && value >= 0 && value < 2)
        m_addToBox->SetSelection(int(value));
    if (config->Read(PathKindKey, &value) && value >= 0 && value <= 2)
        m_pathKindBox->SetSelection(int(value));
    bool copy = false;
    // SetValue sends no checkbox event, so onCopyChecked does not run and the directory controls
    // are enabled here directly.
    if (config->Read(CopyKey, &copy)) {
        m_copyBox->SetValue(copy);
        enableCopyDir(copy);
    }
}

void PlaylistDialog::enableCopyDir(bool enable)
{
    m_copyDirBox->Enable(enable);
    m_copyDirButton->Enable(enable);
}

// The dialog lives on the stack for one question. ChangeValue fills the boxes without sending text
// events. On cancel, choices is left untouched.
bool PlaylistDialog::Ask(PlaylistChoices& choices)
{
    PlaylistDialog dialog;
    dialog.m_pathBox->ChangeValue(choices.path);
    dialog.m_copyDirBox->ChangeValue(choices.copyDir);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    choices = dialog.choices();
    return true;
}

wxString PlaylistDialog::getPlaylistPathText() const
{
    return m_pathBox->GetValue();
}

wxString PlaylistDialog::getCopyDirText() const
{
    return m_copyDirBox->GetValue();
}

wxString PlaylistDialog::getPlaylistDir() const
{
    // These three helpers parse the typed path. For "/music/list.m3u" they give "/music",
    // "list.m3u" and "m3u".
    return wxFileName(getPlaylistPathText()).GetPath();
}

wxString PlaylistDialog::getFullName() const
{
    return wxFileName(getPlaylistPathText()).GetFullName();
}

wxString PlaylistDialog::getExt() const
{
    return wxFileName(getPlaylistPathText()).GetExt();
}

PlaylistChoices PlaylistDialog::choices() const
{
    PlaylistChoices choices;
    choices.path = getPlaylistPathText();
    choices.copyDir = getCopyDirText();
    // Index 1, "All files", means all rows. Index 0 means only the selected rows.
    choices.allFiles = m_addToBox->GetSelection() != 0;
    choices.copyFiles = m_copyBox->GetValue();
    choices.pathKind = m_pathKindBox->GetSelection();
    // Set by acceptChosenFile, or by onOk from the typed path when no file was chosen.
    choices.format = m_format;
    // Only for the path the chooser gave: a path typed since was not asked about.
    if (!m_confirmedPath.empty() && m_confirmedPath == choices.path)
        choices.confirmedPath = m_confirmedPath;
    return choices;
}

void PlaylistDialog::onCopyChecked(wxCommandEvent& event)
{
    // Skip lets other handlers still see the checkbox event.
    enableCopyDir(m_copyBox->GetValue());
    event.Skip();
}

// Navigate moves focus to the next control in tab order. The event is not skipped, so it goes no
// further.
void PlaylistDialog::onEnter(wxCommandEvent& event)
{
    // Enter moves on instead of closing the dialog with a half-typed path.
    if (wxWindow* field = dynamic_cast<wxWindow*>(event.GetEventObject()))
        field->Navigate();
}

// type is the chooser's filter index, and the format it maps to is used as the extension. An
// extension that is not a playlist format keeps its place, with the format appended: with format
// m3u, "mix.txt" becomes "mix.txt.m3u". A known extension is replaced: "mix.pls" becomes
// "mix.m3u". A false result means the user declined to replace the file, and nothing in the dialog
// changed.
bool PlaylistDialog::acceptChosenFile(int type, const wxString& chosen)
{
    const wxString format = PlaylistChoices::FormatOfChooserType(type);
    wxFileName name(chosen);
    if (PlaylistChoices::FormatOfExtension(name.GetExt()).empty())
        name.SetFullName(name.GetFullName() + "." + format);
    else
        name.SetExt(format);
    const wxString path = name.GetFullPath();
    // The chooser asked about the name it was given; a name changed here is
    // asked about again.
    if (path != chosen && name.Exists()) {
        // wxNO_DEFAULT makes No the default answer, so pressing Enter does not replace the file.
        wxMessageDialog ask(this, wxString::Format("%s already exists.\nDo you want to replace it?", path),
                            "Create playlist", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
        if (ask.ShowModal() != wxID_YES)
            return false;
    }
    // State changes only after the name has been accepted.
    m_format = format;
    // The chooser (or the question above) asked about an existing file.
    if (name.Exists())
        m_confirmedPath = path;
    m_pathBox->ChangeValue(path);
    // A copy directory derived from the new path replaces whatever was in that box.
    m_copyDirBox->ChangeValue(PlaylistChoices::CopyDirFor(path));
    return true;
}

void PlaylistDialog::onPathButton(wxCommandEvent&)
{
    // The current text seeds the chooser's folder and file name.
    const wxFileName current(getPlaylistPathText());
    wxFileDialog chooser(nullptr, "Choose name and type for playlist file", current.GetPath(), current.GetFullName(),
                         "M3U playlist (*.m3u)|*.m3u|M3U8 playlist in Unicode (*.m3u8)|*.m3u8|"
                         "PLS playlist (*.pls)|*.pls|PLP/PLA playlist (*.pla)|*.pla",
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    // The chooser opens on the file type that matches the current path.
    chooser.SetFilterIndex(PlaylistChoices::ChooserType(getPlaylistPathText()));
    FileChooserFit::Arrange(chooser);
    // When the replace question is declined, the boxes keep their earlier values.
    if (chooser.ShowModal() == wxID_OK)
        acceptChosenFile(chooser.GetFilterIndex(), chooser.GetPath());
}

void PlaylistDialog::onCopyDirButton(wxCommandEvent&)
{
    // DirName treats the text as a directory. The chooser then starts at its parent, so the
    // current folder shows as an entry: "/home/u/copy" starts in "/home/u". Empty text has no
    // directories, and the start path stays empty.
    wxFileName start = wxFileName::DirName(getCopyDirText());
    if (start.GetDirCount() > 0)
        start.RemoveLastDir();
    wxDirDialog chooser(nullptr, "Choose directory", start.GetPath(), wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER,
                        wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
    FileChooserFit::Arrange(chooser);
    if (chooser.ShowModal() == wxID_OK)
        m_copyDirBox->ChangeValue(chooser.GetPath());
}

void PlaylistDialog::onOk(wxCommandEvent& event)
{
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        config->Write(CopyKey, m_copyBox->GetValue());
        config->Write(PathKindKey, long(m_pathKindBox->GetSelection()));
        config->Write(AddToKey, long(m_addToBox->GetSelection()));
    }
    // Without a chooser visit, the format comes from the typed path's extension.
    if (m_format.empty())
        m_format = PlaylistChoices::FormatOfPath(getPlaylistPathText());
    // Skip lets wxDialog's own OK handling run, which ends ShowModal with wxID_OK.
    event.Skip();
}
