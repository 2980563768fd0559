#pragma once

// Answers the picture parameters dialog's ShowModal as a user would: acts on
// its controls, then closes it with the given button.

#include "app/EditArtParamsDialog.h"

#include <wx/testing.h>

#include <functional>

class ExpectArtParams : public wxExpectModalBase<EditArtParamsDialog, ExpectArtParams> {
public:
    ExpectArtParams(std::function<void(EditArtParamsDialog&)> act, int result)
        : m_act(std::move(act)), m_result(result)
    {
    }

protected:
    int OnInvoked(EditArtParamsDialog* dialog) const override
    {
        m_act(*dialog);
        return m_result;
    }

private:
    std::function<void(EditArtParamsDialog&)> m_act;
    int m_result;
};

