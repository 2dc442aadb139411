#pragma once

// Lists of paths: conversions between string lists, URLs and the "|"-separated
// texts that settings and dialogs store, and the one-line display of a path
// or a path union. Every path goes through TPath, so stored texts keep
// backslashes; texts for the user and URLs use "/". Any thread.

#include "foundation/paths/path.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>
#include <QtCore/QUrl>

// Each string as a TPath, in order; with existingOnly only existing files.
QList<TPath> ToPathList(const QStringList& strings, bool existingOnly);
QStringList NormalizePathList(const QStringList& strings);
QList<QUrl> LocalFilesToUrls(const QStringList& strings);
QList<TPath> UrlsToLocalFiles(const QList<QUrl>& urls);
// folder joined with each name, written with forward slashes.
QStringList JoinFolderAndNames(const QString& folder, const QStringList& names);

// A text without "|" or tab is one path (also when empty); otherwise the
// parts between "|" and tabs, trimmed, empty ones dropped.
QList<TPath> ParsePathList(const QString& text);
// The paths joined with "|"; an empty first path adds nothing.
QString JoinPathList(const QList<TPath>& paths);

struct TPathDisplayOptions
{
    QStringView prefix;
    bool withSuffix = true;
    bool tabular = false; // a tab before the folder, and no parentheses
    bool marked = false; // "* " before the folder
    int maxFolderLength = 60; // below 1: the folder is not shortened
};

// "song.wav (/music)" for a path, "L.wav | R.wav (/music)" for a union. With
// folderOut the folder goes there instead of into the text. A text that has
// no folder or no name, or a union of fewer than two parts, comes back
// unchanged.
QString PathDisplayText(const QString& text, const TPathDisplayOptions& options, TPath* folderOut = nullptr);
QString PathDisplayText(const QString& text);
QString PathDisplayText(const QString& text, TPath* folderOut, bool withSuffix);
