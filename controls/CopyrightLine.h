#pragma once

#include <QString>
#include <QVariantMap>

// The tail that follows "An Ostrevane product": ". © <year> Ostrevane" when the Info copyright notice
// (NSHumanReadableCopyright) carries a four-digit year right after its "©", otherwise ".".
QString copyrightLine(const QVariantMap& info);
