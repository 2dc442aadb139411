#include "lib.qtx/source/dialogs/save_text_file.h"

#include "foundation/files/whole_file.h"
#include "foundation/paths/path.h"
#include "foundation/system/exception.h"
#include "lib.qtx/source/application/message_box.h"
#include "lib.qtx/source/dialogs/file_selector.h"

#include <QtCore/QCoreApplication>

namespace {

TTextSaveAsRunner& TextSaveAsRunner()
{
    static TTextSaveAsRunner runner;
    return runner;
}

} // namespace

QString& SpectrumExportFolder()
{
    static QString folder;
    return folder;
}

void SetTextSaveAsRunner(TTextSaveAsRunner runner)
{
    TextSaveAsRunner() = std::move(runner);
}

QString SaveTextFileAs(QWidget* parent, const QString& text)
{
    TFileSelector selector;
    selector.mode = TFileSelector::kSaveFile;
    selector.parent = parent;
    selector.filters = TFileDialogFilter(QCoreApplication::translate("QFile", "Text (*.txt)|*.txt"), QString(),
                                         QString(), false);
    selector.selectedFilter = 0;
    selector.defaultSuffix = QStringLiteral("txt");
    selector.initialFolder = SpectrumExportFolder();
    const bool chosen = TextSaveAsRunner()
                            ? TextSaveAsRunner()(selector, QCoreApplication::translate("QFile", "Text"), "txt",
                                                 "ExportFftAsAscii")
                            : selector.Select();
    if (!chosen || selector.chosenPaths.isEmpty())
        return QString();
    SpectrumExportFolder() = selector.chosenFolder;
    QString lines = text;
    if (!lines.contains(QStringLiteral("\r\n")))
        lines.replace(u'\n', QStringLiteral("\r\n"));
    const QByteArray bytes = lines.toUtf8();
    const QString file = selector.chosenPaths.constFirst();
    try {
        WriteWholeFile(TPath(file), bytes.constData(), bytes.size(), false, false);
    } catch (const TException& error) {
        // Reported, and no file name: the caller must not take the export as done.
        ShowWarningMessage(error.message, QString(), parent);
        return QString();
    }
    return file;
}
