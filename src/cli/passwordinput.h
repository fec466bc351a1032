#pragma once

#include <QString>

// The password of the user a command acts as. It is never taken from the
// command line or the environment, where other users and logs could see it.
namespace PasswordInput {

// One line of standard input, without its line end; empty when there is
// none. When standard input is a terminal, "密码：" is asked on standard
// error and the typed characters are not echoed.
QString readLine();

} // namespace PasswordInput
