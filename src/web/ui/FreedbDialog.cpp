/*
 * Builds the dialog that looks up album tags on a chosen server and shows the found albums, their
 * tracks beside the present ones, and a cover. The dialog only keeps controls and their state; the
 * controller it owns does the look-ups. The controller is driven by the buttons, the close event
 * and the album grid's diskIdChanged signal. The Get button's label is the working state:
 * onStartWork and onEndWork switch it, and isWorking reads it. The server choice, size and sash
 * positions are written to the application config on destruction and read back at construction.
 */
#include "web/ui/FreedbDialog.h"

#include "app/ConfigEx.h"
#include "app/ResourceImages.h"
#include "app/WxImageDecoder.h"
#include "core/Selection.h"
#include "tags/Cover.h"
#include "web/CDDBClient.h"
#include "web/WebConfig.h"
#include "web/ui/DiskIdGrid.h"
#include "web/ui/FoundAlbumGrid.h"
#include "web/ui/InputClock.h"
#include "web/ui/PresentAlbumGrid.h"

#include <wx/animate.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

const char* const SelKey = "/Main/fdbDlg/sel";
const char* const SizeKey = "/Main/fdbDlg/size";
const char* const UpSashKey = "/Main/fdbDlg/upSh";
const char* const DownSashKey = "/Main/fdbDlg/dnSh";

const char* const GetText = "Get";
const char* const StopText = "Stop";

wxBitmap whiteSquare()
{
    // This CoverSide square serves both as the empty cover and as the canvas a cover is drawn on.
    wxBitmap bitmap(FreedbDialog::CoverSide, FreedbDialog::CoverSide);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    return bitmap;
}

// A static box holding one window.
wxSizer* boxed(wxWindow* parent, const wxString& label, wxWindow* content, int proportion, int flags, int border)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, label);
    box->Add(content, proportion, flags, border);
    return box;
}

} // namespace

// Created lazily by Instance; the destructor also clears it, so deleting the dialog directly
// leaves no dangling pointer.
FreedbDialog* FreedbDialog::m_instance = nullptr;

FreedbDialog* FreedbDialog::Instance()
{
    if (!m_instance)
        m_instance = new FreedbDialog;
    return m_instance;
}

void FreedbDialog::DeleteInstance()
{
    delete m_instance;
    m_instance = nullptr;
}

FreedbDialog::FreedbDialog(const FreedbDialogController::ClientFactory& factory)
    : wxDialog(nullptr, wxID_ANY, "Get album tags from Web", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxSYSTEM_MENU, "dialog")
{
    m_controller = std::make_unique<FreedbDialogController>(*this, factory);
    const wxBitmap icon = LoadPngResource("web_album_16.png");
    if (icon.IsOk()) {
        wxIcon dialogIcon;
        dialogIcon.CopyFromBitmap(icon);
        SetIcon(dialogIcon);
    }
    createControls();
    SetSize(750, 550);
    // The top pane starts at its minimum height; loadSettings below may replace this with a stored
    // sash position.
    m_mainSplitter->SetSashPosition(m_topPanel->GetMinSize().y);
    CentreOnScreen();

    m_diskIdGrid->diskIdChanged.connect(
        [this](int row, wxString id, wxString genre) { m_controller->onDiskIdChanged(row, id, genre); });
    m_getButton->Bind(wxEVT_BUTTON, &FreedbDialog::onGet, this);
    m_applyButton->Bind(wxEVT_BUTTON, &FreedbDialog::onApply, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &FreedbDialog::onCancel, this);
    m_applyButton->Bind(wxEVT_UPDATE_UI, &FreedbDialog::onUpdateApply, this);
    Bind(wxEVT_CLOSE_WINDOW, &FreedbDialog::onClose, this);

    // Read after the default size and sash are set, so stored values override them.
    loadSettings();
}

FreedbDialog::~FreedbDialog()
{
    // Cut first, so the grid's handler can no longer call into the controller, which is destroyed
    // below.
    m_diskIdGrid->diskIdChanged.disconnect_all_slots();
    // A maximized dialog stores only the server choice, keeping the size and sashes of its normal
    // state.
    saveSettings(IsMaximized());
    m_controller.reset();
    if (m_instance == this)
        m_instance = nullptr;
}

