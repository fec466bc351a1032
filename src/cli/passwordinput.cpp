#include "passwordinput.h"

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace PasswordInput {

namespace {

// Turns the terminal's echo off for its lifetime and back on after.
class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

std::string readRawLine()
{
    std::string line;
    for (int c = std::getchar(); c != EOF && c != '\n'; c = std::getchar())
        line.push_back(char(c));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

QString readLine()
{
    if (!isatty(STDIN_FILENO))
        return QString::fromUtf8(readRawLine());
    std::fputs(QStringLiteral("密码：").toUtf8().constData(), stderr);
    std::fflush(stderr);
    const EchoOff quiet;
    return QString::fromUtf8(readRawLine());
}

} // namespace PasswordInput
