#pragma once

#include <QString>

// Reads a password from standard input. On a terminal it prompts on standard error and turns
// the echo off while the user types; otherwise it takes the first line of the input, so that
// scripts can pipe it in. The password is never echoed or printed.
namespace PasswordInput {

// False when standard input ended before a line was read.
bool read(const QString &prompt, QString *password);

} // namespace PasswordInput
