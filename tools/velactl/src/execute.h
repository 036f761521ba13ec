// Carrying out one subcommand on an open session, through its row (command.h).
#pragma once

#include "command.h"
#include "session.h"

namespace velactl {

// Runs command; prints its result, or why it failed. True on success.
bool execute(const Command& command, Session& session);

}  // namespace velactl