void FreedbDialog::createControls()
{
    m_mainSplitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                          wxSP_3D | wxSP_LIVE_UPDATE);
    m_mainSplitter->SetSashGravity(0.25);
    m_mainSplitter->SetMinimumPaneSize(25);
    m_topPanel = createTopPanel();
    m_mainSplitter->SplitHorizontally(m_topPanel, createTracksPanel());

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_mainSplitter, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
}

wxPanel* FreedbDialog::createTopPanel()
{
    auto* panel = new wxPanel(m_mainSplitter);
    m_diskIdGrid = new DiskIdGrid(panel, wxSize(270, 100));
    m_coverBitmap = new wxStaticBitmap(panel, wxID_ANY, whiteSquare(), wxDefaultPosition,
                                       wxSize(CoverSide, CoverSide));

    m_getButton = new wxButton(panel, wxID_ANY, GetText);
    m_applyButton = new wxButton(panel, wxID_OK, "Apply");
    m_cancelButton = new wxButton(panel, wxID_CANCEL, "Cancel");
    m_throbber = new wxAnimationCtrl(panel, wxID_ANY, LoadGifResource("throbber_32.gif"));
    m_throbber->Hide();

    const WebConfig& web = WebConfig::Get();
    wxArrayString servers;
    // The choice's index follows this order, and that index is what SelKey stores.
    servers.Add(web.value(WebConfig::FreedbHost));
    servers.Add(web.value(WebConfig::FreedbSecondHost));
    servers.Add(web.value(WebConfig::MusicBrainzHost));
    m_serverChoice = new wxChoice(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, servers);
    m_serverChoice->SetSelection(0);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* button : {static_cast<wxWindow*>(m_getButton), static_cast<wxWindow*>(m_applyButton),
                             static_cast<wxWindow*>(m_cancelButton)})
        buttons->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // The space is reserved, so showing the throbber does not shift the other controls.
    buttons->Add(m_throbber, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    buttons->Add(new wxStaticText(panel, wxID_ANY, "Server:"), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    buttons->Add(m_serverChoice, 0, wxEXPAND | wxALL, 5);

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(boxed(panel, "Found albums:", m_diskIdGrid, 1, wxEXPAND | wxALL, 1), 1, wxEXPAND | wxALL, 5);
    sizer->Add(boxed(panel, "Cover art:", m_coverBitmap, 0, wxALL, 5), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND);
    panel->SetSizerAndFit(sizer);
    panel->SetMinSize(sizer->GetMinSize());
    return panel;
}

wxPanel* FreedbDialog::createTracksPanel()
{
    auto* panel = new wxPanel(m_mainSplitter);
    m_tracksSplitter = new wxSplitterWindow(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxSP_3D | wxSP_LIVE_UPDATE);
    m_tracksSplitter->SetSashGravity(0.5);
    m_tracksSplitter->SetMinimumPaneSize(25);

    auto* left = new wxPanel(m_tracksSplitter);
    m_foundGrid = new FoundAlbumGrid(left, wxSize(270, 150));
    left->SetSizer(boxed(left, "Found tracks:", m_foundGrid, 1, wxEXPAND | wxALL, 2));

    auto* right = new wxPanel(m_tracksSplitter);
    m_presentGrid = new PresentAlbumGrid(right, wxSize(270, 150));
    right->SetSizer(boxed(right, "Present tracks:", m_presentGrid, 1, wxEXPAND | wxALL, 2));

    m_tracksSplitter->SplitVertically(left, right);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_tracksSplitter, 1, wxEXPAND | wxALL, 2);
    panel->SetSizer(sizer);
    return panel;
}

void FreedbDialog::loadSettings()
{
    wxConfigBase* config = wxConfigBase::Get(false);
    // Get(false) creates no config; without one nothing is read and the defaults stay.
    if (!config)
        return;
    long value = 0;
    // A stored index outside the list is ignored, and entry 0 stays selected.
    if (config->Read(SelKey, &value) && value >= 0 && value < long(m_serverChoice->GetCount()))
        m_serverChoice->SetSelection(int(value));
    wxSize size;
    // Only a positive size is taken, while the sash positions below are used as stored.
    if (ConfigEx::Get()->readSize(SizeKey, &size) && size.x > 0 && size.y > 0)
        SetSize(size);
    if (config->Read(UpSashKey, &value))
        m_mainSplitter->SetSashPosition(int(value));
    if (config->Read(DownSashKey, &value))
        m_tracksSplitter->SetSashPosition(int(value));
}

