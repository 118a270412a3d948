/*
 * Converts raw button indexes and key codes into the enums, accepting only the values the enums
 * name, so gaps such as 18, 19 or 32 give nothing; the registry looks up and calls the handler of
 * a command or key.
 */
#include "platform/Commands.h"

namespace ksrapo {

std::optional<Command> commandOfButton(int index)
{
    switch (index) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: case 17:
    case 20: case 21: case 22: case 23: case 24: case 25: case 26:
    case 30: case 31: case 33:
        return Command(index);
    default:
        return std::nullopt;
    }
}

std::optional<WindowKey> windowKeyOf(int keyCode)
{
    switch (keyCode) {
    case 118: case 120: case 122: case 123:
        return WindowKey(keyCode);
    default:
        return std::nullopt;
    }
}

bool CommandRegistry::run(Command command, const CommandEvent& event) const
{
    const auto it = m_commands.constFind(int(command));
    // A registered but empty function counts as none and gives false.
    if (it == m_commands.constEnd() || !*it)
        return false;
    (*it)(event);
    return true;
}

bool CommandRegistry::runKey(WindowKey key) const
{
    const auto it = m_keys.constFind(int(key));
    if (it == m_keys.constEnd() || !*it)
        return false;
    (*it)();
    return true;
}

} // namespace ksrapo
