/*
 * Keeps one controller, made on first use, that owns a find/replace dialog with no parent and
 * opens it in find or replace mode on request. The dialog's four signals go to handlers that each
 * pass the search data to a new FindReplaceRunner over m_grid and this controller. The public
 * find-next, find-previous and replace calls first show the dialog when it is hidden. Replace also
 * switches it out of find mode, so the user sees the mode they asked for.
 */
#include "app/FindReplaceDialog.h"

#include "app/FindReplaceDialogEx.h"

FindReplaceDialog* FindReplaceDialog::m_instance = nullptr;

FindReplaceDialog* FindReplaceDialog::Instance()
{
    if (!m_instance)
        m_instance = new FindReplaceDialog;
    return m_instance;
}

void FindReplaceDialog::DeleteInstance()
{
    // The static pointer is cleared before the delete, so an Instance() call made while the
    // destructor runs builds a new controller rather than returning the one being torn down.
    FindReplaceDialog* controller = m_instance;
    m_instance = nullptr;
    delete controller;
}

FindReplaceDialog::FindReplaceDialog()
    // No parent: the dialog stays a window of its own beside the main one.
    : m_dialog(new FindReplaceDialogEx(nullptr))
{
    m_connections.emplace_back(m_dialog->findSignal.connect([this](const FindReplaceData& d) { onFind(d); }));
    m_connections.emplace_back(m_dialog->findAllSignal.connect([this](const FindReplaceData& d) { onFindAll(d); }));
    m_connections.emplace_back(m_dialog->replaceSignal.connect([this](const FindReplaceData& d) { onReplace(d); }));
    m_connections.emplace_back(
        m_dialog->replaceAllSignal.connect([this](const FindReplaceData& d) { onReplaceAll(d); }));
}

FindReplaceDialog::~FindReplaceDialog()
{
    // The signal connections are let go before the dialog that owns the signals is deleted.
    m_connections.clear();
    // At once, not through the framework's delayed deletion: a later
    // Instance() makes a new dialog.
    delete m_dialog;
}

void FindReplaceDialog::show()
{
    m_dialog->Show();
    // Raise brings a dialog that is already open back in front of the main window. Show alone does
    // nothing to an open dialog.
    m_dialog->Raise();
}

void FindReplaceDialog::showFind()
{
    m_dialog->findMode();
    show();
}

void FindReplaceDialog::showReplace()
{
    m_dialog->replaceMode();
    show();
}

void FindReplaceDialog::findNext()
{
    if (!m_dialog->IsShown())
        showFind();
    m_dialog->findNext();
}

void FindReplaceDialog::findPrevious()
{
    if (!m_dialog->IsShown())
        showFind();
    m_dialog->findPrevious();
}

void FindReplaceDialog::replaceNow()
{
    // Replace needs the replace row, so a dialog that is hidden, or open in find mode, is switched
    // to replace mode and shown first.
    if (!m_dialog->IsShown() || !m_dialog->isReplaceMode())
        showReplace();
    m_dialog->replaceNow();
}

void FindReplaceDialog::setStatus(const wxString& text)
{
    m_dialog->setStatus(text);
}

void FindReplaceDialog::onFind(const FindReplaceData& data)
{
    FindReplaceRunner(m_grid, this).find(data);
}

void FindReplaceDialog::onFindAll(const FindReplaceData& data)
{
    FindReplaceRunner(m_grid, this).findAll(data);
}

void FindReplaceDialog::onReplace(const FindReplaceData& data)
{
    FindReplaceRunner(m_grid, this).replace(data);
}

void FindReplaceDialog::onReplaceAll(const FindReplaceData& data)
{
    FindReplaceRunner(m_grid, this).replaceAll(data);
}