void FreedbDialog::saveSettings(bool maximized) const
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return;
    config->Write(SelKey, long(m_serverChoice->GetSelection()));
    if (maximized)
        return;
    ConfigEx::Get()->writeSize(SizeKey, GetSize());
    config->Write(UpSashKey, long(m_mainSplitter->GetSashPosition()));
    config->Write(DownSashKey, long(m_tracksSplitter->GetSashPosition()));
}

int FreedbDialog::showFor(SelFnums& files)
{
    m_presentGrid->setFnums(files);
    return ShowModal();
}

void FreedbDialog::onStartWork()
{
    m_getButton->SetLabel(StopText);
    // Not only at the next idle time: events run during the requests.
    m_applyButton->Disable();
    m_throbber->Show();
    m_throbber->Play();
}

void FreedbDialog::onEndWork()
{
    // From here a click on the button means "Get": the moment is kept to tell
    // a click made before it.
    if (isWorking())
        m_stopEnded.set(InputClock::Now(this));
    m_getButton->SetLabel(GetText);
    m_throbber->Stop();
    m_throbber->Hide();
}

bool FreedbDialog::isWorking() const
{
    // Any label other than "Get" means a look-up is running.
    return m_getButton->GetLabel() != GetText;
}

void FreedbDialog::showCover(const Cover& cover)
{
    // Decoded for the display alone: the cover keeps only its bytes.
    PictureHeader header;
    wxImage image = WxImageDecoder::Unwrap(cover.previewImage(Cover::MaxDecodedPixels, header));
    wxBitmap bitmap = whiteSquare();
    if (image.IsOk()) {
        const int width = image.GetWidth();
        const int height = image.GetHeight();
        // Only larger images are scaled, keeping their proportions: one twice as wide as high
        // becomes CoverSide wide and half that high. std::max keeps a very thin image at least one
        // pixel thick. Smaller images are drawn unscaled at the top-left corner, leaving white to
        // the right and below.
        if (width > CoverSide || height > CoverSide) {
            const double scale = std::min(double(CoverSide) / width, double(CoverSide) / height);
            image.Rescale(std::max(1, int(width * scale)), std::max(1, int(height * scale)), wxIMAGE_QUALITY_NORMAL);
        }
        wxMemoryDC dc(bitmap);
        dc.DrawBitmap(wxBitmap(image), 0, 0);
    }
    m_coverBitmap->SetBitmap(bitmap);
    m_coverBitmap->Refresh();
}

void FreedbDialog::clearCover()
{
    m_coverBitmap->SetBitmap(whiteSquare());
    m_coverBitmap->Refresh();
}

wxString FreedbDialog::selectedServer() const
{
    return m_serverChoice->GetStringSelection();
}

void FreedbDialog::onGet(wxCommandEvent&)
{
    // The label is reset before the controller is told to stop, so isWorking is already false
    // while it stops.
    if (isWorking()) {
        onEndWork();
        m_controller->stop();
        return;
    }
    // A click made while the button read "Stop" but handled only after the
    // look-up ended (the window was busy) was meant to stop that look-up: it
    // does not start another.
    if (!m_stopEnded.startsLookUp(InputClock::CurrentEvent()))
        return;
    onStartWork();
    m_controller->getAlbums();
}

void FreedbDialog::onApply(wxCommandEvent& event)
{
    // The button may still look enabled until the next idle time.
    if (isWorking() || m_foundGrid->GetNumberRows() == 0)
        return;
    // Skip lets the default wxID_OK handling go on and end the dialog after the controller has
    // applied.
    onEndWork();
    m_controller->apply();
    event.Skip();
}

void FreedbDialog::onCancel(wxCommandEvent& event)
{
    // Skip lets the default wxID_CANCEL handling end the dialog after the controller has
    // cancelled.
    onEndWork();
    m_controller->cancel();
    event.Skip();
}

void FreedbDialog::onClose(wxCloseEvent& event)
{
    // Skip leaves the close to the default handling once the controller has cancelled.
    onEndWork();
    m_controller->cancel();
    event.Skip();
}

void FreedbDialog::onUpdateApply(wxUpdateUIEvent& event)
{
    // Apply is enabled only when tracks were found and no look-up runs; onApply repeats this
    // check.
    event.Enable(m_foundGrid->GetNumberRows() > 0 && !isWorking());
}
