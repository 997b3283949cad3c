#pragma once

#include <QString>

// Version shown in the programs' title bars and logs.
inline constexpr const char *PellomarVersion = "1.0.0";
QString pellomarVersionText();
