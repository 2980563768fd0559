/*
 * Opens one or more existing picture files for a tag and adds a settings panel to the file chooser
 * for the picture's description, type and whether it is embedded or linked. The chooser builds the
 * panel from the creator picked by tag mode, and the getters read the panel's fields or fall back
 * to defaults when it does not exist. The last folder used is read from the configuration in the
 * constructor and written back only by saveSettings.
 */
#include "panels/ArtFileDialog.h"

#include "app/FileChooserFit.h"
#include "panels/ArtParamsCtrl.h"

#include <wx/config.h>

const char* const ArtFileFilter = "All picture files|*.jpg;*.jpeg;*.png;*.bmp;*.gif|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg;|"
                                  "PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|GIF (*.gif)|*.gif";

namespace {

wxWindow* createLinkOnlyParams(wxWindow* parent)
{
    return new ArtParamsCtrl(parent, 1, wxSize(500, 300));
}

wxWindow* createParams(wxWindow* parent)
{
    return new ArtParamsCtrl(parent, 2, wxSize(500, 300));
}

} // namespace

wxString ArtFileDialog::SettingKey(const wxString& name)
{
    return wxString::Format("/ArtDialog/%s/", name);
}

ArtFileDialog::ArtFileDialog(const wxString& defaultFolder, TagMode mode)
    : wxFileDialog(nullptr, "Choose picture files", wxString(), wxString(), ArtFileFilter,
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize, "filedlg")
    , m_defaultFolder(defaultFolder)
    , m_mode(mode)
{
    // GTK's file dialog does not pass the name on.
    SetName("filedlg");
    // An ID3v1 tag gets the panel in mode 1, which ArtParamsCtrl locks to linking with the type
    // list disabled.
    SetExtraControlCreator(mode == Id3v1Tag ? createLinkOnlyParams : createParams);
    wxString folder = defaultFolder;
    // With no configuration object the given folder is used; with one, the stored folder wins and
    // the given one is only its default.
    if (wxConfigBase* config = wxConfigBase::Get(false))
        folder = config->Read(SettingKey(m_name), defaultFolder);
    SetDirectory(folder);
}

void ArtFileDialog::saveSettings()
{
    if (wxConfigBase* config = wxConfigBase::Get(false))
        config->Write(SettingKey(m_name), GetDirectory());
}

ArtParamsCtrl* ArtFileDialog::paramsPanel()
{
    // The extra control may not exist before the chooser is shown, so it is created here to let a
    // caller reach the panel beforehand.
    if (!GetExtraControl())
        CreateExtraControl();
    return params();
}

ArtParamsCtrl* ArtFileDialog::params() const
{
    // Null when no extra control exists or when it is of another type.
    return dynamic_cast<ArtParamsCtrl*>(GetExtraControl());
}

wxString ArtFileDialog::getDescription() const
{
    const ArtParamsCtrl* panel = params();
    return panel ? panel->m_description : wxString();
}

int ArtFileDialog::pictureType() const
{
    const ArtParamsCtrl* panel = params();
    return panel ? panel->m_pictureType : 0;
}

bool ArtFileDialog::asLink() const
{
    const ArtParamsCtrl* panel = params();
    // With no panel, an ID3v1 tag counts as linked, since its panel would be locked to linking.
    return panel ? panel->asLink() : m_mode == Id3v1Tag;
}

wxArrayString ArtFileDialog::chosenPaths() const
{
    // Paths held in m_accepted take precedence over the chooser's own selection.
    if (!m_accepted.empty())
        return m_accepted;
    wxArrayString paths;
    GetPaths(paths);
    return paths;
}

int ArtFileDialog::ShowModal()
{
    FileChooserFit::Arrange(*this);
    return wxFileDialog::ShowModal();
}
