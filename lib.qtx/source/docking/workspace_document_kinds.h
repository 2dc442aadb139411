#pragma once

// The application's table from a document-kind number to the dock class
// (tag) of the panels that serve that kind. The program fills it at start;
// workspaces read it when the kind of the active document changes.

#include <QtCore/QByteArray>
#include <QtCore/QHash>

QHash<int, QByteArray>& DocumentKindTags();
// Empty for an unknown kind.
QByteArray DocumentKindTag(int kind);
