#pragma once

#include <QtGlobal>

// The modifier bits of a stored shortcut, as library files keep them. The names are the first desktop's:
// command is Super and option is Alt.
struct ShortcutModifiers {
    static constexpr quint32 command = 0x100;
    static constexpr quint32 shift = 0x200;
    static constexpr quint32 option = 0x800;
    static constexpr quint32 control = 0x1000;
    static constexpr quint32 all = command | shift | option | control;
};
