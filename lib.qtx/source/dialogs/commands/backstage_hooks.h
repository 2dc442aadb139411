#pragma once

// What the backstage pages and view ask of the style, the document manager
// and the main window. Those layers install their entries at start; an entry
// not installed gives the neutral answer noted beside it. Main thread only.

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <functional>

class QObject;
class QWidget;

struct TBackstageHooks
{
    // Navigator text of a checked or unchecked entry; the palette's own.
    std::function<QColor(bool checked)> navigatorTextColor;
    // The backstage separator colour; the palette's mid colour.
    std::function<QColor()> separatorColor;
    // The icon a known document type gives its entry; false when unknown.
    std::function<bool(const QByteArray& typeKey, QIcon* icon)> documentTypeIcon;
    // The context (document type) key of a document kind; empty.
    std::function<QByteArray(int kind)> contextKeyOfKind;
    // The flags of a document type entry; 0.
    std::function<int(const QByteArray& entryKey)> documentTypeFlags;
    // Whether a document is available for the pages; true.
    std::function<bool(QObject* document)> documentAvailable;
    // Shows a help page; nothing.
    std::function<void(const QString& page)> showHelp;
    // The union of all screens; the primary screen's geometry.
    std::function<QRect()> desktopRect;
    // The picture of the current document; none.
    std::function<QPixmap(QObject* context)> thumbnail;
    // The current document's title and detail text; empty.
    std::function<QString(QObject* context, QString* detail)> contextTitle;
};

TBackstageHooks& BackstageHooks();
