#pragma once

// Modal dialogs answered headless, as the user would answer them.

#include <wx/testing.h>

#include <functional>

namespace testutil {

// Answers a modal dialog as the user would: acts on it, then closes it with
// the code the action gives.
template <class Dialog>
class Answer : public wxExpectModalBase<Dialog, Answer<Dialog>> {
public:
    explicit Answer(std::function<int(Dialog&)> act) : m_act(std::move(act)) {}

protected:
    int OnInvoked(Dialog* dialog) const override { return m_act(*dialog); }

private:
    std::function<int(Dialog&)> m_act;
};

} // namespace testutil
