#pragma once

// What a tool window's constructor is given: its content, caption,
// description, icon and dock flags.

#include "lib.qtx/source/docking/dock_model.h"

#include <QtGui/QIcon>
#include <QtCore/QString>

struct TToolWindowDescriptor
{
    TToolWindowDescriptor() = default;
    // A title with colour markup ("<color1>MARKERS</color1>") is the
    // description as it is and, in plain text, the caption; either way the
    // caption ends in a no-break space.
    TToolWindowDescriptor(const TContent& content, const QString& title, const QIcon& icon, int flags);

    TContent content;
    QString caption;
    QString description;
    QIcon icon;
    int flags = 0;
};
