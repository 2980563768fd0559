#pragma once

#include <wx/arrstr.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

// Runs a program (argv[0], found through PATH) with exactly these arguments
// and waits for it: its input is empty and its output goes nowhere (nohup
// would write a terminal's output into the current folder). It runs in folder
// when one is given. Gives posix_spawnp's result; on success status holds
// the program's wait status.
inline int RunQuietly(const wxArrayString& argv, int& status, const std::string& folder = std::string())
{
    std::vector<std::string> bytes;
    for (const wxString& arg : argv)
        bytes.push_back(arg.utf8_string());
    std::vector<char*> args;
    for (std::string& arg : bytes)
        args.push_back(&arg[0]);
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0)
        ::waitpid(pid, &status, 0);
    return spawned;
}
