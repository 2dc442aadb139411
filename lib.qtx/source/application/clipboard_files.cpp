#include "lib.qtx/source/application/clipboard_files.h"

#include "foundation/paths/path.h"
#include "lib.qtx/source/application/gui_hooks.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

bool CopyTextToClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    return true;
}

QMimeData* MimeDataWithUrl(const QString& path)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(TPath(path).toSystemPath())});
    return data;
}

void CopyPathToClipboard(const QString& path, const QString& mimeType, const QByteArray& data)
{
    QMimeData* mime = MimeDataWithUrl(path);
    mime->setText(TPath::nativeText(path));
    if (!mimeType.isEmpty())
        mime->setData(mimeType, data);
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(mime);
    else
        delete mime;
}

QStringList ClipboardFilePaths(bool several, const QList<QByteArray>& documentTypes)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    if (!mime || !mime->hasUrls())
        return {};
    QStringList files;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            files.append(TPath(url.toLocalFile()).text());
        if (!several)
            break;
    }
    if (documentTypes.isEmpty())
        return files;
    QStringList accepted;
    const auto& accepts = GuiHooks().documentTypeAccepts;
    for (const QByteArray& type : documentTypes) {
        for (const QString& file : std::as_const(files)) {
            if (accepts && accepts(type, file))
                accepted.append(file);
        }
    }
    return accepted;
}

QString MimeTypeForPointer(const void* pointer)
{
    return QStringLiteral("application/Ptr%1").arg(quintptr(pointer));
}
