#include "core/CommandDialogs.h"

namespace {

CommandDialogs* s_instance = nullptr;

} // namespace

CommandDialogs::~CommandDialogs() = default;

CommandDialogs* CommandDialogs::Instance()
{
    return s_instance;
}

CommandDialogs* CommandDialogs::SetInstance(CommandDialogs* dialogs)
{
    CommandDialogs* previous = s_instance;
    s_instance = dialogs;
    return previous;
}
