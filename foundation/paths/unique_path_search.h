#pragma once

// A free name in a folder: the name itself when the test accepts it, else
// "_2", "_3" ... inserted before the name's suffix.

#include <QtCore/QString>

#include <functional>

class TPath;

// accepts: whether the candidate path may be used.
TPath UniquePathSearch(const QString& folder, const QString& name, const std::function<bool(const TPath&)>& accepts);
