#pragma once

#include <QString>

// Points the data, settings and runtime folders into `home`, so the user's library and settings are never
// touched. Call before Qt starts.
void usePrivateFolders(const QString& home);
